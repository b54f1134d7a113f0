// An evaded attack captured so that a reaction to its "attack_resolved" fact
// can launch it again: the requests with the amounts they had, their
// after-callbacks, attacker, target and execution; for a merged hit, every part
// of its group. The relaunch cannot be evaded by the ordinary roll, pays
// nothing and multiplies its damage by the retry's factor; it is recorded in
// the captured execution. A merged replay lands as one new hit without the
// group's critical bonus.
#pragma once

#include <memory>
#include <vector>

#include "model/records/attack_request.h"
#include "model/records/attack_result.h"
#include "model/records/query.h"
#include "model/records/rule_effect.h"
#include "platform/id.h"

namespace wf {

class ActionExecution;
class GameEngine;

class AttackReplay : public std::enable_shared_from_this<AttackReplay> {
 public:
  using ExecutionRef = std::shared_ptr<ActionExecution>;

  static std::shared_ptr<AttackReplay> capture(const AttackRequest& request, const AttackResult& result,
                                               Id actor_id, Id target_id, ExecutionRef execution,
                                               bool merged = false);
  void add_attack(const AttackRequest& request, const AttackResult& result, AttackResult::After after);
  // `cause` is the RETRY_ATTACK effect: its amount is the damage factor.
  void execute(GameEngine& engine, const EffectRef& cause) const;

  std::vector<AttackRequest> requests;  // amounts are the captured bases
  std::vector<AttackResult::After> after_callbacks;
  Id actor_id;
  Id target_id;
  ExecutionRef execution;
  bool merged = false;

 private:
  ExecutionRef frame() const;
  void next(GameEngine& engine, const ExecutionRef& frame, const EffectRef& cause, size_t index) const;
  void wrap_up(GameEngine& engine, const ExecutionRef& frame, const EffectRef& cause, size_t attacks,
               size_t direct_attacks) const;
  void merge_summary(const ExecutionRef& frame, size_t attacks, size_t direct_attacks) const;
};

}  // namespace wf
