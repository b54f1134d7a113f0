// The end of a battle: the one test that every step of a turn asks before it
// goes on, and the hand-outs once a battle is decided. Debts settle before the
// outcome is fixed, a dead enemy may still perform its announced action, then
// the battle's statuses end, lent items go back, the victory rewards wait as
// packed grants and the end is announced. A battle ends exactly once.
#pragma once

#include "model/values/battle_outcome.h"
#include "platform/value.h"

namespace wf {

struct EngineRules;
class GameEngine;

class BattleEnd {
 public:
  // True when the battle flow must stop. Only the settle chain passes
  // allow_phase_change, so an enemy's next form waits for an empty stack.
  static bool finish_if_needed(GameEngine& engine, bool allow_phase_change = false);
  // Both dead is a defeat; a departing player whose enemy died meanwhile wins.
  static BattleOutcome decide_outcome(const GameEngine& engine);
  // Pushed by the finish: what the end hands out, and BATTLE_ENDED.
  static void close_battle(GameEngine& engine, const Dict& defeated_attributes);
  // The encounter's victory rewards, packed into the battle's pending rewards.
  static void victory_rewards(GameEngine& engine);
  // OUTSIDE_ENTERED, while the player lives.
  static void enter_outside(GameEngine& engine);

 private:
  // finish_if_needed once an actor is dead, subdued or departing.
  static bool finish(GameEngine& engine, bool allow_phase_change, bool player_alive, bool enemy_alive);
};

// Registers ENEMY_DEPARTURE, ACTOR_DEPARTURE and the FINISH_BATTLE settle step.
void register_battle_end_rules(EngineRules& rules);

}  // namespace wf
