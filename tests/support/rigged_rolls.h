// Generators whose next draws are known: rolls won or lost at the chances
// given, in order, as RuleContext::roll reads a draw (won below the chance),
// or one draw in a range.
//
//   engine.rng = rigged_rolls({{0.10, true}, {0.5, false}});
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/rng.h"

namespace wf::fixtures {

inline Rng rigged_rolls(const std::vector<std::pair<double, bool>>& rolls) {
  for (int64_t seed = 1; seed < 1'000'000; ++seed) {
    Rng probe(seed);
    bool fits = true;
    for (const auto& [chance, won] : rolls) fits = fits && (probe.random_real() < chance) == won;
    if (fits) return Rng(seed);
  }
  ADD_FAILURE() << "no seed gives those draws";
  return Rng();
}

// A generator whose next real falls in [low, high).
inline Rng rigged_draw(double low, double high) {
  for (int64_t seed = 1; seed < 10'000'000; ++seed) {
    Rng probe(seed);
    const double draw = probe.random_real();
    if (draw >= low && draw < high) return Rng(seed);
  }
  ADD_FAILURE() << "no seed gives that draw";
  return Rng();
}

}  // namespace wf::fixtures
