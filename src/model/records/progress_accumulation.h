// Counts how often an accumulated amount crosses a threshold and keeps the
// remainder in the instance's progress. The progress effect is always made, also
// when nothing was crossed, so the new total is stored. NaN counts as +infinity.
#pragma once

#include <cstdint>
#include <string>

#include "model/records/rule_effect.h"
#include "platform/id.h"

namespace wf {

class ProgressAccumulation {
 public:
  static constexpr int64_t MAX_COUNT = INT64_MAX;

  // A negative amount or a threshold of 0 or below is a programming error.
  ProgressAccumulation(const std::string& source_uid, Id key, double previous, double amount,
                       double threshold);

  // crossings as an integer, saturating at MAX_COUNT.
  int64_t count() const;

  double crossings = 0;  // whole thresholds in the new total; may be infinite
  double remainder = 0;  // what stays in progress
  EffectList effects;    // one progress effect writing remainder under the key
};

}  // namespace wf
