// The run's generator seeded so that its next draws fall below their chances,
// or not, in the order given: a test then knows what each roll will give.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/game_engine.h"
#include "platform/rng.h"

namespace wf::fixtures {

inline ::testing::AssertionResult seed_next_rolls(GameEngine& engine,
                                                  const std::vector<std::pair<double, bool>>& rolls) {
  for (int64_t seed = 1; seed < 1'000'000; ++seed) {
    Rng probe(seed);
    bool fits = true;
    for (const auto& [chance, success] : rolls) fits = fits && (probe.random_real() < chance) == success;
    if (fits) {
      engine.rng = Rng(seed);
      return ::testing::AssertionSuccess();
    }
  }
  return ::testing::AssertionFailure() << "no seed gives those draws";
}

}  // namespace wf::fixtures
