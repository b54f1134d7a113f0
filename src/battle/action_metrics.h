// What stats make of an action: its capacity on the wheel, its weight in the
// draw and its cooldown, each evaluated on the action's base under the action
// query; and the clamp of an enemy's action count.
#pragma once

#include <cstdint>
#include <memory>

#include "model/records/query.h"
#include "platform/id.h"

namespace wf {

class ActionDefinition;
class ActionExecution;
class BuildSnapshot;
class GameEngine;
class StatSheet;

class ActionMetrics {
 public:
  static constexpr int64_t MAX_ACTIONS = 128;
  static constexpr double MAX_WEIGHT = 999.0;

  // The query of every stat evaluation of an action.
  static Query query(const ActionDefinition& action, Id actor_id);
  static Query query(const ActionDefinition& action);  // for the player
  // 0 for a body action of the player, else stat_capacity with the player's stats.
  static int64_t capacity(const GameEngine& engine, const ActionDefinition& action);
  // The unbodied action weighs its own weight; others stat_weight with the player's stats.
  static double weight(const GameEngine& engine, const ActionDefinition& action);
  // The same with the player's build (null when none) and sheet in hand.
  static double weight(const BuildSnapshot* build, const StatSheet& player, const ActionDefinition& action);
  // With an execution frame its COOLDOWN proposals add terms; never below the floor stat.
  static int64_t cooldown(GameEngine& engine, Id actor_id, const ActionDefinition& action,
                          const std::shared_ptr<ActionExecution>& execution = nullptr);
  // Within [1, MAX_ACTIONS], rounded down; NaN counts as the most.
  static int64_t action_count(double value);
  // At least 1: action_capacity on the base capacity, rounded up, under the player's query.
  static int64_t stat_capacity(const StatSheet& stats, const ActionDefinition& action);
  // action_weight on the action's weight under the actor's query, clamped.
  static double stat_weight(const StatSheet& stats, const ActionDefinition& action,
                            Id actor_id = Id("player"));
  // 0 for 0 or less; otherwise within [1, MAX_WEIGHT], NaN taken as infinity.
  static double clamp_weight(double value);
};

}  // namespace wf
