// Applying statuses to actors and what follows from their lists: stacking onto
// a matching instance or adding a new one, removing, cleansing, transferring
// and copying them, suppressing a build, and dropping the statuses whose
// shield is used up or whose binding source is gone. Every change of a status
// list is followed by a rebuild, so stats and rule sources follow at once.
#pragma once

#include <string>

#include "model/game_clock.h"
#include "model/rule_effect.h"

namespace wf {

class BattleState;
class EffectInstance;
class EngineRules;
class GameEngine;

class StatusRules {
 public:
  // APPLY_STATUS.
  static void apply(GameEngine& engine, const EffectRef& request);
  // SUPPRESS_BUILD: applies the requested status over a talent and an action of the target.
  static void suppress_build(GameEngine& engine, const EffectRef& request);
  // REMOVE_STATUS; nothing when no status has the uid.
  static void remove(GameEngine& engine, const std::string& uid);
  // CLEANSE: count -1 removes every match without drawing.
  static void cleanse(GameEngine& engine, const EffectRef& request);
  // TRANSFER_STATUSES.
  static void transfer(GameEngine& engine, const EffectRef& request);
  // COPY_STATUS.
  static void copy_status(GameEngine& engine, const EffectRef& request);
  // Drops used-up and unbound statuses until a pass drops none; true when any went.
  static bool sync(GameEngine& engine);

  // "status_applied" of the status, with the cause.
  static void announce(GameEngine& engine, const EffectInstance& status, const EffectRef& cause);
  // Whether the turn of a status's unit is in progress now, so that it counts
  // as one of its ticks: only for ENEMY_ACTION definitions.
  static bool current_tick_counts(const BattleState& battle, GameClock::Unit clock,
                                  GameClock::Unit definition_clock);
};

void register_status_rules(EngineRules& rules);

}  // namespace wf
