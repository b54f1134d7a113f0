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
  // Every term of the list.
  TermRange(const std::vector<ValueModifier>& terms)
      : TermRange(terms, Id()) {}                        // NOLINT: lists pass as they are
  TermRange(std::initializer_list<ValueModifier> terms)  // NOLINT
      : TermRange(std::span<const ValueModifier>(terms.begin(), terms.size()), Id()) {}
  // The terms of the list aimed at target; every term when target is empty.
  TermRange(std::span<const ValueModifier> terms, Id target) : runs_{{{terms, target}, {}}} {}

  // These terms, then those of more aimed at target.
  TermRange then(std::span<const ValueModifier> more, Id target) const {
    TermRange joined = *this;
    joined.runs_[1] = {more, target};
    return joined;
  }

  template <class Visit>
  void for_each(Visit&& visit) const {
    for (const Run& run : runs_)
      for (const ValueModifier& term : run.terms)
        if (run.takes(term)) visit(term);
  }
  size_t size() const {
    size_t count = 0;
    for (const Run& run : runs_)
      for (const ValueModifier& term : run.terms) count += run.takes(term) ? 1 : 0;
    return count;
  }
  bool empty() const {
    for (const Run& run : runs_)
      for (const ValueModifier& term : run.terms)
        if (run.takes(term)) return false;
    return true;
  }

 private:
  struct Run {
    std::span<const ValueModifier> terms;
    Id target;  // empty: every term
    bool takes(const ValueModifier& term) const { return target.empty() || term.target == target; }
  };
  std::array<Run, 2> runs_{};
};

}  // namespace wf
