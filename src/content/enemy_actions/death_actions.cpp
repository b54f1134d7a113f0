// Death's blows and the passives that state its tenths (the cap, the growth
// and the four thresholds), and its shears avatar's: the strike-back that
// severs a build, the frenzy that cuts the HP maximum to what is left, the
// execution below a third, and the passives that state its growth, its cap
// and its pressure. The passives have no hooks: the enemies read their
// numbers, so each number is written once and shown where the player reads it.
#include <cmath>

#include "content/enemy_actions/enemy_actions.h"
#include "content/kit/action_row.h"
#include "content/kit/hook_helpers.h"
#include "model/contexts/action_context.h"

namespace wf::content::enemy_actions_death {

namespace {

using Category = ActionRow::Category;
using enum AttackRequest::DamageType;

const Id POSITIVE("positive"), BUFF("buff");

constexpr Formula FINAL_SCYTHE =
    stat::ATK * 6.0 + stat::INTELLIGENCE * 3.0 + stat::STRENGTH * 3.0 + quantity::TARGET_MISSING_HP * 0.2;

double target_hp_max(const ActionContext& c) {
  return c.target_stats.get(stat::HP_MAX.id(), 0.0);
}

// A living target left below the share of its maximum is executed.
EffectList execute_below(const ActionContext& c, const AttackResult& result, double share) {
  if (!result.hit || c.target_current_hp <= 0 || c.target_current_hp >= Numeric::product(share, target_hp_max(c)))
    return {};
  return {RuleEffect::execute_life(c.target_id)};
}

void ignore_shields(const ActionRow&, const ActionContext&, AttackRequest& request) {
  request.ignore_shields = true;
}

constexpr ActionRow ROWS[] = {
    // enemy_action.pale_reaping: a cut of the HP maximum, then one blessing taken away
    {.id = "enemy_action.pale_reaping",
     .icon = "weapon",
     .steps = {attack(PHYSICAL, stat::ATK * 2.5 + stat::STRENGTH * 1.0)
                   .keyed("hit")
                   .never_evaded()
                   .then([](const ActionRow& s, const ActionContext& c, const AttackResult& result) -> EffectList {
                     if (!result.hit || c.target_current_hp <= 0) return {};
                     return {RuleEffect::status("status.death.health_cut", c.target_id, "reaping",
                                                {{"loss_log", std::log1p(-s.n.b.value())}}),
                             RuleEffect::cleanse(c.target_id, POSITIVE, count_of(s.n.c.value(), 0, 64), BUFF)};
                   })
                   .repeated(times_of_a)},
     .n = {.a = num(2), .b = pct(10), .c = num(1)},
     .references = {StatusId("status.death.health_cut")}},
    // enemy_action.death_sever_soul
    {.id = "enemy_action.death_sever_soul",
     .cooldown = 1,
     .icon = "blades",
     .steps = {attack(TRUE_DAMAGE, stat::ATK * 4.0 + stat::INTELLIGENCE * 2.0)
                   .keyed("hit")
                   .never_evaded()
                   .then([](const ActionRow&, const ActionContext& c, const AttackResult& result) -> EffectList {
                     if (!result.hit) return {};
                     return {RuleEffect::status("status.death.dead_silence", c.target_id, "dead_silence"),
                             RuleEffect::suppress_build(c.target_id, "status.death.seal_action", false, false)};
                   })},
     .references = {StatusId("status.death.dead_silence"), StatusId("status.death.seal_action")}},
    // enemy_action.death_ghost_threads: only the magical thread leaves frailty
    {.id = "enemy_action.death_ghost_threads",
     .priced = {"mp", stat::MP_MAX * 0.05},
     .cooldown = 2,
     .icon = "weapon",
     .steps = {attack(PHYSICAL, stat::ATK * 1.75).keyed("hit").never_evaded(),
               attack(MAGICAL, stat::ATK * 1.75)
                   .keyed("hit")
                   .never_evaded()
                   .on_hit("status.death.frailty", Who::TARGET, "frailty", {{"stacks", num(1)}})}},
    // enemy_action.death_zero_bell: past shields, not past immunity
    {.id = "enemy_action.death_zero_bell",
     .cooldown = 2,
     .icon = "bell",
     .steps = {attack(TRUE_DAMAGE, stat::ATK * 5.0 + target(stat::HP_MAX) * 0.25)
                   .keyed("hit")
                   .never_evaded()
                   .adjusted(ignore_shields)
                   .then([](const ActionRow& s, const ActionContext& c, const AttackResult& result) {
                     return execute_below(c, result, s.n.a.value());
                   })},
     .n = {.a = pct(10)}},
    // enemy_action.death_final_scythe: the follow-up is Death's own
    {.id = "enemy_action.death_final_scythe",
     .priced = {"mp", stat::MP_MAX * 0.15},
     .cooldown = 3,
     .icon = "weapon",
     .steps = {attack(TRUE_DAMAGE, FINAL_SCYTHE)
                   .keyed("hit")
                   .never_evaded()
                   .with(flat(stat::CRIT_CHANCE, 1.0))
                   .repeated(times_of_a)},
     .n = {.a = num(4)}},
    // enemy_action.death_domain: a: the cap of one hit; b: the growth of each tenth lost
    {.id = "enemy_action.death_domain",
     .category = Category::AUXILIARY,
     .icon = "eye",
     .n = {.a = pct(10), .b = num(1e10)}},
    // enemy_action.death_mana_passive: a: the HP share that brings the cold mana
    {.id = "enemy_action.death_mana_passive",
     .category = Category::AUXILIARY,
     .icon = "hourglass",
     .n = {.a = pct(80)},
     .references = {StatusId("status.death.cold_mana")}},
    // enemy_action.death_divinity: a: its HP share; b: the cut of each damage dealt; c: levels per hit
    {.id = "enemy_action.death_divinity",
     .category = Category::AUXILIARY,
     .icon = "star",
     .n = {.a = pct(60), .b = pct(10), .c = num(1)},
     .references = {StatusId("status.death.health_cut")}},
    // enemy_action.death_mortality: a: its HP share; b: revivals left; c: actions a turn
    {.id = "enemy_action.death_mortality",
     .category = Category::AUXILIARY,
     .icon = "blades",
     .n = {.a = pct(40), .b = num(1), .c = num(3)},
     .references = {StatusId("status.death.revival_limit")}},
    // enemy_action.death_annihilation: a: its HP share; b: damage taken; c: the round's loss
    {.id = "enemy_action.death_annihilation",
     .category = Category::AUXILIARY,
     .icon = "bell",
     .n = {.a = pct(20), .b = pct(20), .c = pct(35)}},

    // enemy_action.thread_shears
    {.id = "enemy_action.thread_shears",
     .cooldown = 1,
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 2.8)
                   .keyed("hit")
                   .never_evaded()
                   .then([](const ActionRow&, const ActionContext& c, const AttackResult& result) -> EffectList {
                     if (!result.hit) return {};
                     return {RuleEffect::suppress_build(c.target_id, "status.death.sever_build", true, true)};
                   })},
     .references = {StatusId("status.death.sever_build")}},
    // enemy_action.death_frenzied_shears: the maximum falls to what a strike leaves below the share
    {.id = "enemy_action.death_frenzied_shears",
     .icon = "blades",
     .steps = {attack(PHYSICAL, stat::ATK * 2.0)
                   .keyed("hit")
                   .with(flat(stat::CRIT_CHANCE, 1.0))
                   .then([](const ActionRow& s, const ActionContext& c, const AttackResult& result) -> EffectList {
                     const double hp = c.target_current_hp, maximum = target_hp_max(c);
                     if (!result.hit || hp <= 0 || hp >= Numeric::product(maximum, s.n.b.value())) return {};
                     return {RuleEffect::status("status.death.health_cut", c.target_id, "bloodline",
                                                {{"loss_log", std::log(Numeric::ratio(hp, maximum))}})};
                   })
                   .repeated(times_of_a)},
     .n = {.a = num(4), .b = pct(45)},
     .references = {StatusId("status.death.health_cut")}},
    // enemy_action.death_shears_execute
    {.id = "enemy_action.death_shears_execute",
     .cooldown = 2,
     .icon = "blades",
     .steps = {attack(TRUE_DAMAGE, stat::ATK * 6.0 + quantity::TARGET_MISSING_HP * 0.5)
                   .keyed("hit")
                   .never_evaded()
                   .adjusted([](const ActionRow&, const ActionContext&, AttackRequest& request) {
                     request.ignore_shields = true;
                     request.ignore_immunity = true;
                   })
                   .then([](const ActionRow& s, const ActionContext& c, const AttackResult& result) {
                     return execute_below(c, result, s.n.a.value());
                   })},
     .n = {.a = pct(35)}},
    // enemy_action.death_inviolable: a: both block ratios; b: the cap of one hit; c: the loss that strikes back
    {.id = "enemy_action.death_inviolable",
     .category = Category::AUXILIARY,
     .icon = "armor",
     .n = {.a = pct(45), .b = pct(15), .c = pct(20)}},
    // enemy_action.death_slope: a: the growth of each action; b: the round after which it acts twice
    {.id = "enemy_action.death_slope",
     .category = Category::AUXILIARY,
     .icon = "hourglass",
     .n = {.a = num(2), .b = num(5), .c = num(1)}},
    // enemy_action.death_pressure: a: the body level that escapes; b: the damage below it
    {.id = "enemy_action.death_pressure",
     .category = Category::AUXILIARY,
     .icon = "eye",
     .n = {.a = num(46), .b = num(10)},
     .references = {StatusId("status.death.pressure")}},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

const ActionRow& row(std::string_view id) {
  return row_of(ROWS, id);
}

}  // namespace wf::content::enemy_actions_death
