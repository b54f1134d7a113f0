// The automatic player at a player's run: the rival's autopilot, asked with no
// step target (a player's journey goes on to its ending), after the answers
// for what only a player's run meets, which the rival's never does. All of
// those answers live here, in one place.
#pragma once

#include "platform/value.h"

namespace wf {

class GameEngine;

class PlayerAutopilot {
 public:
  // The one command to execute next, or {} when there is none (the run ended,
  // or it stands where neither answers).
  static Value next_command(GameEngine& engine);
  // The answer for a state only a player's run meets, or {}.
  static Value player_only_answer(GameEngine& engine);
};

}  // namespace wf
