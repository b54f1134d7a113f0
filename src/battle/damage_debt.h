// Damage that a deferral postponed: debts in the run state ("scheduled_damage"),
// each due at a count of one clock unit. A unit's tick commits its due debts
// first; a battle's end commits every debt, whatever its unit. A due debt meets
// only the target's incoming limit and the lethal re-check, and is never
// deferred again.
#pragma once

#include <span>

#include "model/records/query.h"
#include "model/records/rule_adjustment.h"
#include "model/records/rule_effect.h"
#include "model/values/game_clock.h"
#include "platform/id.h"

namespace wf {

class GameEngine;
class GameState;

class DamageDebt {
 public:
  static void add(GameEngine& engine, double amount, Id actor_id, Id target_id, const Query& query,
                  const RuleAdjustment& proposal, const EffectRef& cause);
  // For BATTLE: any debt at all.
  static bool has_due(const GameEngine& engine, GameClock::Unit unit);
  // Removes the due debts and pushes their commits, so the newest lands first.
  static void settle(GameEngine& engine, GameClock::Unit unit);
  // MODIFY_DAMAGE_DEBT: a factor of exactly 0 cancels the actor's debts.
  static void scale_debts(GameState& state, Id actor_id, double factor);
  static double pending(const GameState& state, Id actor_id);
  // pending() of every actor of the state into totals, in actor order (as
  // many as there are actors), from one pass over the debts.
  static void pending_by_actor(const GameState& state, std::span<double> totals);

 private:
  static void commit(GameEngine& engine, const Dict& debt);
};

}  // namespace wf
