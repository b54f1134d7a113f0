// Statuses of enemy actions: poison and burning that hurt on every spin,
// corrosion of armour, and the death guard, a stance that softens the next
// three direct hits and answers the third with a counter.
#include "content/kit/hook_helpers.h"
#include "content/kit/status_row.h"
#include "content/statuses/statuses.h"

namespace wf::content::statuses_enemy {

namespace {

using StackScope = StatusRow::StackScope;

// A direct hit on the owner that was neither evaded nor cancelled.
bool direct_hit_on_owner(const GameFact& fact, const RuleContext& c) {
  const AttackFactView& attack = fact.attack();
  return fact.subject.is_to(c.actor_id) && fact.subject.is_direct() && attack.hit() && !attack.cancelled();
}

constexpr StatusRow ROWS[] = {
    // status.enemy.poison
    {.id = "status.enemy.poison",
     .categories = {category::DEBUFF, category::PERIODIC_DAMAGE, category::POISON},
     .clock = clock::SPIN,
     .duration = 3,
     .stack_scope = StackScope::DEFINITION,
     .params = {"amount"},
     .tick = [](const StatusRow&, const RuleContext& c) -> EffectList {
       return {periodic_damage(c, DamageType::MAGICAL, "poison")};
     },
     .tick_reads_status = true},
    // status.enemy.burning
    {.id = "status.enemy.burning",
     .categories = {category::DEBUFF, category::PERIODIC_DAMAGE, category::BURNING},
     .clock = clock::SPIN,
     .duration = 3,
     .stack_scope = StackScope::DEFINITION,
     .params = {"amount"},
     .tick = [](const StatusRow&, const RuleContext& c) -> EffectList {
       return {periodic_damage(c, DamageType::MAGICAL, "burning")};
     },
     .tick_reads_status = true},
    // status.enemy.corrosion
    {.id = "status.enemy.corrosion",
     .categories = {category::DEBUFF, category::ARMOR_REDUCTION},
     .clock = clock::SPIN,
     .duration = 3,
     .stack_scope = StackScope::DEFINITION,
     .params = {"amount"},
     .terms = {flat(stat::ARMOR, param("amount")).keyed("corrosion")}},
    // status.enemy.death_guard
    {.id = "status.enemy.death_guard",
     .categories = {category::TEMPORARY_BUFF, category::DEFENSIVE},
     .params = {"remaining"},
     .n = {.a = pct(20), .b = stat::ATK * 2.0},
     .facts = {fact::DAMAGE_RESOLVED},
     .phases = {phase::DAMAGE},
     // Counters, periodic and additional damage are not softened.
     .before = [](const StatusRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
       if (aimed_at_owner(c) && c.subject().is_direct())
         out.push_back(term_for(c, multiply(stat::DAMAGE_TAKEN, s.n.a).keyed("death_guard")));
     },
     // The third hit is softened too (the phase comes before the fact); the
     // removal runs before the counter, and a dead owner does not counter.
     .react = [](const StatusRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!direct_hit_on_owner(fact, c)) return {};
       const int64_t left = count_of(Numeric::difference(progress_real(c, "remaining"), 1.0), -1, 1000000);
       if (left > 0) return {RuleEffect::progress(c.source_uid, "remaining", left)};
       EffectList effects = {RuleEffect::remove_status(c.source_uid)};
       if (owner_alive(c))
         effects.push_back(counter_damage(c, fact.subject.actor_id(), s.n.b(c), DamageType::PHYSICAL, "death_guard"));
       return effects;
     }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::statuses_enemy
