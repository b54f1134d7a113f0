// The enemy that a battle against a given enemy definition would face, built
// on a copy of the run so that the interface, action previews and planners can
// read its stats; the run itself is never touched. What only a real battle
// start does (the encounter's rules, preparation hooks, a rival's adoption) is
// left out.
#pragma once

#include "engine/game_state.h"
#include "model/values/stat_map.h"
#include "platform/id.h"

namespace wf {

class ContentRegistry;
class GameEngine;

class EnemyPreview {
 public:
  // A copy of the run in an active battle with the enemy assembled at full
  // hit points and mana. An enemy that copies an actor reads that actor's
  // persisted stats: the copy holds no assembled sheets but the enemy's.
  static GameState project(const GameState& source, const ContentRegistry& registry, Id enemy_id);
  static StatMap stats(const GameEngine& engine, Id enemy_id);
};

}  // namespace wf
