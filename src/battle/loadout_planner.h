// Checks of the player's loadout: the capacity plan of the current wheel, and
// of a proposed one with the lock, learning, duplicate and weight rules, its
// stats assembled on a projection that borrows the run's instances and never touches the run.
#pragma once

#include <string>
#include <vector>

#include "battle/loadout_check.h"
#include "platform/id.h"

namespace wf {

class ActionDefinition;
class ContentRegistry;
class GameEngine;
class StatSheet;

class LoadoutPlanner {
 public:
  // The capacity plan of the run's loadout with the player's current stats.
  static LoadoutCheck current(const GameEngine& engine);
  static LoadoutCheck preview(const GameEngine& engine, const std::vector<Id>& ids);
  // preview(engine, ids).errors alone: the proposal's stats are projected
  // only when a battle waiting for a spin could assemble them otherwise than
  // the sheet stands (the run's wheel out of battle seldom can).
  static std::vector<std::string> errors(const GameEngine& engine, const std::vector<Id>& ids);
  // Soul form, body actions, locked fixed actions and, in battle, the phase and cooldowns.
  static std::vector<std::string> lock_errors(const GameEngine& engine, const std::vector<Id>& ids);
  static bool is_weightless(const ActionDefinition& action, double weight);
  // The stats of the sheet a capacity plan reads: while their reads hold, with
  // the ids, the body actions and the registry, the plan comes out the same.
  static const std::vector<Id>& plan_stats();
  // The check's stats stay unset: the caller keeps them when they outlive the sheet.
  static LoadoutCheck capacity_plan(const StatSheet& stats, const std::vector<Id>& ids,
                                    const ContentRegistry& registry, const std::vector<Id>& body_actions);
};

}  // namespace wf
