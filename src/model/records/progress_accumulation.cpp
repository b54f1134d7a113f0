/*
 * Adds an amount to earlier progress and splits the total into whole thresholds and a rest. With
 * previous 3, amount 9 and threshold 5 the total is 12, giving 2 crossings and remainder 2.
 */
#include "model/records/progress_accumulation.h"

#include <algorithm>
#include <cmath>

#include "model/values/numeric.h"
#include "platform/check.h"

namespace wf {

ProgressAccumulation::ProgressAccumulation(const std::string& source_uid, Id key, double previous,
                                           double amount, double threshold) {
  amount = Numeric::normalized(amount);
  threshold = Numeric::normalized(threshold);
  WF_CHECK(amount >= 0, "Accumulated amount cannot be negative: %g", amount);
  WF_CHECK(threshold > 0, "Accumulation threshold must be positive: %g", threshold);
  // A negative previous value can pull the sum below zero; the total then starts from 0.
  double total = std::max(0.0, Numeric::normalized(previous + amount));
  crossings = std::floor(Numeric::ratio(total, threshold));
  if (std::isinf(threshold) && std::isfinite(total)) {
    remainder = total;
  } else if (std::isinf(total)) {
    // fmod of an infinite total would be NaN, which must not be stored as progress.
    remainder = 0;
  } else {
    remainder = std::fmod(total, threshold);
  }
  effects.push_back(RuleEffect::progress(source_uid, key, remainder));
}

int64_t ProgressAccumulation::count() const {
  // The literal is 2^63, the first double beyond int64_t; converting it or anything larger would
  // be undefined.
  if (crossings >= 9223372036854775808.0) return MAX_COUNT;
  return static_cast<int64_t>(crossings);
}

}  // namespace wf
