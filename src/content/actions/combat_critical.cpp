// The critical block of the combat series: rewards for the absence of a
// critical, criticals traded for power, and criticals turned into MP or
// cooldown. Most amounts scale with agility.
#include "content/actions/combat_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"

namespace wf::content::combat_critical {

namespace {

using Category = ActionRow::Category;
using Quality = ActionRow::Quality;
using enum AttackRequest::DamageType;

bool attack_or_magic(Id category) {
  return category == Id("attack") || category == Id("magic");
}

constexpr ActionRow ROWS[] = {
    // CB044: an attack action without a critical heals (one that missed all counts)
    {.id = "CB044",
     .category = Category::AUXILIARY,
     .capacity = 2,
     .weight = 1,
     .icon = "hourglass",
     .n = {.a = num(20) + stat::AGILITY * 0.05},
     .facts = {fact::ACTION_FINISHED},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_from(c.actor_id) || fact.subject.category() != Id("attack") ||
           fact.action().criticals() != 0)
         return {};
       return {recover(c, resource::HP, s.n.a(c))};
     }},
    // CB045: a blow without a critical shortens its own cooldown
    {.id = "CB045",
     .quality = Quality::SR,
     .capacity = 3,
     .weight = 3,
     .mp = 24,
     .cooldown = 3,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 3.2 + stat::AGILITY * 3.0)
                   .keyed("damage")
                   .then([](const ActionRow& s, const ActionContext&,
                            const AttackResult& result) -> EffectList {
                     if (result.critical) return {};
                     return {RuleEffect::reduce_cooldown(s.id.id(), count_of(s.n.a.value(), 0, 1000))};
                   })},
     .n = {.a = num(2)}},
    // CB046: rarer criticals, heavier ones
    {.id = "CB046",
     .quality = Quality::SR,
     .category = Category::MAGIC,
     .capacity = 3,
     .weight = 2,
     .mp = 26,
     .cooldown = 2,
     .icon = "staff",
     .sound_profile = "arcane",
     .steps = {attack(MAGICAL, stat::AGILITY * 1.4 + stat::STRENGTH * 1.0)
                   .keyed("damage")
                   .with(flat(stat::CRIT_CHANCE, pct(-20)))
                   .with(flat(stat::CRIT_MULTIPLIER, pct(100)))}},
    // CB047: a heal, and MP back when the next attack or magic action's first attack crits
    {.id = "CB047",
     .quality = Quality::SR,
     .category = Category::TRICK,
     .capacity = 3,
     .weight = 2,
     .mp = 22,
     .cooldown = 2,
     .icon = "hourglass",
     .steps = {recover("hp", num(80) + stat::AGILITY * 0.5).keyed("healing"),
               effects_step([](const ActionRow&, const ActionContext& c) {
                 return EffectList{RuleEffect::status(StatusId("status.action.prep_any"), c.actor_id,
                                                      Id("insight_heal"), Dict{{"mana_on_crit", true}})};
               })},
     .references = {StatusId("status.action.prep_any")}},
    // CB048: a direct magic attack without a critical readies a cheaper,
    // heavier attack action; the latest one holds
    {.id = "CB048",
     .quality = Quality::SSR,
     .category = Category::AUXILIARY,
     .capacity = 4,
     .weight = 2,
     .icon = "hourglass",
     .n = {.a = pct(50), .b = pct(80)},
     .facts = {fact::ATTACK_RESOLVED},
     .references = {StatusId("status.action.prep_attack")},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_from(c.actor_id) || fact.subject.category() != Id("magic") ||
           !fact.subject.is_direct() || fact.subject.critical())
         return {};
       return {RuleEffect::status(StatusId("status.action.prep_attack"), c.actor_id, Id("hidden_blade"),
                                  Dict{{"mp_cost", -s.n.a.value()}, {"crit_multiplier", s.n.b.value()}})};
     }},
    // CB049: a sure, uncritical blow that grows with the critical multiplier;
    // a hit exposes the target to the next magic action
    {.id = "CB049",
     .quality = Quality::SSR,
     .capacity = 5,
     .weight = 2,
     .mp = 75,
     .cooldown = 4,
     .icon = "hourglass",
     .steps = {attack(PHYSICAL, stat::ATK * 5.0)
                   .keyed("damage")
                   .never_evaded()
                   .never_critical()
                   .adjusted([](const ActionRow& s, const ActionContext& c, AttackRequest& request) {
                     const double keen =
                         Numeric::product(s.n.a(c), c.actor_stats.get("crit_multiplier", 0.0));
                     request.amount = AttackRequest::clamp_amount(Numeric::sum(request.amount, keen));
                   })
                   .then([](const ActionRow& s, const ActionContext& c,
                            const AttackResult& result) -> EffectList {
                     if (!result.hit) return {};
                     return {RuleEffect::status(StatusId("status.action.prep_magic"), c.actor_id,
                                                Id("expose"), Dict{{"damage_increase", s.n.b.value()}})};
                   })},
     .n = {.a = stat::AGILITY * 2.0, .b = pct(50)},
     .references = {StatusId("status.action.prep_magic")}},
    // CB050: no critical; a share of the HP loss returns as MP
    {.id = "CB050",
     .quality = Quality::UR,
     .category = Category::MAGIC,
     .capacity = 5,
     .weight = 2,
     .mp = 120,
     .cooldown = 5,
     .icon = "staff",
     .steps = {attack(MAGICAL, stat::AGILITY * 5.5)
                   .keyed("damage")
                   .never_critical()
                   .then([](const ActionRow& s, const ActionContext& c, const AttackResult& result) {
                     const double mana = Numeric::product(result.hp_loss, s.n.a.value());
                     return EffectList{RuleEffect::resource_change(ResourceRequest(mana, "mp", c.actor_id))};
                   })},
     .n = {.a = pct(8)}},
    // CB051: a recovery that can crit; a critical one resets the next attack action's cooldown
    {.id = "CB051",
     .quality = Quality::UR,
     .category = Category::DEFENSE,
     .capacity = 5,
     .weight = 2,
     .mp = 140,
     .cooldown = 5,
     .icon = "hourglass",
     .steps = {recover("hp", stat::HP_MAX * 0.1 + stat::AGILITY * 3.0)
                   .keyed("miracle")
                   .shown_as("healing")
                   .can_crit(),
               // A preview rolls nothing: it shows no preparation.
               effects_step([](const ActionRow&, const ActionContext& c) -> EffectList {
                 if (c.results->preview || !c.results->resource(Id("miracle")).critical) return {};
                 return {RuleEffect::status(StatusId("status.action.prep_attack"), c.actor_id,
                                            Id("miracle_reset"), Dict{{"reset_cd", true}})};
               })},
     .references = {StatusId("status.action.prep_attack")}},
    // CB052: each critical of an attack or magic action shortens the others
    {.id = "CB052",
     .quality = Quality::UR_PLUS,
     .category = Category::AUXILIARY,
     .capacity = 5,
     .weight = 3,
     .icon = "hourglass",
     .n = {.a = num(2)},
     .facts = {fact::CRITICAL_RESOLVED},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_from(c.actor_id) || !fact.subject.critical() ||
           !attack_or_magic(fact.subject.category()))
         return {};
       EffectList effects;
       const int64_t spins = count_of(s.n.a.value(), 0, 1000);
       for (const BuildSnapshot::LoadoutEntry& entry : c.build->loadout)
         if (attack_or_magic(entry.category) && entry.id != fact.subject.action_id())
           effects.push_back(RuleEffect::reduce_cooldown(entry.id, spins));
       return effects;
     }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::combat_critical
