/*
 * Turns a base value and a set of modifier terms into one result. Terms are folded into running
 * sums as they arrive, and settle() then applies those sums in a fixed order, so only flat terms,
 * stacked at once by the profile, and a choice between agreeing overrides can depend on arrival
 * order. The report path and the plain value path share settle(), which keeps their results the
 * same. The profile is held by pointer and must outlive the accumulator.
 */
#include "stats/stat_calculator.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "model/values/calculation_rules.h"
#include "platform/check.h"

namespace wf {

using Operation = ValueModifier::Operation;

namespace {

// Made once: every explained calculation writes them.
const Key SOURCE_UID_KEY("source_uid"), TERM_KEY_KEY("key"), RATIO_KEY("ratio");

}  // namespace

CalculationReport StatCalculator::compute(double base, const std::vector<ValueModifier>& modifiers,
                                          const CalculationProfile& profile, bool details) {
  CalculationAccumulator accumulator(base, profile, details);
  accumulator.reserve(modifiers.size());
  for (const ValueModifier& term : modifiers) accumulator.add(term);
  return accumulator.finish();
}

double StatCalculator::untouched(double base, const CalculationProfile& profile) {
  // Each pool multiplies by 1 + 0, which keeps every value but turns -0 into 0;
  // nothing else applies without terms (the minimum is -inf).
  const double value = Numeric::normalized(base);
  return profile.pools.empty() || value != 0 ? value : 0.0;
}

// running_ starts from base_, which relies on base_ being declared before it in the class.
CalculationAccumulator::CalculationAccumulator(double base, const CalculationProfile& profile, bool details)
    : profile_(&profile), details_(details), base_(Numeric::normalized(base)), running_(base_) {
  // Pools past the eighth need their sums in place before any term arrives: with ten pools,
  // indexes 8 and 9 are read from places 0 and 1 here.
  if (profile.pools.size() > INLINE) more_pool_sums_.assign(profile.pools.size() - INLINE, 0.0);
}

void CalculationAccumulator::push_factor(double amount) {
  if (factor_count_ < INLINE)
    factors_[factor_count_] = amount;
  else
    more_factors_.push_back(amount);
  ++factor_count_;
}

void CalculationAccumulator::keep_term(const ValueModifier& term, double amount) {
  terms_.push_back(term);
  // The report shows the amount actually used, which for a conversion is the evaluated one and not
  // its template's.
  terms_.back().amount = amount;
}

void CalculationAccumulator::add_other(const ValueModifier& term, double amount) {
  switch (term.operation) {
    case Operation::ADD:  // taken inline
      break;
    case Operation::INCREASE: {
      Id pool = profile_->pool_for(term.pool);
      // The position in the profile's pool list is also the index of the sum, so settle() can walk
      // both together.
      size_t index = 0;
      while (index < profile_->pools.size() && profile_->pools[index] != pool) ++index;
      WF_CHECK(index < profile_->pools.size(), "Unregistered pool %s for %s", term.pool.str(),
               profile_->target.str());
      double& sum = pool_sum(index);
      // Increases in one pool add up before they multiply: 0.2 and 0.3 in one pool give 1.5, in
      // two pools 1.2 * 1.3 = 1.56.
      sum = Numeric::sum(sum, amount);
      break;
    }
    case Operation::FACTOR:
      push_factor(amount);
      if (details_) {
        Dict factor;
        factor.reserve(3);
        factor.append(SOURCE_UID_KEY, term.source_uid);
        factor.append(TERM_KEY_KEY, term.key);
        factor.append(RATIO_KEY, amount);
        factor_records_.emplace_back(std::move(factor));
      }
      break;
    case Operation::OVERRIDE:
      if (!has_override_) {
        has_override_ = true;
        // Later overrides are compared with the first, so small differences cannot add up
        // unnoticed from one to the next; the last one taken gives the result.
        first_override_ = amount;
      } else if (!Numeric::approximately_equal(first_override_, amount)) {
        override_conflict_ = true;  // reported once every term is taken, as the order demands
      }
      last_override_ = amount;
      break;
    case Operation::FINAL_ADD:
      final_add_ = Numeric::sum(final_add_, amount);
      break;
    case Operation::MINIMUM:
      // The highest minimum wins; lower_ starts at minus infinity, so without such a term nothing
      // is raised.
      if (amount > lower_) lower_ = amount;
      break;
  }
}

// Leaves the sums untouched, so value() can be asked repeatedly and more terms added in between.
// For example, base 100 with a pool at -1.5 gives 0, a final add of 5 gives 5, a minimum of 10
// gives 10, and an override of 3 gives 3.
double CalculationAccumulator::settle(CalculationReport* report) {
  const bool details = details_ && report != nullptr;
  if (details) report->flat_stacking = flat_stacking_name(profile_->flat_stacking);
  if (report != nullptr) report->after_flat = running_;
  if (details) report->pools.reserve(profile_->pools.size());
  double running = running_;
  for (size_t i = 0; i < profile_->pools.size(); ++i) {
    double increase = pool_sum(i);
    // Cuts of a pool past -100% take the whole value and no more: a negative
    // multiplier would turn a lowered growth into a loss at every level and
    // flip the sign of a negative value.
    double multiplier = std::max(0.0, 1 + increase);
    if (details) {
      // Most pools are not increased: their entry is the profile's shared one.
      const Value* unchanged = std::bit_cast<uint64_t>(increase) == 0 ? profile_->unchanged_pool(i) : nullptr;
      if (unchanged != nullptr)
        report->pools.push_back(*unchanged);
      else
        report->pools.emplace_back(CalculationProfile::pool_entry(profile_->pools[i], increase, multiplier));
    }
    running = Numeric::product(running, multiplier);
  }
  for (size_t i = 0; i < factor_count_; ++i)
    running = Numeric::product(running, factor(i));
  if (final_add_ != 0.0) running = Numeric::sum(running, final_add_);
  if (running < lower_) running = lower_;
  if (report != nullptr) report->before_override = running;
  // An override comes after the minimum and may therefore go below it.
  if (has_override_) {
    WF_CHECK(!override_conflict_, "Conflicting hard attribute constraints: %s", profile_->target.str());
    running = last_override_;
  }
  return running;
}

// Profiles are compared by address, and kept terms and factor records by number only, not by
// content.
bool CalculationAccumulator::same_state(const CalculationAccumulator& other) const {
  auto same = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
  if (profile_ != other.profile_ || details_ != other.details_ || !same(base_, other.base_) ||
      !same(running_, other.running_) || !same(flat_total_, other.flat_total_) ||
      !same(final_add_, other.final_add_) || !same(lower_, other.lower_) || has_override_ != other.has_override_ ||
      override_conflict_ != other.override_conflict_ || !same(first_override_, other.first_override_) ||
      !same(last_override_, other.last_override_) || factor_count_ != other.factor_count_ ||
      terms_.size() != other.terms_.size() || factor_records_.size() != other.factor_records_.size())
    return false;
  for (size_t i = 0; i < profile_->pools.size(); ++i)
    if (!same(pool_sum(i), other.pool_sum(i))) return false;
  for (size_t i = 0; i < factor_count_; ++i)
    if (!same(factor(i), other.factor(i))) return false;
  return true;
}

CalculationReport CalculationAccumulator::finish() {
  CalculationReport report;
  report.base = base_;
  report.flat_total = flat_total_;
  // The records and terms are moved out, so finish() is meant to be the accumulator's last use.
  report.factors = std::move(factor_records_);
  report.terms = std::move(terms_);
  report.result = settle(&report);
  return report;
}

}  // namespace wf
