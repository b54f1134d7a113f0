// Terms handed to one calculation without copying them out of the caller's
// lists: up to two runs, each a whole list or only its terms aimed at one
// target, read in list order. A run may also be the terms of a list of rule
// adjustments as they are, without their source: only plain values take such
// a run, since they never read a term's source. It points into the lists, so
// it lives no longer than the call it is passed to.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <vector>

#include "model/records/rule_adjustment.h"
#include "model/records/value_modifier.h"
#include "platform/id.h"

namespace wf {

class TermRange {
 public:
  TermRange() = default;
  // Every term of the list; implicit, so that lists pass as they are.
  // NOLINTNEXTLINE(google-explicit-constructor)
  TermRange(const std::vector<ValueModifier>& terms) : TermRange(terms, Id()) {}
  // NOLINTNEXTLINE(google-explicit-constructor)
  TermRange(std::initializer_list<ValueModifier> terms)
      : TermRange(std::span<const ValueModifier>(terms.begin(), terms.size()), Id()) {}
  // The terms of the list aimed at target; every term when target is empty.
  TermRange(std::span<const ValueModifier> terms, Id target) { then_run(terms, target); }

  // The terms of the MODIFIER records aimed at target, not stamped with their
  // source: for plain values only.
  static TermRange proposed(const RuleAdjustments& adjustments, Id target) {
    TermRange range;
    if (!adjustments.empty()) range.runs_[range.count_++] = {{}, adjustments, target};
    return range;
  }

  // These terms, then those of more aimed at target.
  TermRange then(std::span<const ValueModifier> more, Id target) const {
    TermRange joined = *this;
    joined.then_run(more, target);
    return joined;
  }

  template <class Visit>
  void for_each(Visit&& visit) const {
    for (size_t i = 0; i < count_; ++i) {
      const Run& run = runs_[i];
      for (const ValueModifier& term : run.terms)
        if (run.takes(term)) visit(term);
      for (const RuleAdjustment& adjustment : run.adjustments)
        if (run.takes(adjustment)) visit(adjustment.modifier);
    }
  }
  size_t size() const {
    size_t count = 0;
    for_each([&count](const ValueModifier&) { ++count; });
    return count;
  }
  bool empty() const {
    for (size_t i = 0; i < count_; ++i) {
      const Run& run = runs_[i];
      for (const ValueModifier& term : run.terms)
        if (run.takes(term)) return false;
      for (const RuleAdjustment& adjustment : run.adjustments)
        if (run.takes(adjustment)) return false;
    }
    return true;
  }
  // The number of terms of the runs before they are filtered: at least size().
  size_t bound() const {
    size_t count = 0;
    for (size_t i = 0; i < count_; ++i) count += runs_[i].terms.size() + runs_[i].adjustments.size();
    return count;
  }
  // Whether every run takes only terms aimed at target, so that each term it
  // gives is, without looking.
  bool aimed_at(Id target) const {
    for (size_t i = 0; i < count_; ++i)
      if (runs_[i].target != target) return false;
    return true;
  }
  // Whether some terms come without their source (a run made by proposed).
  bool unstamped() const {
    for (size_t i = 0; i < count_; ++i)
      if (!runs_[i].adjustments.empty()) return true;
    return false;
  }

 private:
  struct Run {
    std::span<const ValueModifier> terms;
    std::span<const RuleAdjustment> adjustments;  // their MODIFIER records' terms
    Id target;                                    // empty: every term
    bool takes(const ValueModifier& term) const { return target.empty() || term.target == target; }
    bool takes(const RuleAdjustment& adjustment) const {
      return adjustment.has_term() && takes(adjustment.modifier);
    }
  };
  // Only runs with terms are kept: most reads have none, and then every walk stops at once.
  void then_run(std::span<const ValueModifier> terms, Id target) {
    if (!terms.empty()) runs_[count_++] = {terms, {}, target};
  }

  std::array<Run, 2> runs_{};
  size_t count_ = 0;
};

}  // namespace wf
