// What the travel talents share about their journey cycles: the progress key
// of a cycle's rest, and effects repeated once for each cycle completed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "content/kit/progress_records.h"
#include "content/kit/vocabulary.h"
#include "model/records/rule_effect.h"

namespace wf::content::talents_travel {

inline constexpr Name STEPS = "steps";  // the cycle's rest toward its interval
inline constexpr double EVERY_STEP = 1;

// Cycles repeated one effect each; a cycle rate beyond reason still answers
// with a bounded list.
inline int64_t repetitions(int64_t count) {
  return std::clamp<int64_t>(count, 0, Threshold::MAX_PER_FACT);
}

// The effect made afresh for each cycle, so that each passes its own
// adjustments. What it is made of reads the same context each time: callers
// read it once, before.
template <typename Make>
EffectList per_cycle(int64_t count, Make make) {
  const int64_t cycles = repetitions(count);
  EffectList effects;
  effects.reserve(static_cast<size_t>(cycles));
  for (int64_t cycle = 0; cycle < cycles; ++cycle) effects.push_back(make());
  return effects;
}

}  // namespace wf::content::talents_travel
