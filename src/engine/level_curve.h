// The base experience that the next level needs, before the player's
// "experience_requirement" stat adjusts it: 100 + 50 g + 10 g^2 with
// g = level - 1, so level 1 needs 100, level 2 160, level 10 1360.
#pragma once

#include <cstdint>

namespace wf {

struct LevelCurve {
  static double next_level_requirement(int64_t level) {
    const double g = static_cast<double>(level - 1);
    return 100.0 + 50.0 * g + 10.0 * g * g;
  }
};

}  // namespace wf
