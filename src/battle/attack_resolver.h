// One attack from its request to the target's hit points: redirection, the
// attacker's payments for damage, hit or evasion, the critical chain, the
// damage calculation, the target's payments for blocks and its defense, then
// pending damage and the finalisation that takes the hit points and publishes
// the attack's facts. Beside it: settlement repeats, settled damage (no hit,
// critical or defense) and lifesteal. No state of its own: one attack lives in
// its result, its query and the tasks on the engine's stack.
#pragma once

#include <memory>
#include <vector>

#include "model/records/attack_request.h"
#include "model/records/attack_result.h"
#include "model/records/query.h"
#include "model/records/rule_adjustment.h"
#include "model/records/rule_effect.h"
#include "model/records/value_modifier.h"
#include "platform/id.h"

namespace wf {

class ActionExecution;
class GameEngine;
class PendingDamage;
class StatSheet;
struct EngineRules;

class AttackResolver {
 public:
  using ExecutionRef = std::shared_ptr<ActionExecution>;
  using ResultRef = std::shared_ptr<AttackResult>;

  // Starts the pipeline and answers the result at once (the given one when
  // there is one); its tasks fill it.
  static ResultRef resolve(GameEngine& engine, const AttackRequest& request, Id actor_id, Id target_id,
                           const EffectRef& cause, ExecutionRef execution = nullptr,
                           ResultRef pending = nullptr, bool allow_payments = true);
  static Query attack_query(const GameEngine& engine, const AttackRequest& request, Id actor_id, Id target_id,
                            const ExecutionRef& execution, int64_t index);
  // `defenses` are the target's and `attacks` the attacker's ATTACK proposals.
  static double evade_chance(const StatSheet& stats, const Query& query, const RuleAdjustments& defenses,
                             const RuleAdjustments& attacks);

  // The step after defense: joins an open merged group, or records and commits.
  static void complete(GameEngine& engine, const AttackRequest& request, const ResultRef& result, Id actor_id,
                       Id target_id, const Query& query, const EffectRef& cause,
                       const ExecutionRef& execution, int64_t repeats);
  static void commit(GameEngine& engine, const AttackRequest& request, const ResultRef& result, Id actor_id,
                     Id target_id, Query query, const EffectRef& cause, const ExecutionRef& execution,
                     bool attack_resolution);
  // Called once per pending damage with what reaches the hit points.
  static void finalize(PendingDamage& pending);

  // Settlement repeats, settled damage and lifesteal.
  static void repeat_damage(GameEngine& engine, const AttackRequest& request, Id actor_id, Id target_id,
                            const EffectRef& cause, const ExecutionRef& execution, double amount,
                            int64_t remaining, const Query& properties);
  // Each answers the result it committed; resolve_settled none when the damage could not land.
  static ResultRef resolve_settled(GameEngine& engine, const AttackRequest& request, Id actor_id,
                                   Id target_id, const EffectRef& cause,
                                   const ExecutionRef& execution = nullptr);
  static ResultRef commit_settled(GameEngine& engine, const AttackRequest& request, Id actor_id, Id target_id,
                                  const EffectRef& cause, const ExecutionRef& execution, double amount,
                                  const Query& properties);
  static EffectList lifesteal(GameEngine& engine, const AttackRequest& request, const AttackResult& result,
                              Id actor_id, Id target_id, const Query& query, const EffectRef& cause,
                              const ExecutionRef& execution);
};

// Registers DAMAGE, SETTLED_DAMAGE, RETRY_ATTACK, CLEAR_SHIELDS, SCALE_SHIELDS and MODIFY_DAMAGE_DEBT.
void register_attack_rules(EngineRules& rules);

}  // namespace wf
