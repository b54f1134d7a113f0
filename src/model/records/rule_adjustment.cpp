/*
 * Makes the records that sources answer with and reads them back for the asker. A factory sets a
 * kind and the fields it needs; general fields such as efficiency, chance and repeats change
 * meaning with the kind, and rarer ones go through edit_details. The asker then draws stat terms
 * out with append_terms or take_terms, picks a revival with best_revival or spreads growth with
 * primary_growth_gains. Some values, such as revival ratios and guard resources, are tested at
 * that point and not when the record is made. same_answer compares two records by content, leaving
 * out who gave them.
 */
#include "model/records/rule_adjustment.h"

#include <algorithm>
#include <cmath>

#include "model/records/action_step.h"
#include "model/values/calculation_rules.h"
#include "platform/check.h"
#include "platform/value.h"

namespace wf {

using Kind = RuleAdjustment::Kind;
using Phase = RuleAdjustment::Phase;

namespace {

// Indexed by the phase's ordinal, so the order must match AdjustmentPhase. The assertion below
// compares lengths only: two swapped names would still compile.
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

// Same order as Kind. A new kind goes at the end of the enum, its name at the end here, and
// KIND_COUNT rises by one. The assertion ties this table to KIND_COUNT and not to the enum, so a
// forgotten count would let kind_name read past the end.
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

RuleAdjustment RuleAdjustment::free_resource(Id resource) {
  RuleAdjustment r(Kind::FREE_RESOURCE);
  r.resource = resource;
  return r;
}

RuleAdjustment RuleAdjustment::guarantee(bool critical) {
  return RuleAdjustment(critical ? Kind::GUARANTEE_CRIT : Kind::GUARANTEE_HIT);
}

// Stays a GUARANTEE_CRIT, so a reader of that kind tells it from a plain guarantee by budget_key
// alone.
RuleAdjustment RuleAdjustment::budget_crit(Id key) {
  RuleAdjustment r = guarantee(true);
  r.budget_key = key;
  return r;
}

RuleAdjustment RuleAdjustment::allow_crit() {
  return RuleAdjustment(Kind::ALLOW_CRIT);
}

RuleAdjustment RuleAdjustment::immunity(double probability) {
  RuleAdjustment r(Kind::IMMUNITY);
  r.chance = probability;
  return r;
}

RuleAdjustment RuleAdjustment::guard(Id resource, double efficiency, double threshold) {
  RuleAdjustment r(Kind::RESOURCE_GUARD);
  r.resource = resource;
  r.efficiency = efficiency;
  // Most guards keep the default: those need no details of their own (-0 is kept as given).
  if (threshold != 0.0 || std::signbit(threshold)) r.edit_details().guard_threshold = threshold;
  return r;
}

RuleAdjustment RuleAdjustment::budget_guard(Id resource, double efficiency, Id key) {
  RuleAdjustment r = guard(resource, efficiency);
  r.budget_key = key;
  return r;
}

RuleAdjustment RuleAdjustment::repeat_damage(int64_t repeats) {
  RuleAdjustment r(Kind::REPEAT_DAMAGE);
  r.repeats = repeats;
  return r;
}

RuleAdjustment RuleAdjustment::share_damage_bonus(Id type) {
  RuleAdjustment r(Kind::SHARE_DAMAGE_BONUS);
  r.edit_details().damage_type = type;
  return r;
}

// spend_for_damage builds on this and swaps the kind, so a field set here reaches both kinds.
RuleAdjustment RuleAdjustment::spend_for_block(Id resource, double ratio, double efficiency) {
  RuleAdjustment r(Kind::SPEND_FOR_BLOCK);
  r.resource = resource;
  r.edit_details().spend_ratio = ratio;
  r.efficiency = efficiency;
  return r;
}

// The base of duration_factor, execution_damage and, through the latter,
// override_execution_damage. Each replaces only the kind, so all four carry their ratio in
// efficiency.
RuleAdjustment RuleAdjustment::growth_factor(double ratio) {
  RuleAdjustment r(Kind::GROWTH_FACTOR);
  r.efficiency = ratio;
  return r;
}

RuleAdjustment RuleAdjustment::duration_factor(double ratio) {
  RuleAdjustment r = growth_factor(ratio);
  r.kind = Kind::DURATION_FACTOR;
  return r;
}

RuleAdjustment RuleAdjustment::execution_damage(double ratio) {
  RuleAdjustment r = growth_factor(ratio);
  r.kind = Kind::EXECUTION_DAMAGE;
  return r;
}

RuleAdjustment RuleAdjustment::normal_attack_effects() {
  return RuleAdjustment(Kind::NORMAL_ATTACK_EFFECTS);
}

RuleAdjustment RuleAdjustment::extra_evade(double probability) {
  RuleAdjustment r(Kind::EXTRA_EVADE);
  r.chance = probability;
  return r;
}

RuleAdjustment RuleAdjustment::repeat_attack(int64_t repeats) {
  RuleAdjustment r(Kind::REPEAT_ATTACK);
  r.repeats = repeats;
  return r;
}

RuleAdjustment RuleAdjustment::redirect_lifesteal(Id resource) {
  RuleAdjustment r(Kind::REDIRECT_LIFESTEAL);
  r.resource = resource;
  return r;
}

RuleAdjustment RuleAdjustment::override_execution_damage(double ratio) {
  RuleAdjustment r = execution_damage(ratio);
  r.kind = Kind::OVERRIDE_EXECUTION_DAMAGE;
  return r;
}

RuleAdjustment RuleAdjustment::paid_immunity(Id resource, double amount) {
  RuleAdjustment r(Kind::PAID_IMMUNITY);
  r.resource = resource;
  r.edit_details().immunity_cost = amount;
  return r;
}

RuleAdjustment RuleAdjustment::spend_for_damage(Id resource, double ratio, double efficiency) {
  RuleAdjustment r = spend_for_block(resource, ratio, efficiency);
  r.kind = Kind::SPEND_FOR_DAMAGE;
  return r;
}

RuleAdjustment RuleAdjustment::cancel_attack() {
  return RuleAdjustment(Kind::CANCEL_ATTACK);
}

RuleAdjustment RuleAdjustment::shield(Id key, bool hit_barrier) {
  RuleAdjustment r(hit_barrier ? Kind::HIT_BARRIER : Kind::SHIELD);
  r.budget_key = key;
  return r;
}

RuleAdjustment RuleAdjustment::defer_death(GameClock::Unit unit, int64_t ticks) {
  WF_CHECK(ticks > 0, "Death deferral needs a positive duration: %d", ticks);
  RuleAdjustment r(Kind::DEFER_DEATH);
  Details& d = r.edit_details();
  d.clock_unit = unit;
  d.duration = ticks;
  return r;
}

// All four values are written because the defaults in Details differ from this factory's: there
// consume_source and cleanse_on_revive are false. The ratios are not tested until best_revival
// picks the record.
RuleAdjustment RuleAdjustment::resurrect(bool consume, double hp, double mp, bool cleanse) {
  RuleAdjustment r(Kind::RESURRECT);
  Details& d = r.edit_details();
  d.consume_source = consume;
  d.hp_ratio = hp;
  d.mp_ratio = mp;
  d.cleanse_on_revive = cleanse;
  return r;
}

RuleAdjustment RuleAdjustment::convert_damage(Id type) {
  RuleAdjustment r(Kind::CONVERT_DAMAGE);
  r.edit_details().damage_type = type;
  return r;
}

RuleAdjustment RuleAdjustment::convert_cost(Id from, Id to, double ratio) {
  RuleAdjustment r(Kind::CONVERT_COST);
  r.resource = from;
  r.edit_details().target_resource = to;
  r.efficiency = ratio;
  return r;
}

// Stays a CONVERT_COST; converts_shortfall is what sets it apart from the result of convert_cost.
RuleAdjustment RuleAdjustment::convert_shortfall(Id from, Id to, double ratio, Id key) {
  RuleAdjustment r = convert_cost(from, to, ratio);
  r.edit_details().converts_shortfall = true;
  r.budget_key = key;
  return r;
}

RuleAdjustment RuleAdjustment::defer_damage(double ratio, GameClock::Unit unit, int64_t ticks) {
  RuleAdjustment r(Kind::DEFER_DAMAGE);
  r.efficiency = ratio;
  Details& d = r.edit_details();
  d.clock_unit = unit;
  d.duration = ticks;
  return r;
}

RuleAdjustment RuleAdjustment::damage_to_recovery() {
  return RuleAdjustment(Kind::DAMAGE_TO_RECOVERY);
}

// release_damage reuses this, so a store and a release made with the same key both hold it in
// budget_key.
RuleAdjustment RuleAdjustment::store_damage(Id key) {
  RuleAdjustment r(Kind::STORE_DAMAGE);
  r.budget_key = key;
  return r;
}

RuleAdjustment RuleAdjustment::release_damage(Id key) {
  RuleAdjustment r = store_damage(key);
  r.kind = Kind::RELEASE_DAMAGE;
  return r;
}

RuleAdjustment RuleAdjustment::merge_attacks(double critical_bonus) {
  RuleAdjustment r(Kind::MERGE_ATTACKS);
  r.efficiency = critical_bonus;
  return r;
}

RuleAdjustment RuleAdjustment::substitute_action(Id id) {
  RuleAdjustment r(Kind::SUBSTITUTE_ACTION);
  r.edit_details().action_id = id;
  return r;
}

RuleAdjustment RuleAdjustment::retain_status() {
  return RuleAdjustment(Kind::RETAIN_STATUS);
}

RuleAdjustment RuleAdjustment::extra_luck_choices(int64_t count) {
  RuleAdjustment r(Kind::EXTRA_LUCK_CHOICES);
  r.repeats = count;
  return r;
}

RuleAdjustment RuleAdjustment::death_action(Id actor) {
  RuleAdjustment r(Kind::DEATH_ACTION);
  r.edit_details().actor_id = actor;
  return r;
}

RuleAdjustment RuleAdjustment::redirect_recovery(double ratio, Id actor) {
  RuleAdjustment r(Kind::REDIRECT_RECOVERY);
  r.efficiency = ratio;
  r.edit_details().actor_id = actor;
  return r;
}

RuleAdjustment RuleAdjustment::cancel_action() {
  return RuleAdjustment(Kind::CANCEL_ACTION);
}
RuleAdjustment RuleAdjustment::absorb_status() {
  return RuleAdjustment(Kind::ABSORB_STATUS);
}
RuleAdjustment RuleAdjustment::guarantee_luck_success() {
  return RuleAdjustment(Kind::GUARANTEE_LUCK_SUCCESS);
}

RuleAdjustment RuleAdjustment::reward_factor(double factor, Id preparation) {
  // isfinite is needed because floor(infinity) equals infinity and would pass the whole-number
  // test. 2 and 3 pass, while 1, 1.5 and NaN fail.
  WF_CHECK(std::isfinite(factor) && factor > 1 && factor == std::floor(factor),
           "Reward factor must be a whole number above 1: %g", factor);
  RuleAdjustment r(Kind::REWARD_FACTOR);
  r.efficiency = factor;
  r.budget_key = preparation;
  return r;
}

RuleAdjustment RuleAdjustment::deny_equipment() {
  return RuleAdjustment(Kind::DENY_EQUIPMENT);
}
RuleAdjustment RuleAdjustment::consume_on_equip() {
  return RuleAdjustment(Kind::CONSUME_ON_EQUIP);
}

RuleAdjustment RuleAdjustment::require_luck_successes(int64_t count) {
  WF_CHECK(count > 0, "Required luck successes must be positive: %d", count);
  RuleAdjustment r(Kind::REQUIRE_LUCK_SUCCESSES);
  r.repeats = count;
  return r;
}

RuleAdjustment RuleAdjustment::outcome_factor(double factor) {
  // Unlike reward_factor, this accepts 1 and fractions such as 1.5; NaN fails because the
  // comparison is false.
  WF_CHECK(factor >= 1, "Outcome factor must be at least 1: %g", factor);
  RuleAdjustment r(Kind::OUTCOME_FACTOR);
  r.efficiency = factor;
  return r;
}

RuleAdjustment RuleAdjustment::repeat_execution(int64_t count, std::shared_ptr<CostPlan> plan) {
  WF_CHECK(count > 0, "Repeat execution count must be positive: %d", count);
  RuleAdjustment r(Kind::REPEAT_EXECUTION);
  r.repeats = count;
  r.edit_details().payment = std::move(plan);
  return r;
}

RuleAdjustment RuleAdjustment::redirect_attack(Id actor) {
  RuleAdjustment r(Kind::REDIRECT_ATTACK);
  r.edit_details().actor_id = actor;
  return r;
}

RuleAdjustment RuleAdjustment::execution_steps(std::vector<std::shared_ptr<ActionStep>> list) {
  RuleAdjustment r(Kind::EXECUTION_STEPS);
  r.edit_details().steps = std::move(list);
  return r;
}

RuleAdjustment RuleAdjustment::critical_chain(double probability) {
  WF_CHECK(probability > 0 && probability < 1, "Critical chain chance must lie between 0 and 1: %g",
           probability);
  RuleAdjustment r(Kind::CRITICAL_CHAIN);
  r.chance = probability;
  return r;
}

RuleAdjustment RuleAdjustment::suppress_item_effects() {
  return RuleAdjustment(Kind::SUPPRESS_ITEM_EFFECTS);
}

// efficiency holds an absolute amount for this kind, not a ratio, and a limit of 0 is allowed.
RuleAdjustment RuleAdjustment::damage_limit(double amount) {
  WF_CHECK(amount >= 0, "Damage limit must not be negative: %g", amount);
  RuleAdjustment r(Kind::DAMAGE_LIMIT);
  r.efficiency = amount;
  return r;
}

RuleAdjustment RuleAdjustment::primary_growth_share(Id attribute, double ratio) {
  // Tested here because primary_growth_gains passes over a share whose attribute is not primary,
  // so a wrong stat would otherwise do nothing without a sign.
  WF_CHECK(is_primary(attribute), "Primary growth share needs a primary attribute: %s", attribute.str());
  WF_CHECK(ratio >= 0, "Primary growth share ratio must not be negative: %g", ratio);
  RuleAdjustment r(Kind::PRIMARY_GROWTH_SHARE);
  r.edit_details().growth_attribute = attribute;
  r.efficiency = ratio;
  return r;
}

RuleAdjustment RuleAdjustment::primary_growth_sync() {
  return RuleAdjustment(Kind::PRIMARY_GROWTH_SYNC);
}
RuleAdjustment RuleAdjustment::guarantee_evade() {
  return RuleAdjustment(Kind::GUARANTEE_EVADE);
}

// Two shared fields are borrowed: for this kind chance holds the evasion factor and efficiency the
// reduction that is ignored.
RuleAdjustment RuleAdjustment::pierce_defense(double evasion_factor, double reduction_ignored, bool pierces) {
  RuleAdjustment r(Kind::PIERCE_DEFENSE);
  r.chance = evasion_factor;
  r.efficiency = reduction_ignored;
  r.edit_details().pierces_immunity = pierces;
  return r;
}

// Copy on write: a record without a block gets a default one, a record that shares its block gets
// a duplicate, and a sole owner writes in place. Without the duplicate, changing one record would
// change its copies. Do not keep the returned reference past a copy of the record: the two share
// the block again, and later writes through it would reach both.
RuleAdjustment::Details& RuleAdjustment::edit_details() {
  if (!details_.has_value())
    details_ = Frozen<Details>(std::in_place);
  else if (!details_.sole())
    details_ = Frozen<Details>(std::in_place, details_.get());
  return details_.sole_value();
}

RuleAdjustment& RuleAdjustment::with_progress(Id key, Value value) & {
  // The kind is tested first, so details are looked at only for a revival. resurrect() consumes
  // its source by default, so it must be called with consume set to false before progress can be
  // added.
  WF_CHECK(kind == Kind::RESURRECT && !details().consume_source,
           "Resurrection progress needs a revival that keeps its source");
  edit_details().resurrection_progress.set(key, std::move(value));
  return *this;
}

RuleAdjustment& RuleAdjustment::with_scale(double factor) & {
  WF_CHECK(kind == Kind::RESURRECT && factor > 0, "Revival scale needs a revival and a positive factor: %g",
           factor);
  edit_details().scale_factor = factor;
  return *this;
}

RuleAdjustment& RuleAdjustment::with_priority(int64_t priority) & {
  WF_CHECK(kind == Kind::RESURRECT, "Revival priority needs a revival");
  edit_details().revival_priority = priority;
  return *this;
}

// Replaces the whole list, so a second call drops the resources of the first.
RuleAdjustment& RuleAdjustment::waive(std::vector<Id> resources) & {
  edit_details().waived_resources = std::move(resources);
  return *this;
}

ValueModifier RuleAdjustment::term() const {
  ValueModifier stamped = modifier;
  stamp(stamped);
  return stamped;
}

void RuleAdjustment::stamp(ValueModifier& copy) const {
  if (!source_uid.empty()) copy.source_uid = source_uid;  // else a record made by hand
}

namespace {

// Hands each record with a wanted term to take, after reserving room for them
// all: growing the list would move every term made so far.
template <class Adjustments, class Take>
void collect_terms(std::vector<ValueModifier>& out, Adjustments& adjustments, Id target, Take take) {
  // An empty target accepts each record that has a term; has_term has already ruled out modifiers
  // that aim at nothing.
  auto wanted = [target](const RuleAdjustment& r) {
    return r.has_term() && (target.empty() || r.modifier.target == target);
  };
  if (adjustments.empty()) return;  // the common answer: nobody proposed anything
  // A caller that made room for every record needs no count first.
  if (out.capacity() - out.size() < adjustments.size()) {
    // Counting first keeps the reservation small: with 100 records, 3 of them wanted and no free
    // room in out, space is made for 3 more and not for 100. When nothing matches, out is left
    // alone.
    const auto count = std::count_if(adjustments.begin(), adjustments.end(), wanted);
    if (count == 0) return;
    out.reserve(out.size() + static_cast<size_t>(count));
  }
  for (auto& r : adjustments)
    if (wanted(r)) take(r);
}

}  // namespace

void RuleAdjustment::append_terms(std::vector<ValueModifier>& out, const RuleAdjustments& adjustments,
                                  Id target) {
  // Copied in place, not moved in.
  collect_terms(out, adjustments, target,
                [&out](const RuleAdjustment& r) { r.stamp(out.emplace_back(r.modifier)); });
}

void RuleAdjustment::take_terms(std::vector<ValueModifier>& out, RuleAdjustments& adjustments, Id target) {
  collect_terms(out, adjustments, target, [&out](RuleAdjustment& r) {
    r.stamp(out.emplace_back(std::move(r.modifier)));
    // Needed after the move, since a moved-from modifier may still hold its old target; has_term
    // would then stay true and the record could be taken again as a hollow term.
    r.modifier.target = Id();  // what is left of the modifier is no term
  });
}

const RuleAdjustment* RuleAdjustment::best_revival(const RuleAdjustments& adjustments) {
  const RuleAdjustment* best = nullptr;
  for (const RuleAdjustment& r : adjustments) {
    if (r.kind != Kind::RESURRECT) continue;
    const Details& d = r.details();
    // Take A (priority 0, consumes its source), B (0, keeps it), C (0, keeps it) and D (1,
    // consumes it). B replaces A, C does not replace B because B already keeps its source, and D
    // wins on priority.
    if (best == nullptr || d.revival_priority > best->details().revival_priority ||
        (d.revival_priority == best->details().revival_priority && best->details().consume_source &&
         !d.consume_source))
      best = &r;
  }
  if (best != nullptr) {
    const Details& d = best->details();
    // hp must be above 0 while mp may be 0; both stop at 1, and NaN fails. Records that lost the
    // choice are not tested.
    WF_CHECK(d.hp_ratio > 0 && d.hp_ratio <= 1 && d.mp_ratio >= 0 && d.mp_ratio <= 1,
             "Revival ratios out of range: hp %g, mp %g", d.hp_ratio, d.mp_ratio);
  }
  return best;
}

// A primary stat with a share rate passes that part of its gain to each other primary stat, and
// what they gain is shared on in turn. The code solves for the point where this settles instead of
// running rounds. pool is the sum of rate times gain over the primary stats; a stat receives pool
// less its own part, so its gain is pool / (1 + rate). The grown stat has amount added to pool
// before that division.
std::vector<std::pair<Id, double>> RuleAdjustment::primary_growth_gains(const RuleAdjustments& adjustments,
                                                                        Id stat, double amount) {
  std::vector<std::pair<Id, double>> gains = {{stat, amount}};
  // The negated test also catches NaN. Zero, losses and stats that are not primary stay on the one
  // stat.
  if (!(amount > 0) || !is_primary(stat)) return gains;
  const std::vector<Id>& primary = AttributeGroup::primary();
  std::vector<double> rates(primary.size(), 0.0);
  auto slot = [&](Id id) {
    return static_cast<size_t>(std::find(primary.begin(), primary.end(), id) - primary.begin());
  };
  // Several shares on one attribute add up: 0.2 and 0.3 act as 0.5. For an attribute outside the
  // primary list slot returns rates.size(), which the bounds test turns away.
  for (const RuleAdjustment& r : adjustments) {
    // A sync overrides the shares, even those already gathered: each other primary stat gains the
    // full amount. Returning at once also keeps a second sync from adding the gains twice.
    if (r.kind == Kind::PRIMARY_GROWTH_SYNC) {
      for (Id other : primary)
        if (other != stat) gains.emplace_back(other, amount);
      return gains;
    }
    // A share that content built by hand may name no primary attribute: it shares nothing.
    if (r.kind == Kind::PRIMARY_GROWTH_SHARE)
      if (const size_t i = slot(r.details().growth_attribute); i < rates.size()) rates[i] += r.efficiency;
  }
  double own_rate = rates[slot(stat)];
  // When the grown stat passes nothing on, no other stat gains, so the other rates have nothing to
  // work on.
  if (own_rate == 0) return gains;
  double remaining = 1;
  for (double rate : rates)
    if (rate != 0) remaining -= rate / (1 + rate);
  // Two rates of 1 give 1 - 0.5 - 0.5 = 0: the stats would hand their full gains back and forth
  // without end, and the division below would have no finite answer.
  WF_CHECK(remaining > 0, "Primary growth shares must converge");
  // Growth of 10 with a rate of 0.5 on the stat and on one other: remaining is 1/3 and pool is 10
  // * (1/3) / (1/3) = 10. The grown stat gets 20 / 1.5 = 13.33, the other sharer 10 / 1.5 = 6.67,
  // and a primary stat without a rate gets 10.
  double pool = amount * (own_rate / (1 + own_rate)) / remaining;
  gains.clear();
  gains.emplace_back(stat, (amount + pool) / (1 + own_rate));
  for (size_t i = 0; i < primary.size(); ++i)
    if (primary[i] != stat) gains.emplace_back(primary[i], pool / (1 + rates[i]));
  return gains;
}

// guard() and budget_guard() store what they are given, so the asker calls this before using a
// guard. hp is refused, as is an efficiency of 0 or NaN.
void RuleAdjustment::check_guard() const {
  WF_CHECK((resource == Id("mp") || resource == Id("gold")) && efficiency > 0,
           "Resource guard needs mp or gold and a positive efficiency: %s", resource.str());
}

const char* RuleAdjustment::phase_name(Phase phase) {
  // phase must be a declared enumerator, since its ordinal indexes the table directly; the same
  // holds for kind_name.
  return PHASE_NAMES[static_cast<size_t>(phase)];
}
const char* RuleAdjustment::kind_name(Kind kind) {
  return KIND_NAMES[static_cast<size_t>(kind)];
}

namespace {

// With both ends given, equal treats lists of different length as unequal instead of reading past
// the shorter. x == y covers one shared step and two nulls; a null against a step is unequal and
// never reaches same_step.
bool same_steps(const ActionSteps& a, const ActionSteps& b) {
  return std::equal(
      a.begin(), a.end(), b.begin(), b.end(),
      [](const ActionStepPtr& x, const ActionStepPtr& y) { return x == y || (x && y && same_step(*x, *y)); });
}

// Each field of Details is compared here. A new field must be added too, or answers that differ
// only in it would count as the same. payment is compared by pointer, so two separate plans with
// equal content differ, while separate step objects are handed to same_step.
bool same_details(const RuleAdjustment::Details& a, const RuleAdjustment::Details& b) {
  return a.pierces_immunity == b.pierces_immunity && a.damage_type == b.damage_type &&
         a.growth_attribute == b.growth_attribute && same_bits(a.spend_ratio, b.spend_ratio) &&
         same_bits(a.guard_threshold, b.guard_threshold) && a.converts_shortfall == b.converts_shortfall &&
         same_bits(a.immunity_cost, b.immunity_cost) && a.payment == b.payment &&
         a.waived_resources == b.waived_resources && same_steps(a.steps, b.steps) &&
         a.clock_unit == b.clock_unit && a.duration == b.duration && a.consume_source == b.consume_source &&
         same_bits(a.hp_ratio, b.hp_ratio) && same_bits(a.mp_ratio, b.mp_ratio) &&
         a.cleanse_on_revive == b.cleanse_on_revive &&
         same_bits(a.resurrection_progress, b.resurrection_progress) &&
         same_bits(a.scale_factor, b.scale_factor) && a.revival_priority == b.revival_priority &&
         a.discard_body == b.discard_body && a.target_resource == b.target_resource &&
         a.action_id == b.action_id && a.actor_id == b.actor_id;
}

}  // namespace

// Compares what details() returns and not whether a block exists, so a block left at its defaults,
// as from pierce_defense without immunity piercing, equals having none.
bool same_answer(const RuleAdjustment& a, const RuleAdjustment& b) {
  return a.kind == b.kind && a.modifier == b.modifier && a.resource == b.resource &&
         a.budget_key == b.budget_key && same_bits(a.chance, b.chance) &&
         same_bits(a.efficiency, b.efficiency) && a.repeats == b.repeats &&
         same_details(a.details(), b.details());
}

}  // namespace wf
