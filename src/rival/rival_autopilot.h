// The rival's automatic player: asked whenever the rival's engine is idle, it
// answers the one command to execute next, or {} to end the leg. It finishes
// whatever is open (a draw, rewards, a battle, an event) even at its target,
// but never starts a step beyond it. It holds no state and draws nothing from
// the run's generator, so its answer depends on the rival's state only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/value.h"

namespace wf {

class GameEngine;

class RivalAutopilot {
 public:
  // A region's steps advanced, in lengths of its road, past which the boss
  // comes before another step whenever it may be challenged.
  static constexpr int64_t ROAD_LENGTHS = 3;
  // Wheel answers tried ahead of one, to see whether they come back to the wheel worn.
  static constexpr int64_t WHEEL_LOOKAHEAD = 4;
  // The parts of one answer, in the order they are asked.
  enum class Part { VIEW, DRAW, INVENTORY, BATTLE, EVENT, JOURNEY, COUNT };
  // Where one answer's time went, for a caller that measures: the steady
  // clock's nanoseconds per part, and the part that answered (the last asked).
  struct Trace {
    std::array<int64_t, static_cast<size_t>(Part::COUNT)> nsec{};
    Part answered = Part::VIEW;
  };

  // The trace, when given, is filled in; it changes no answer.
  static Value next_command(GameEngine& engine, int64_t target, Trace* trace = nullptr);
};

}  // namespace wf
