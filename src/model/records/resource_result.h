// The outcome of one resource change: the amount asked for, the amount after
// the rules, what the balance really gained or lost, the overflow and the
// critical rolls. The resource rules fill it; an execution keeps the results of
// its keyed steps.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class ResourceResult {
 public:
  // {"requested", "resolved", "actual", "overflow", "critical", "critical_count",
  // "critical_probabilities"}: the data of the resource facts, with room for
  // as many more keys as the caller adds.
  Dict to_record(size_t spare = 2) const;

  Dict redirected;  // actor id -> share of a recovery taken by that actor
  double requested = 0.0;
  double resolved = 0.0;
  double actual = 0.0;
  double overflow = 0.0;
  bool critical = false;
  std::vector<double> critical_probabilities;
  bool estimated = false;
  double balance_after = 0.0;
};

}  // namespace wf
