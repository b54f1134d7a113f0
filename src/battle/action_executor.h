// Runs one action of one actor against its opponent: the tests that decide
// whether it runs, the payment, the EXECUTION phase, the cooldown, then its
// steps one by one as tasks of the engine's stack, each finishing all it set
// off before the next starts. No state of its own: an execution lives in its
// frame, which the pushed tasks share.
#pragma once

#include <memory>

#include "battle/action_execution.h"
#include "model/contexts/action_context.h"
#include "model/records/rule_effect.h"
#include "platform/id.h"

namespace wf {

class ActionDefinition;
class GameEngine;
class MergedAttack;
struct EngineRules;

class ActionExecutor {
 public:
  using ExecutionRef = std::shared_ptr<ActionExecution>;

  static ExecutionRef start(GameEngine& engine, Id id, Id actor_id, Id target_id, const EffectRef& cause,
                            ExecutionRef frame = nullptr);
  // Said at the end of a task whose other writes no rebuild reads, after the
  // starts it made: each write of a start a rebuild reads (a payment, a
  // wind-up's charge or release, a spent charge) is followed by one, so the
  // last leaves the run at rest; a start without one wrote none of them and
  // keeps a rest noted before the task.
  static void rest_after_starts(GameEngine& engine);
  // same_run: a capture made for the same actor while the run has not changed
  // since, whose parts that do not depend on the action are taken over.
  static std::shared_ptr<ActionContext> capture(GameEngine& engine, const ActionExecution& execution,
                                                const ActionDefinition& definition,
                                                const ActionContext* same_run = nullptr);
  static bool check_permissions(GameEngine& engine, ActionExecution& execution);
  static bool locked_out(const GameEngine& engine, Id actor_id, Id action_id);
  static void advance(GameEngine& engine, const ExecutionRef& execution, const EffectRef& cause);
  static bool refresh(GameEngine& engine, ActionExecution& execution);
  static void run_after(GameEngine& engine, const ExecutionRef& execution, const EffectRef& cause,
                        const AttackResult::After& completed, const std::shared_ptr<AttackResult>& result);
  static bool source_valid(const GameEngine& engine, const ActionExecution& execution);
  // What a status step reads in place of the actor's stats: those the actor
  // would have without its instances of the status it applies, so that a
  // recast does not feed on its own bonus.
  static ActionStep::SnapshotWithout snapshot_without(GameEngine& engine, const ActionExecution& execution);
};

// Registers EXECUTE_ACTION.
void register_execution_rules(EngineRules& rules);

}  // namespace wf
