// The battle flow's operations on the battle record. So far only what the life
// rules need of it: whether the battle is a boss battle, and an actor's
// departure, which the next finish check turns into the battle's end.
#pragma once

#include "platform/id.h"

namespace wf {

class EnemyDefinition;
class GameEngine;

class BattleController {
 public:
  // The enemy actor's current definition, or the one its encounter id names;
  // null without an enemy definition.
  static const EnemyDefinition* encounter_definition(const GameEngine& engine);
  // A stage boss, or an encounter of rank BOSS.
  static bool is_boss_battle(const GameEngine& engine);
  // Only in an active battle and for "player" or "enemy". A player departure
  // that the encounter does not allow is silently refused.
  static void depart(GameEngine& engine, Id actor_id, bool advance_stage = false, double reward_share = 0.0);
};

}  // namespace wf
