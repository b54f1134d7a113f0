// What stats make of an action: its capacity on the wheel and its weight in
// the draw, each evaluated on the action's base under the action query.
#pragma once

#include <cstdint>

#include "model/query.h"
#include "platform/id.h"

namespace wf {

class ActionDefinition;
class StatSheet;

class ActionMetrics {
 public:
  static constexpr int64_t MAX_ACTIONS = 128;
  static constexpr double MAX_WEIGHT = 999.0;

  // The query of every stat evaluation of an action.
  static Query query(const ActionDefinition& action, Id actor_id = Id("player"));
  // At least 1: action_capacity on the base capacity, rounded up, under the player's query.
  static int64_t stat_capacity(const StatSheet& stats, const ActionDefinition& action);
  // action_weight on the action's weight under the actor's query, clamped.
  static double stat_weight(const StatSheet& stats, const ActionDefinition& action,
                            Id actor_id = Id("player"));
  // 0 for 0 or less; otherwise within [1, MAX_WEIGHT], NaN taken as infinity.
  static double clamp_weight(double value);
};

}  // namespace wf
