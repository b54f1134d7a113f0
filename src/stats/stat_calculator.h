// The one calculation order of every stat, cost, recovery and damage amount:
// base, flat terms by the target's stacking rule, pools, factors, final adds,
// minimum, override. Pure: it changes none of its inputs.
#pragma once

#include <array>
#include <vector>

#include "model/records/value_modifier.h"
#include "model/values/calculation_rules.h"
#include "model/values/numeric.h"
#include "stats/calculation_report.h"

namespace wf {

class StatCalculator {
 public:
  static CalculationReport compute(double base, const std::vector<ValueModifier>& modifiers,
                                   const CalculationProfile& profile, bool details = true);
  // compute(base, {}, profile, false).result without the machinery: what a
  // target with no terms comes to. Most targets of a sheet have none.
  static double untouched(double base, const CalculationProfile& profile);
};

// The same calculation fed one term at a time, so that a caller can walk its own
// term index without building a list. Without details it allocates nothing for
// the usual handful of pools and factors.
class CalculationAccumulator {
 public:
  CalculationAccumulator(double base, const CalculationProfile& profile, bool details);

  // Room for up to this many terms, so that a report copies them in once
  // (a single term takes one allocation anyway).
  void reserve(size_t terms) {
    if (details_ && terms > 1) terms_.reserve(terms);
  }
  void add(const ValueModifier& term) { add(term, term.amount); }
  // The term with another amount (a conversion's evaluated template). Inline
  // for the flat terms that most calculations are made of.
  void add(const ValueModifier& term, double amount) {
    if (details_) keep_term(term, amount);
    if (term.operation == ValueModifier::Operation::ADD) {
      flat_total_ = Numeric::sum(flat_total_, amount);
      running_ = profile_->stack(running_, amount);
    } else {
      add_other(term, amount);
    }
  }
  CalculationReport finish();
  // finish().result without building the report.
  double value() { return settle(nullptr); }
  // Whether both have taken the same terms to the same sums, compared by
  // their bits: a calculation resumed from a kept state against a full one.
  bool same_state(const CalculationAccumulator& other) const;

 private:
  static constexpr size_t INLINE = 8;

  void keep_term(const ValueModifier& term, double amount);
  // Every operation but ADD.
  void add_other(const ValueModifier& term, double amount);
  void push_factor(double amount);
  // The steps after the terms, filling the report's figures when there is one.
  double settle(CalculationReport* report);
  double& pool_sum(size_t index) {
    return index < INLINE ? pool_sums_[index] : more_pool_sums_[index - INLINE];
  }
  double pool_sum(size_t index) const {
    return index < INLINE ? pool_sums_[index] : more_pool_sums_[index - INLINE];
  }
  double factor(size_t index) const { return index < INLINE ? factors_[index] : more_factors_[index - INLINE]; }

  const CalculationProfile* profile_;  // a pointer, so that a kept state can be assigned
  bool details_;
  double base_;
  double running_;
  double flat_total_ = 0;
  double final_add_ = 0;
  double lower_ = -Numeric::INF;
  bool has_override_ = false;
  bool override_conflict_ = false;
  double first_override_ = 0;
  double last_override_ = 0;
  std::array<double, INLINE> pool_sums_{};
  std::vector<double> more_pool_sums_;
  std::array<double, INLINE> factors_{};
  size_t factor_count_ = 0;
  std::vector<double> more_factors_;
  // Details only; a plain value builds no report at all.
  std::vector<ValueModifier> terms_;
  Array factor_records_;
};

}  // namespace wf
