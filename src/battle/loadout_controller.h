// The commands that change the player's equipment and wheel ("equip",
// "loadout"), the starting loadout, and in battle the removal of actions that
// came to weigh nothing. Refusals are answered, never raised.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/err.h"
#include "platform/id.h"

namespace wf {

class GameEngine;
struct EngineRules;

class LoadoutController {
 public:
  static Err set_equipped(GameEngine& engine, const std::string& uid, bool equipped);
  // Empty on success; otherwise the texts to show.
  static std::vector<std::string> set_loadout(GameEngine& engine, const std::vector<Id>& ids);
  // Checks and, without an error, assigns: the starting loadout of a run.
  static std::vector<std::string> apply_loadout(GameEngine& engine, const std::vector<Id>& ids);
  // The first settle step: true when it took actions off the wheel.
  static bool drop_weightless_actions(GameEngine& engine);
  // Nothing when the loadout is already ids; otherwise assigns and rebuilds.
  static void assign_loadout(GameEngine& engine, const std::vector<Id>& ids);
  // The player's owned talents that occupy a talent slot.
  static int64_t talent_count(const GameEngine& engine);
};

void register_loadout_rules(EngineRules& rules);

}  // namespace wf
