// The spade knight's actions: blows that grow with its action power, a
// guard that makes it untouchable while it is whole, an execution of a
// wounded target, a lock on the target's largest action, and the passives
// its higher ranks bring (a second action, sure criticals and marks, a
// madness that may multiply a whole execution, the copy of three actions).
#include <algorithm>

#include "content/enemy_actions/enemy_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"
#include "model/values/calculation_rules.h"

namespace wf::content::enemy_actions_spade {

namespace {

using Category = ActionRow::Category;
using enum AttackRequest::DamageType;

const Id REFLECTION("reflection"), DEFERRED("deferred");
constexpr Name COPIED = "copied";

constexpr Formula CLEAVE = stat::ATK * 2.2 + stat::STRENGTH * 1.2;

// The knight's blows grow with its action power, counters included.
double powered(const RuleContext& c, double amount) {
  return AttackRequest::clamp_amount(Numeric::product(amount, stat_of(c, stat::ACTION_POWER)));
}

// Only a strike that left the target alive, and low, executes it: one that
// killed on its own is not executed again.
EffectList execute_wounded(const ActionRow& s, const ActionContext& c, const AttackResult& result) {
  if (!result.hit || Numeric::difference(c.target_hp, result.hp_loss) <= 0 || c.target_current_hp <= 0)
    return {};
  if (c.target_current_hp >= Numeric::product(s.n.a.value(), c.target_stats.get(stat::HP_MAX.id(), 0.0)))
    return {};
  return {RuleEffect::execute_life(c.target_id)};
}

// The share of what reaches the limit that the owner's HP ratio, times its
// damage reduction power, takes away; debts coming due pass whole.
void bulwark_limit(const AdjustmentContext& c, RuleAdjustments& out) {
  if (!aimed_at_owner(c) || c.subject().delivery() == DEFERRED) return;
  const double ratio = std::clamp(share_of(c.hp, stat_of(c, stat::HP_MAX)), 0.0, 1.0);
  const double reduction = std::min(1.0, Numeric::product(ratio, stat_of(c, stat::DAMAGE_REDUCTION_POWER)));
  out.push_back(RuleAdjustment::damage_limit(
      reduction >= 1.0 ? 0.0 : Numeric::product(c.requested, 1.0 - reduction)));
}

bool reflected(const AdjustmentContext& c) {
  const Value& flag = c.query().get(REFLECTION);
  return flag.is_bool() && flag.as_bool();
}

EffectList desecrate(const ActionRow& s, const GameFact& fact, const RuleContext& c) {
  if (fact.subject.actor_id() != c.actor_id || progress_flag(c, COPIED)) return {};
  Dict bonus;
  for (Id stat : AttributeGroup::numerical())
    bonus.set(stat, Numeric::product(s.n.a.value(), c.opponent_stats->get(stat, 0.0)));
  return {RuleEffect::progress(c.source_uid, COPIED.id(), true),
          RuleEffect::scale_numerical_attributes(1.0, false, bonus),
          RuleEffect::append_active_actions(c.opponent_id, c.actor_id, count_of(s.n.b.value(), 0, 64)),
          RuleEffect::resource_change(ResourceRequest::fill(names::HP, c.actor_id)),
          RuleEffect::resource_change(ResourceRequest::fill(names::MP, c.actor_id))};
}

constexpr TermRow SPADE_DOUBLE_STRIKE_TERMS[] = {flat(stat::TURN_ACTION_COUNT, 1.0)};
constexpr TermRow SPADE_EXECUTION_INSTINCT_TERMS[] = {flat(stat::CRIT_CHANCE, 1.0)};

constexpr ActionRow ROWS[] = {
    // enemy_action.spade_cleave
    {.id = "enemy_action.spade_cleave",
     .icon = "blades",
     .steps = {attack(PHYSICAL, CLEAVE).keyed("hit").scaled().repeated(times_of_a)},
     .n = {.a = num(2)}},
    // enemy_action.spade_thrust: the guard first, so the thrust's round is guarded
    {.id = "enemy_action.spade_thrust",
     .cooldown = 1,
     .icon = "shield",
     .steps = {apply("status.spade_guard", Who::SELF, "thrust"),
               attack(TRUE_DAMAGE, stat::ATK * 3.0 + stat::ARMOR * 2.0).keyed("hit").scaled()}},
    // enemy_action.spade_execution
    {.id = "enemy_action.spade_execution",
     .cooldown = 2,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 2.5 + target(stat::HP_MAX) * 0.2)
                   .keyed("hit")
                   .scaled()
                   .never_evaded()
                   .then(execute_wounded)},
     .n = {.a = pct(20)}},
    // enemy_action.spade_suppression: the lock lands even when the blow misses
    {.id = "enemy_action.spade_suppression",
     .category = Category::TRICK,
     .cooldown = 2,
     .icon = "hourglass",
     .steps = {attack(PHYSICAL, stat::ATK * 4.0).keyed("hit").scaled(),
               effects_step([](const ActionRow&, const ActionContext& c) {
                 return EffectList{RuleEffect::status_on_largest_action("status.spade_lock", c.target_id)};
               })},
     .references = {StatusId("status.spade_lock")}},
    // enemy_action.spade_swordfall: each blow reads the HP the earlier ones left
    {.id = "enemy_action.spade_swordfall",
     .cooldown = 3,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 3.5 + stat::STRENGTH * 1.0 + quantity::TARGET_MISSING_HP * 0.15)
                   .keyed("hit")
                   .scaled()
                   .repeated(times_of_a)},
     .n = {.a = num(4)}},
    // enemy_action.spade_rank: the knight's lives, read from the knight
    {.id = "enemy_action.spade_rank",
     .category = Category::AUXILIARY,
     .possession_disabled = true,
     .icon = "echo",
     .counter = progress_counter("lives_left").from("enemy.spade_knight")},
    // enemy_action.spade_bulwark
    {.id = "enemy_action.spade_bulwark",
     .category = Category::AUXILIARY,
     .icon = "shield",
     .n = {.a = CLEAVE},
     .facts = {fact::ATTACK_RESOLVED},
     .phases = {phase::DAMAGE_LIMIT},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       if (!attacked_by_other(fact, c) || !fact.subject.is_direct() || !fact.attack().hit() || !owner_alive(c))
         return {};
       return {counter_damage(c, fact.subject.actor_id(), powered(c, s.n.a(c)), PHYSICAL, "spade_bulwark")};
     },
     .before = [](const ActionRow&, Phase, const AdjustmentContext& c,
                  RuleAdjustments& out) { bulwark_limit(c, out); }},
    // enemy_action.spade_double_strike
    {.id = "enemy_action.spade_double_strike",
     .category = Category::AUXILIARY,
     .icon = "blades",
     .terms = SPADE_DOUBLE_STRIKE_TERMS},
    // enemy_action.spade_execution_instinct
    {.id = "enemy_action.spade_execution_instinct",
     .category = Category::AUXILIARY,
     .icon = "blades",
     .terms = SPADE_EXECUTION_INSTINCT_TERMS,
     .n = {.a = pct(20), .b = pct(15), .c = num(1)},
     .facts = {fact::ATTACK_RESOLVED},
     .phases = {phase::ATTACK, phase::DAMAGE_LIMIT},
     .references = {StatusId("status.spade_mark")},
     .react = [](const ActionRow& s, const GameFact& fact, const RuleContext& c) -> EffectList {
       const Id target = fact.subject.target_id();
       if (!fact.subject.is_from(c.actor_id) || target != c.opponent_id || !fact.attack().hit() ||
           !alive_in(c, target))
         return {};
       return {RuleEffect::status("status.spade_mark", target, "mark", {{"stacks", s.n.c.value()}})};
     },
     .before =
         [](const ActionRow& s, Phase phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (phase == phase::ATTACK) {
             if (c.subject().is_from(c.actor_id) && c.subject().is_attack())
               out.push_back(RuleAdjustment::pierce_defense(s.n.a.value(), 0.0));
           } else if (aimed_at_owner(c) && reflected(c)) {
             out.push_back(RuleAdjustment::damage_limit(Numeric::product(s.n.b.value(), stat_of(c, stat::HP_MAX))));
           }
         }},
    // enemy_action.spade_madness: previews never roll
    {.id = "enemy_action.spade_madness",
     .category = Category::AUXILIARY,
     .icon = "blades",
     .n = {.a = pct(20), .b = num(10000)},
     .phases = {phase::EXECUTION},
     .before =
         [](const ActionRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (c.preview || !c.subject().is_from(c.actor_id) || !c.roll(s.n.a.value())) return;
           out.push_back(RuleAdjustment::execution_damage(s.n.b.value()));
         }},
    // enemy_action.spade_iron_will: the knight itself grows and answers
    {.id = "enemy_action.spade_iron_will",
     .category = Category::AUXILIARY,
     .possession_disabled = true,
     .icon = "echo"},
    // enemy_action.spade_desecration: once, at the revival that made it an ace
    {.id = "enemy_action.spade_desecration",
     .category = Category::AUXILIARY,
     .icon = "echo",
     .n = {.a = num(100), .b = num(3)},
     .facts = {fact::REVIVED},
     .react = desecrate},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace wf::content::enemy_actions_spade
