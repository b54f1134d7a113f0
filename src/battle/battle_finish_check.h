// The test that every step of a battle turn asks before it goes on: is the
// battle decided? A dead enemy with a next form hands over to that form, but
// only when the settle chain asks (the stack is empty then). A decided battle
// is marked ENDED with its outcome here; its closing hand-outs belong to the
// battle's end.
#pragma once

#include "model/values/battle_outcome.h"

namespace wf {

class GameEngine;

class BattleFinishCheck {
 public:
  // True when the battle flow must stop: the battle is over, is being ended,
  // or waits for the enemy's next form.
  static bool finish_if_needed(GameEngine& engine, bool allow_phase_change = false);
  // Both dead is a defeat; a departing player whose enemy died meanwhile wins.
  static BattleOutcome decide_outcome(const GameEngine& engine);
};

}  // namespace wf
