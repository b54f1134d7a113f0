// The rival's automatic player: asked whenever the rival's engine is idle, it
// answers the one command to execute next, or {} to end the leg. It finishes
// whatever is open (a draw, rewards, a battle, an event) even at its target,
// but never starts a step beyond it. It holds no state and draws nothing from
// the run's generator, so its answer depends on the rival's state only.
#pragma once

#include <cstdint>

#include "platform/value.h"

namespace wf {

class GameEngine;

class RivalAutopilot {
 public:
  static Value next_command(GameEngine& engine, int64_t target);
};

}  // namespace wf
