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
       return {recover(c, "hp", s.n.a(c))};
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
                   .then([](const ActionRow& s, const ActionContext&, const AttackResult& result) -> EffectList {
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
       if (!fact.subject.is_from(c.actor_id) || !fact.subject.critical() || !attack_or_magic(fact.subject.category()))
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
  add_rows(table, ROWS);
}

}  // namespace wf::content::combat_critical
