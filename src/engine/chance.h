// The one yes-or-no draw of the rules: exactly one random real in [0, 1) is
// drawn whatever the chance, so the number of draws never depends on it.
#pragma once

#include <algorithm>

#include "model/values/numeric.h"
#include "platform/rng.h"

namespace wf {

struct Chance {
  // Succeeds when the draw is below the chance clamped to [0, 1]; NaN counts as +inf.
  static bool roll(Rng& generator, double chance) {
    double bound = std::clamp(Numeric::normalized(chance), 0.0, 1.0);
    return generator.random_real() < bound;
  }
};

}  // namespace wf
