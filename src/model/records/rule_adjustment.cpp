#include "model/records/rule_adjustment.h"

#include <algorithm>
#include <cmath>

#include "model/values/calculation_rules.h"
#include "platform/check.h"

namespace wf {

using Kind = RuleAdjustment::Kind;
using Phase = RuleAdjustment::Phase;

namespace {

const char* const PHASE_NAMES[] = {
    "COST",           "ATTACK",           "DAMAGE",         "RECOVERY",           "LETHAL",
    "ITEM_USE",       "COOLDOWN",         "GROWTH",         "STATUS_DURATION",    "EXECUTION",
    "LIFESTEAL",      "EXPERIENCE",       "STATUS_APPLY",   "ACTION_PERMISSIONS", "RESOURCE_LOSS",
    "ITEM_COOLDOWN",  "MORTALITY",        "DEATH",          "DAMAGE_TYPE",        "COST_CONVERSION",
    "SPIN_RESULT",    "STATUS_RETENTION", "LUCK_CHECK",     "BATTLE_END",         "TRADE_PRICE",
    "STATUS_RECEIVE", "EVENT_REWARD",     "EQUIPMENT",      "LUCK_OUTCOME",       "ATTACK_TARGET",
    "DAMAGE_LIMIT",   "PRIMARY_GROWTH",   "SETTLED_DAMAGE",
};
static_assert(std::size(PHASE_NAMES) == RuleAdjustment::PHASE_COUNT);

const char* const KIND_NAMES[] = {
    "MODIFIER",
    "FREE_RESOURCE",
    "GUARANTEE_HIT",
    "GUARANTEE_CRIT",
    "ALLOW_CRIT",
    "IMMUNITY",
    "RESOURCE_GUARD",
    "REPEAT_DAMAGE",
    "SHARE_DAMAGE_BONUS",
    "SPEND_FOR_BLOCK",
    "GROWTH_FACTOR",
    "DURATION_FACTOR",
    "EXECUTION_DAMAGE",
    "NORMAL_ATTACK_EFFECTS",
    "EXTRA_EVADE",
    "REPEAT_ATTACK",
    "REDIRECT_LIFESTEAL",
    "OVERRIDE_EXECUTION_DAMAGE",
    "PAID_IMMUNITY",
    "SPEND_FOR_DAMAGE",
    "CANCEL_ATTACK",
    "SHIELD",
    "HIT_BARRIER",
    "DEFER_DEATH",
    "RESURRECT",
    "CONVERT_DAMAGE",
    "CONVERT_COST",
    "DEFER_DAMAGE",
    "DAMAGE_TO_RECOVERY",
    "STORE_DAMAGE",
    "RELEASE_DAMAGE",
    "MERGE_ATTACKS",
    "SUBSTITUTE_ACTION",
    "RETAIN_STATUS",
    "EXTRA_LUCK_CHOICES",
    "DEATH_ACTION",
    "REDIRECT_RECOVERY",
    "CANCEL_ACTION",
    "ABSORB_STATUS",
    "GUARANTEE_LUCK_SUCCESS",
    "REWARD_FACTOR",
    "DENY_EQUIPMENT",
    "CONSUME_ON_EQUIP",
    "REQUIRE_LUCK_SUCCESSES",
    "OUTCOME_FACTOR",
    "REPEAT_EXECUTION",
    "REDIRECT_ATTACK",
    "EXECUTION_STEPS",
    "CRITICAL_CHAIN",
    "SUPPRESS_ITEM_EFFECTS",
    "DAMAGE_LIMIT",
    "PRIMARY_GROWTH_SHARE",
    "PRIMARY_GROWTH_SYNC",
    "GUARANTEE_EVADE",
    "PIERCE_DEFENSE",
};
static_assert(std::size(KIND_NAMES) == RuleAdjustment::KIND_COUNT);

bool is_primary(Id stat) {
  const std::vector<Id>& primary = AttributeGroup::primary();
  return std::find(primary.begin(), primary.end(), stat) != primary.end();
}

}  // namespace

RuleAdjustmentPtr RuleAdjustment::make(Kind kind) {
  auto record = std::make_shared<RuleAdjustment>();
  record->kind = kind;
  return record;
}

RuleAdjustmentPtr RuleAdjustment::term(ValueModifier modifier) {
  RuleAdjustmentPtr r = make(Kind::MODIFIER);
  r->modifier = std::make_shared<ValueModifier>(std::move(modifier));
  return r;
}

RuleAdjustmentPtr RuleAdjustment::free_resource(Id resource) {
  RuleAdjustmentPtr r = make(Kind::FREE_RESOURCE);
  r->resource = resource;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::guarantee(bool critical) {
  return make(critical ? Kind::GUARANTEE_CRIT : Kind::GUARANTEE_HIT);
}

RuleAdjustmentPtr RuleAdjustment::budget_crit(Id key) {
  RuleAdjustmentPtr r = guarantee(true);
  r->budget_key = key;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::allow_crit() {
  return make(Kind::ALLOW_CRIT);
}

RuleAdjustmentPtr RuleAdjustment::immunity(double probability) {
  RuleAdjustmentPtr r = make(Kind::IMMUNITY);
  r->chance = probability;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::guard(Id resource, double efficiency, double threshold) {
  RuleAdjustmentPtr r = make(Kind::RESOURCE_GUARD);
  r->resource = resource;
  r->efficiency = efficiency;
  r->guard_threshold = threshold;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::budget_guard(Id resource, double efficiency, Id key) {
  RuleAdjustmentPtr r = guard(resource, efficiency);
  r->budget_key = key;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::repeat_damage(int64_t repeats) {
  RuleAdjustmentPtr r = make(Kind::REPEAT_DAMAGE);
  r->repeats = repeats;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::share_damage_bonus(Id type) {
  RuleAdjustmentPtr r = make(Kind::SHARE_DAMAGE_BONUS);
  r->damage_type = type;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::spend_for_block(Id resource, double ratio, double efficiency) {
  RuleAdjustmentPtr r = make(Kind::SPEND_FOR_BLOCK);
  r->resource = resource;
  r->spend_ratio = ratio;
  r->efficiency = efficiency;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::growth_factor(double ratio) {
  RuleAdjustmentPtr r = make(Kind::GROWTH_FACTOR);
  r->efficiency = ratio;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::duration_factor(double ratio) {
  RuleAdjustmentPtr r = growth_factor(ratio);
  r->kind = Kind::DURATION_FACTOR;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::execution_damage(double ratio) {
  RuleAdjustmentPtr r = growth_factor(ratio);
  r->kind = Kind::EXECUTION_DAMAGE;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::normal_attack_effects() {
  return make(Kind::NORMAL_ATTACK_EFFECTS);
}

RuleAdjustmentPtr RuleAdjustment::extra_evade(double probability) {
  RuleAdjustmentPtr r = make(Kind::EXTRA_EVADE);
  r->chance = probability;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::repeat_attack(int64_t repeats) {
  RuleAdjustmentPtr r = make(Kind::REPEAT_ATTACK);
  r->repeats = repeats;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::redirect_lifesteal(Id resource) {
  RuleAdjustmentPtr r = make(Kind::REDIRECT_LIFESTEAL);
  r->resource = resource;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::override_execution_damage(double ratio) {
  RuleAdjustmentPtr r = execution_damage(ratio);
  r->kind = Kind::OVERRIDE_EXECUTION_DAMAGE;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::paid_immunity(Id resource, double amount) {
  RuleAdjustmentPtr r = make(Kind::PAID_IMMUNITY);
  r->resource = resource;
  r->immunity_cost = amount;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::spend_for_damage(Id resource, double ratio, double efficiency) {
  RuleAdjustmentPtr r = spend_for_block(resource, ratio, efficiency);
  r->kind = Kind::SPEND_FOR_DAMAGE;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::cancel_attack() {
  return make(Kind::CANCEL_ATTACK);
}

RuleAdjustmentPtr RuleAdjustment::shield(Id key, bool hit_barrier) {
  RuleAdjustmentPtr r = make(hit_barrier ? Kind::HIT_BARRIER : Kind::SHIELD);
  r->budget_key = key;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::defer_death(GameClock::Unit unit, int64_t ticks) {
  WF_CHECK(ticks > 0, "Death deferral needs a positive duration: %d", ticks);
  RuleAdjustmentPtr r = make(Kind::DEFER_DEATH);
  r->clock_unit = unit;
  r->duration = ticks;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::resurrect(bool consume, double hp, double mp, bool cleanse) {
  RuleAdjustmentPtr r = make(Kind::RESURRECT);
  r->consume_source = consume;
  r->hp_ratio = hp;
  r->mp_ratio = mp;
  r->cleanse_on_revive = cleanse;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::convert_damage(Id type) {
  RuleAdjustmentPtr r = make(Kind::CONVERT_DAMAGE);
  r->damage_type = type;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::convert_cost(Id from, Id to, double ratio) {
  RuleAdjustmentPtr r = make(Kind::CONVERT_COST);
  r->resource = from;
  r->target_resource = to;
  r->efficiency = ratio;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::convert_shortfall(Id from, Id to, double ratio, Id key) {
  RuleAdjustmentPtr r = convert_cost(from, to, ratio);
  r->converts_shortfall = true;
  r->budget_key = key;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::defer_damage(double ratio, GameClock::Unit unit, int64_t ticks) {
  RuleAdjustmentPtr r = make(Kind::DEFER_DAMAGE);
  r->efficiency = ratio;
  r->clock_unit = unit;
  r->duration = ticks;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::damage_to_recovery() {
  return make(Kind::DAMAGE_TO_RECOVERY);
}

RuleAdjustmentPtr RuleAdjustment::store_damage(Id key) {
  RuleAdjustmentPtr r = make(Kind::STORE_DAMAGE);
  r->budget_key = key;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::release_damage(Id key) {
  RuleAdjustmentPtr r = store_damage(key);
  r->kind = Kind::RELEASE_DAMAGE;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::merge_attacks(double critical_bonus) {
  RuleAdjustmentPtr r = make(Kind::MERGE_ATTACKS);
  r->efficiency = critical_bonus;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::substitute_action(Id id) {
  RuleAdjustmentPtr r = make(Kind::SUBSTITUTE_ACTION);
  r->action_id = id;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::retain_status() {
  return make(Kind::RETAIN_STATUS);
}

RuleAdjustmentPtr RuleAdjustment::extra_luck_choices(int64_t count) {
  RuleAdjustmentPtr r = make(Kind::EXTRA_LUCK_CHOICES);
  r->repeats = count;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::death_action(Id actor) {
  RuleAdjustmentPtr r = make(Kind::DEATH_ACTION);
  r->actor_id = actor;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::redirect_recovery(double ratio, Id actor) {
  RuleAdjustmentPtr r = make(Kind::REDIRECT_RECOVERY);
  r->efficiency = ratio;
  r->actor_id = actor;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::cancel_action() {
  return make(Kind::CANCEL_ACTION);
}
RuleAdjustmentPtr RuleAdjustment::absorb_status() {
  return make(Kind::ABSORB_STATUS);
}
RuleAdjustmentPtr RuleAdjustment::guarantee_luck_success() {
  return make(Kind::GUARANTEE_LUCK_SUCCESS);
}

RuleAdjustmentPtr RuleAdjustment::reward_factor(double factor, Id preparation) {
  WF_CHECK(std::isfinite(factor) && factor > 1 && factor == std::floor(factor),
           "Reward factor must be a whole number above 1: %g", factor);
  RuleAdjustmentPtr r = make(Kind::REWARD_FACTOR);
  r->efficiency = factor;
  r->budget_key = preparation;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::deny_equipment() {
  return make(Kind::DENY_EQUIPMENT);
}
RuleAdjustmentPtr RuleAdjustment::consume_on_equip() {
  return make(Kind::CONSUME_ON_EQUIP);
}

RuleAdjustmentPtr RuleAdjustment::require_luck_successes(int64_t count) {
  WF_CHECK(count > 0, "Required luck successes must be positive: %d", count);
  RuleAdjustmentPtr r = make(Kind::REQUIRE_LUCK_SUCCESSES);
  r->repeats = count;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::outcome_factor(double factor) {
  WF_CHECK(factor >= 1, "Outcome factor must be at least 1: %g", factor);
  RuleAdjustmentPtr r = make(Kind::OUTCOME_FACTOR);
  r->efficiency = factor;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::repeat_execution(int64_t count, std::shared_ptr<CostPlan> plan) {
  WF_CHECK(count > 0, "Repeat execution count must be positive: %d", count);
  RuleAdjustmentPtr r = make(Kind::REPEAT_EXECUTION);
  r->repeats = count;
  r->payment = std::move(plan);
  return r;
}

RuleAdjustmentPtr RuleAdjustment::redirect_attack(Id actor) {
  RuleAdjustmentPtr r = make(Kind::REDIRECT_ATTACK);
  r->actor_id = actor;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::execution_steps(std::vector<std::shared_ptr<ActionStep>> list) {
  RuleAdjustmentPtr r = make(Kind::EXECUTION_STEPS);
  r->steps = std::move(list);
  return r;
}

RuleAdjustmentPtr RuleAdjustment::critical_chain(double probability) {
  WF_CHECK(probability > 0 && probability < 1, "Critical chain chance must lie between 0 and 1: %g",
           probability);
  RuleAdjustmentPtr r = make(Kind::CRITICAL_CHAIN);
  r->chance = probability;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::suppress_item_effects() {
  return make(Kind::SUPPRESS_ITEM_EFFECTS);
}

RuleAdjustmentPtr RuleAdjustment::damage_limit(double amount) {
  WF_CHECK(amount >= 0, "Damage limit must not be negative: %g", amount);
  RuleAdjustmentPtr r = make(Kind::DAMAGE_LIMIT);
  r->efficiency = amount;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::primary_growth_share(Id attribute, double ratio) {
  WF_CHECK(is_primary(attribute), "Primary growth share needs a primary attribute: %s", attribute.str());
  WF_CHECK(ratio >= 0, "Primary growth share ratio must not be negative: %g", ratio);
  RuleAdjustmentPtr r = make(Kind::PRIMARY_GROWTH_SHARE);
  r->growth_attribute = attribute;
  r->efficiency = ratio;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::primary_growth_sync() {
  return make(Kind::PRIMARY_GROWTH_SYNC);
}
RuleAdjustmentPtr RuleAdjustment::guarantee_evade() {
  return make(Kind::GUARANTEE_EVADE);
}

RuleAdjustmentPtr RuleAdjustment::pierce_defense(double evasion_factor, double reduction_ignored,
                                                 bool pierces) {
  RuleAdjustmentPtr r = make(Kind::PIERCE_DEFENSE);
  r->chance = evasion_factor;
  r->efficiency = reduction_ignored;
  r->pierces_immunity = pierces;
  return r;
}

RuleAdjustmentPtr RuleAdjustment::with_progress(Id key, Value value) {
  WF_CHECK(kind == Kind::RESURRECT && !consume_source,
           "Resurrection progress needs a revival that keeps its source");
  resurrection_progress.set(key, std::move(value));
  return shared_from_this();
}

RuleAdjustmentPtr RuleAdjustment::with_scale(double factor) {
  WF_CHECK(kind == Kind::RESURRECT && factor > 0, "Revival scale needs a revival and a positive factor: %g",
           factor);
  scale_factor = factor;
  return shared_from_this();
}

RuleAdjustmentPtr RuleAdjustment::with_priority(int64_t priority) {
  WF_CHECK(kind == Kind::RESURRECT, "Revival priority needs a revival");
  revival_priority = priority;
  return shared_from_this();
}

RuleAdjustmentPtr RuleAdjustment::waive(std::vector<Id> resources) {
  waived_resources = std::move(resources);
  return shared_from_this();
}

std::vector<ValueModifier> RuleAdjustment::terms_for(const RuleAdjustments& adjustments, Id target) {
  std::vector<ValueModifier> terms;
  for (const RuleAdjustmentPtr& r : adjustments)
    if (r->kind == Kind::MODIFIER && r->modifier != nullptr && r->modifier->target == target)
      terms.push_back(*r->modifier);
  return terms;
}

RuleAdjustmentPtr RuleAdjustment::best_revival(const RuleAdjustments& adjustments) {
  RuleAdjustmentPtr best;
  for (const RuleAdjustmentPtr& r : adjustments) {
    if (r->kind != Kind::RESURRECT) continue;
    if (best == nullptr || r->revival_priority > best->revival_priority ||
        (r->revival_priority == best->revival_priority && best->consume_source && !r->consume_source))
      best = r;
  }
  if (best != nullptr)
    WF_CHECK(best->hp_ratio > 0 && best->hp_ratio <= 1 && best->mp_ratio >= 0 && best->mp_ratio <= 1,
             "Revival ratios out of range: hp %g, mp %g", best->hp_ratio, best->mp_ratio);
  return best;
}

std::vector<std::pair<Id, double>> RuleAdjustment::primary_growth_gains(const RuleAdjustments& adjustments,
                                                                        Id stat, double amount) {
  std::vector<std::pair<Id, double>> gains = {{stat, amount}};
  if (!(amount > 0) || !is_primary(stat)) return gains;
  const std::vector<Id>& primary = AttributeGroup::primary();
  std::vector<double> rates(primary.size(), 0.0);
  auto slot = [&](Id id) {
    return static_cast<size_t>(std::find(primary.begin(), primary.end(), id) - primary.begin());
  };
  for (const RuleAdjustmentPtr& r : adjustments) {
    if (r->kind == Kind::PRIMARY_GROWTH_SYNC) {
      for (Id other : primary)
        if (other != stat) gains.emplace_back(other, amount);
      return gains;
    }
    // A share that content built by hand may name no primary attribute: it shares nothing.
    if (r->kind == Kind::PRIMARY_GROWTH_SHARE)
      if (const size_t i = slot(r->growth_attribute); i < rates.size()) rates[i] += r->efficiency;
  }
  double own_rate = rates[slot(stat)];
  if (own_rate == 0) return gains;
  double remaining = 1;
  for (double rate : rates)
    if (rate != 0) remaining -= rate / (1 + rate);
  WF_CHECK(remaining > 0, "Primary growth shares must converge");
  double pool = amount * (own_rate / (1 + own_rate)) / remaining;
  gains.clear();
  gains.emplace_back(stat, (amount + pool) / (1 + own_rate));
  for (size_t i = 0; i < primary.size(); ++i)
    if (primary[i] != stat) gains.emplace_back(primary[i], pool / (1 + rates[i]));
  return gains;
}

void RuleAdjustment::check_guard() const {
  WF_CHECK((resource == Id("mp") || resource == Id("gold")) && efficiency > 0,
           "Resource guard needs mp or gold and a positive efficiency: %s", resource.str());
}

const char* RuleAdjustment::phase_name(Phase phase) {
  return PHASE_NAMES[static_cast<size_t>(phase)];
}
const char* RuleAdjustment::kind_name(Kind kind) {
  return KIND_NAMES[static_cast<size_t>(kind)];
}

}  // namespace wf
