// How an action execution was asked for: by a command, the wheel, a trigger or a
// repeat, and whether it skips its cooldown or waives its resource costs. Facts
// and queries store the origin as its ordinal.
#pragma once

#include <cstdint>

namespace wf {

struct ActionInvocation {
  // Stored as ordinals: never reorder.
  enum class Origin : uint8_t { DIRECT, WHEEL, TRIGGERED, REPEAT };
  static constexpr int ORIGIN_COUNT = 4;

  Origin origin = Origin::DIRECT;
  bool free = false;
  bool skips_cooldown = false;

  static ActionInvocation triggered(bool free_of_cost = false) {
    return {.origin = Origin::TRIGGERED, .free = free_of_cost, .skips_cooldown = true};
  }
  static ActionInvocation wheel() { return {.origin = Origin::WHEEL}; }
};

}  // namespace wf
