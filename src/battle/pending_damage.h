// Everything that stands between damage after defense and the hit points: the
// final reduction and caps, stored and released damage, conversion into
// healing, damage limits, immunity, paid immunity, hit barriers and shields,
// resource guards and deferral into debts, then one lethal re-check that runs
// the protections again with the target's last-resort proposals. One object
// per amount; it lives in the tasks that continue it and ends in exactly one
// finalize of the attack resolver. Each stopped amount becomes a protection
// record on the result and a "damage_prevented" fact.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/proposal_kinds.h"
#include "model/records/attack_request.h"
#include "model/records/attack_result.h"
#include "model/records/game_fact.h"
#include "model/records/query.h"
#include "model/records/rule_adjustment.h"
#include "model/records/rule_effect.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class ActionExecution;
class GameEngine;

class PendingDamage : public std::enable_shared_from_this<PendingDamage> {
 public:
  using Ref = std::shared_ptr<PendingDamage>;
  using ExecutionRef = std::shared_ptr<ActionExecution>;

  PendingDamage(GameEngine& run, AttackRequest attack, std::shared_ptr<AttackResult> outcome, Id attacker,
                Id target, Query properties, EffectRef origin, ExecutionRef frame)
      : engine(run),
        request(std::move(attack)),
        result(std::move(outcome)),
        actor_id(attacker),
        target_id(target),
        query(std::move(properties)),
        cause(std::move(origin)),
        execution(std::move(frame)) {}

  // Returns at once; the chain may go on in later tasks.
  static void start(const Ref& pending);

  GameEngine& engine;
  AttackRequest request;
  std::shared_ptr<AttackResult> result;
  Id actor_id;
  Id target_id;
  Query query;
  EffectRef cause;
  ExecutionRef execution;
  bool attack_resolution = false;
  double amount = 0;
  RuleAdjustments proposals;  // written through take_proposals once started
  std::vector<FactRef> facts;
  size_t cursor = 0;
  bool lethal_done = false;
  bool deferred = false;
  bool from_debt = false;

  // The kinds among the proposals: the protection steps skip what none is of.
  const ProposalKinds& proposal_kinds() const { return kinds_; }

 private:
  // Read from the query once at the start: nothing writes the query before the finalisation.
  bool ignores_immunity_ = false;
  ProposalKinds kinds_;
  void take_proposals(RuleAdjustments taken) {
    proposals = std::move(taken);
    kinds_ = ProposalKinds(proposals);
  }
  static void enter_protection(const Ref& pending);
  static void paid_immunity_step(const Ref& pending);
  static void guard_step(const Ref& pending);
  static void after_guards(const Ref& pending);
  void apply_limits(const RuleAdjustments& limits, Id kind);
  void apply_damage_stores();
};

class DamageProtection {
 public:
  // {"amount": the sum of shield balances, "hits": the sum of barrier hits}.
  static Dict shield_values(GameEngine& engine, Id actor_id);
  // CLEAR_SHIELDS: every shield and barrier balance becomes 0.
  static void clear(GameEngine& engine, Id actor_id);
  // SCALE_SHIELDS: every shield balance (barriers kept) times the factor.
  static void scale(GameEngine& engine, Id actor_id, double factor);

  static void reduce_and_cap(PendingDamage& pending);
  static void absorb_with_shields(PendingDamage& pending);
  // Nothing for a stopped amount of 0 or less.
  static void record(PendingDamage& pending, const RuleAdjustment& proposal, double stopped, Id kind,
                     std::optional<double> balance = std::nullopt);
  static void add_protection(PendingDamage& pending, double stopped, Id kind, const std::string& source_uid,
                             Id definition_id, Id attribute = Id(),
                             std::optional<double> balance = std::nullopt);

 private:
  static void rescale_balances(GameEngine& engine, Id actor_id, double factor, bool include_hit_barriers);
};

}  // namespace wf
