// Applying statuses to actors and what follows from their lists: stacking onto
// a matching instance or adding a new one, removing, cleansing, transferring
// and copying them, suppressing a build, and dropping the statuses whose
// shield is used up or whose binding source is gone. Every change of a status
// list is followed by a rebuild, so stats and rule sources follow at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/definitions/status_definition.h"
#include "model/records/query.h"
#include "model/records/rule_effect.h"
#include "model/values/game_clock.h"

namespace wf {

class ActionExecution;
class BattleState;
class EffectInstance;
struct EngineRules;
class GameEngine;

class StatusRules {
 public:
  // APPLY_STATUS.
  static void apply(GameEngine& engine, const EffectRef& request);
  // SUPPRESS_BUILD: applies the requested status over a talent and an action of the target.
  static void suppress_build(GameEngine& engine, const EffectRef& request);
  // CLEANSE: count -1 removes every match without drawing.
  static void cleanse(GameEngine& engine, const EffectRef& request);
  // TRANSFER_STATUSES.
  static void transfer(GameEngine& engine, const EffectRef& request);
  // COPY_STATUS.
  static void copy_status(GameEngine& engine, const EffectRef& request);
  // Drops used-up and unbound statuses until a pass drops none; true when any went.
  static bool sync(GameEngine& engine);

  // Copies of the actor's statuses that wait for one of its executions and
  // whose scope the execution's query meets, into the execution.
  static void reserve(GameEngine& engine, ActionExecution& execution);
  // One charge from each live status behind an unspent copy of the kind, when
  // the copy's full scope meets the query (always without one). Whether any
  // was taken (else it wrote nothing). Settled, the caller's last write of
  // the run was a full rebuild: statuses taken off that nothing a rebuild
  // reads pass over the rebuild after them.
  static bool consume(GameEngine& engine, ActionExecution& execution, StatusDefinition::Consume kind,
                      const Query* query = nullptr, bool settled = false);
  // Detached copies of the actor's statuses that wait for an attack against it.
  static std::vector<std::shared_ptr<EffectInstance>> incoming(const GameEngine& engine, Id actor_id,
                                                               const Query& query);
  // One charge for each copy; NEXT_DIRECT_DAMAGE copies only on a hit.
  static void spend_incoming(GameEngine& engine, Id actor_id,
                             const std::vector<std::shared_ptr<EffectInstance>>& prepared, bool hit = true);

  // A clock unit's tick: due debts, then the periodic effects, then expiry.
  static void tick(GameEngine& engine, GameClock::Unit unit, const EffectRef& cause);
  // Removes the unit's statuses whose expiry has come, and rebuilds after
  // them: for a caller amid a task of its own (a tick's expiry runs as its own task).
  static void expire(GameEngine& engine, GameClock::Unit unit);
  // TICK_STATUSES: one more periodic run of a category, expiring nothing.
  static void trigger_category(GameEngine& engine, const EffectRef& request);
  // EXHAUST_PERIODIC: every remaining tick of a category at once, then removal.
  static void exhaust_periodic(GameEngine& engine, const EffectRef& request);
  static int64_t remaining_ticks(const GameEngine& engine, const EffectInstance& status);
  // At battle end: statuses that a retention proposal keeps are suspended.
  static void retain_statuses(GameEngine& engine);
  // When the next battle is ready: suspended statuses run on from where they stopped.
  static void resume_retained(GameEngine& engine);

  // "status_applied" of the status, with the cause.
  static void announce(GameEngine& engine, const EffectInstance& status, const EffectRef& cause);
  // Whether the turn of a status's unit is in progress now, so that it counts
  // as one of its ticks: only for ENEMY_ACTION definitions.
  static bool current_tick_counts(const BattleState& battle, GameClock::Unit clock,
                                  GameClock::Unit definition_clock);

 private:
  // Takes the unit's statuses whose expiry has come off their holders' lists.
  static std::vector<std::shared_ptr<EffectInstance>> take_expired(GameEngine& engine, GameClock::Unit unit);
};

void register_status_rules(EngineRules& rules);

}  // namespace wf
