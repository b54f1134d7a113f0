// The wheel's weighted draw: one 32-bit draw of the run's generator lands on a
// segment of the circle. Its mapping is ours and fixed, pinned by golden tests,
// because replays and checkpoints depend on every draw landing the same way.
#pragma once

#include <vector>

#include "platform/id.h"
#include "platform/rng.h"
#include "platform/value.h"

namespace wf {

class WheelDraw {
 public:
  // {"id", "point", "fraction"}: the landed id (empty when every weight is 0),
  // the point strictly inside (0, 1) and the position inside the segment.
  static Dict draw_segment(const std::vector<Id>& ids, const std::vector<double>& weights, Rng& rng);
  static Id pick(const std::vector<Id>& ids, const std::vector<double>& weights, Rng& rng);
  // Unchanged when the sum is finite; otherwise each weight as its ratio to the largest.
  static std::vector<double> finite_weights(std::vector<double> weights);
  // Whether an overlay of the actor covers the point, wrapping past 1 to 0.
  static bool covered(const std::vector<Dict>& overlays, Id actor, double point);
};

}  // namespace wf
