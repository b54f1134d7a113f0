// The rank arrays by which the rival's planners choose: a list of numbers
// (booleans as 1 and 0, INF allowed) compared element by element. A scan that
// replaces its best only with a candidate that outranks it keeps the first of
// equals, so equal ranks never reorder a choice.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace wf {

using RankArray = std::vector<double>;

// first outranks second: second is empty, or at the first index where the
// two differ, up to the shorter length, first's element is greater.
inline bool outranks(const RankArray& first, const RankArray& second) {
  if (second.empty()) return true;
  const size_t length = std::min(first.size(), second.size());
  for (size_t i = 0; i < length; ++i)
    if (first[i] != second[i]) return first[i] > second[i];
  return false;
}

}  // namespace wf
