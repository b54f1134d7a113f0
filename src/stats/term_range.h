// Terms handed to one calculation without copying them out of the caller's
// lists: up to two runs, each a whole list or only its terms aimed at one
// target, read in list order. It points into the lists, so it lives no longer
// than the call it is passed to.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <vector>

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

  // These terms, then those of more aimed at target.
  TermRange then(std::span<const ValueModifier> more, Id target) const {
    TermRange joined = *this;
    joined.then_run(more, target);
    return joined;
  }

  template <class Visit>
  void for_each(Visit&& visit) const {
    for (size_t i = 0; i < count_; ++i)
      for (const ValueModifier& term : runs_[i].terms)
        if (runs_[i].takes(term)) visit(term);
  }
  size_t size() const {
    size_t count = 0;
    for_each([&count](const ValueModifier&) { ++count; });
    return count;
  }
  bool empty() const {
    for (size_t i = 0; i < count_; ++i)
      for (const ValueModifier& term : runs_[i].terms)
        if (runs_[i].takes(term)) return false;
    return true;
  }

 private:
  struct Run {
    std::span<const ValueModifier> terms;
    Id target;  // empty: every term
    bool takes(const ValueModifier& term) const { return target.empty() || term.target == target; }
  };
  // Only runs with terms are kept: most reads have none, and then every walk stops at once.
  void then_run(std::span<const ValueModifier> terms, Id target) {
    if (!terms.empty()) runs_[count_++] = {terms, target};
  }

  std::array<Run, 2> runs_{};
  size_t count_ = 0;
};

}  // namespace wf
