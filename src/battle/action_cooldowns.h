// The cooldown tables of a battle: remaining ticks by action id for each side,
// and a revision count per action that rises with every start, so a cooldown
// started during a landing or act is not ticked at its end.
#pragma once

#include <cstdint>

#include "model/records/rule_effect.h"
#include "model/values/count_map.h"
#include "platform/id.h"

namespace wf {

class GameEngine;
struct EngineRules;

class ActionCooldowns {
 public:
  // The player's tables for "player", the enemy's for any other id.
  static CountMap& cooldowns_for(GameEngine& engine, Id actor_id);
  static CountMap& revisions_for(GameEngine& engine, Id actor_id);
  static void start_cooldown(GameEngine& engine, Id id, int64_t spins, Id actor_id = Id("player"));
  // Publishes "cooldown_ended" when a running cooldown reaches 0.
  static void change_cooldown(GameEngine& engine, Id id, int64_t delta, const EffectRef& cause, Id actor_id,
                              Id reason = Id("adjustment"));
  // Lowers by 1 each cooldown that was running in `before` and was not started
  // anew since (its revision unchanged), counted in rounds when per_round.
  static void tick_cooldowns(GameEngine& engine, Id actor_id, const CountMap& cooldowns_before,
                             const CountMap& revisions_before, const EffectRef& cause,
                             bool per_round = false);
  static void reduce_cooldown(GameEngine& engine, Id id, int64_t spins);
};

// Registers REDUCE_COOLDOWN and START_ACTION_COOLDOWN.
void register_cooldown_rules(EngineRules& rules);

}  // namespace wf
