// The martial block of the combat series: flat physical penetration as a
// resource, the tempo of cooldowns, and normal attacks.
#include "content/actions/combat_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"

namespace wf::content::combat_martial {

namespace {

using Category = ActionRow::Category;
using Quality = ActionRow::Quality;
using enum AttackRequest::DamageType;

double remaining(const Dict& cooldowns, Id action) {
  const Value* value = cooldowns.find(action);
  return value != nullptr && value->is_number() ? value->as_real() : 0.0;
}

// The loadout walked in order: the first entry the filter keeps whose
// remaining cooldown is strictly longest, above 0; empty when none cools down.
struct Longest {
  Id action;
  double spins = 0;
  void offer(Id id, double left) {
    if (left <= spins) return;
    action = id;
    spins = left;
  }
};

EffectRef next_normal_bonus(Id actor, double damage) {
  return RuleEffect::status(StatusId("status.action.next_normal"), actor, Id("next_normal"),
                            Dict{{"damage", Numeric::normalized(damage)}});
}

constexpr ActionRow ROWS[] = {
    // CB011: a sure hit that gouges through fixed block
    {.id = "CB011",
     .capacity = 2,
     .weight = 2,
     .mp = 10,
     .cooldown = 2,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 1.4 + stat::STRENGTH * 0.8)
                   .keyed("value")
                   .never_evaded()
                   .with(flat(stat::PHYSICAL_PENETRATION_FLAT, 8.0).keyed("gouge"))}},
    // CB012: the next attack action costs half and cools down sooner
    {.id = "CB012",
     .quality = Quality::SR,
     .category = Category::TRICK,
     .capacity = 2,
     .weight = 2,
     .mp = 12,
     .cooldown = 2,
     .icon = "hourglass",
     .steps = {apply("status.action.next_attack", Who::SELF, "next_attack",
                     {{"mp_cost", pct(-50)}, {"cooldown", num(-2)}})}},
    // CB013: a hit turns the actor's flat penetration into MP
    {.id = "CB013",
     .quality = Quality::SR,
     .capacity = 3,
     .weight = 3,
     .mp = 20,
     .cooldown = 2,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 2.8 + stat::AGILITY * 1.0)
                   .keyed("value")
                   .then([](const ActionRow& s, const ActionContext& c,
                            const AttackResult& result) -> EffectList {
                     if (!result.hit) return {};
                     return {RuleEffect::resource_change(ResourceRequest(s.n.a(c), "mp", c.actor_id))};
                   })},
     .n = {.a = stat::PHYSICAL_PENETRATION_FLAT * 1.0}},
    // CB014
    {.id = "CB014",
     .quality = Quality::SSR,
     .capacity = 4,
     .weight = 2,
     .mp = 60,
     .cooldown = 4,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 7.0 + stat::PHYSICAL_PENETRATION_FLAT * 40.0)
                   .keyed("value")
                   .on_hit("status.action.broken_armor", Who::TARGET, "broken_armor",
                           {{"amount", num(-20)}})}},
    // CB015: every attack with normal-attack effects shortens the longest
    // cooldown among the other attack actions
    {.id = "CB015",
     .quality = Quality::SSR,
     .category = Category::AUXILIARY,
     .capacity = 4,
     .weight = 2,
     .icon = "scrolls",
     .n = {.a = num(1)},
     .facts = {fact::ATTACK_RESOLVED},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_from(c.actor_id) || !fact.has_normal_attack_effects()) return {};
       Longest longest;
       for (const BuildSnapshot::LoadoutEntry& entry : c.build->loadout)
         if (entry.category == Id("attack") && !entry.normal_attack)
           longest.offer(entry.id, remaining(*c.cooldowns, entry.id));
       if (longest.action.empty()) return {};
       return {RuleEffect::reduce_cooldown(longest.action, count_of(s.n.a.value(), 0, 1000))};
     }},
    // CB016: the second blow, when it hits, ends the longest defence cooldown
    {.id = "CB016",
     .quality = Quality::UR,
     .capacity = 5,
     .weight = 2,
     .mp = 110,
     .cooldown = 5,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 4.0 + stat::STRENGTH * 1.0).keyed("value"),
               attack(PHYSICAL, stat::ATK * 4.0 + stat::STRENGTH * 1.0)
                   .keyed("value")
                   .then([](const ActionRow&, const ActionContext& c,
                            const AttackResult& result) -> EffectList {
                     if (!result.hit) return {};
                     Longest longest;
                     for (const Dict& entry : c.loadout) {
                       const Value* category = entry.find("category");
                       const Value* id = entry.find("id");
                       if (category == nullptr || id == nullptr || category->as_id() != Id("defense"))
                         continue;
                       longest.offer(id->as_id(), remaining(c.cooldowns, id->as_id()));
                     }
                     if (longest.action.empty()) return {};
                     return {
                         RuleEffect::reduce_cooldown(longest.action, count_of(longest.spins, 0, INT64_MAX))};
                   })}},
    // CB017: every defence action readies a heavier next normal attack
    {.id = "CB017",
     .quality = Quality::UR,
     .category = Category::AUXILIARY,
     .capacity = 5,
     .weight = 2,
     .icon = "scrolls",
     .n = {.a = stat::ATK * 4.0},
     .facts = {fact::ACTION_USED},
     .references = {StatusId("status.action.next_normal")},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!fact.subject.is_from(c.actor_id) || fact.subject.category() != Id("defense")) return {};
       return {next_normal_bonus(c.actor_id, s.n.a(c))};
     }},
    // CB018: its full HP loss, overkill included, waits for the next normal attack
    {.id = "CB018",
     .quality = Quality::UR_PLUS,
     .capacity = 7,
     .weight = 2,
     .mp = 260,
     .cooldown = 7,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 12.0 + stat::PHYSICAL_PENETRATION_FLAT * 60.0)
                   .keyed("value")
                   .with(flat(stat::PHYSICAL_PENETRATION_RATIO, pct(40)).keyed("regicide"))
                   .then([](const ActionRow&, const ActionContext& c,
                            const AttackResult& result) -> EffectList {
                     if (!result.hit) return {};
                     return {next_normal_bonus(c.actor_id, result.hp_loss)};
                   })},
     .references = {StatusId("status.action.next_normal")}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::combat_martial
