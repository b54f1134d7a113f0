// The group that makes the direct attacks of one execution land as one hit.
// Each part runs the pipeline up to its defense, the later ones reusing the
// first part's target, proposals, hit and critical chain; resolving the group
// raises the parts' critical multiplier by a bonus per extra part, sums their
// damage, takes one flat block off the sum weighted by their shares, commits
// the sum once, shares the loss back and runs lifesteal and after-callbacks
// per part. Open until resolved; from then on no attack joins it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/records/attack_request.h"
#include "model/records/attack_result.h"
#include "model/records/effect_instance.h"
#include "model/records/query.h"
#include "model/records/rule_adjustment.h"
#include "model/records/rule_effect.h"

namespace wf {

class ActionExecution;
class GameEngine;

class MergedAttack {
 public:
  using ResultRef = std::shared_ptr<AttackResult>;
  using ExecutionRef = std::shared_ptr<ActionExecution>;

  struct Part {
    AttackRequest request;
    ResultRef result;
    Query query;
    AttackResult::After after;
  };

  explicit MergedAttack(double bonus = 0.0) : critical_bonus(bonus) {}

  // A part whose defense has been applied without its flat block.
  void add(const AttackRequest& request, const ResultRef& outcome, const Query& query, int64_t part_repeats);
  // Hands an after-callback to the part that holds the result; none holds it: nothing.
  void attach_after(const ResultRef& outcome, AttackResult::After callback);
  // Commits the parts as one hit of the execution's actor; once.
  static void resolve(GameEngine& engine, const std::shared_ptr<MergedAttack>& group,
                      const ExecutionRef& execution, const EffectRef& cause);
  // Shares the merged hit's loss back to the parts; called on the merged commit.
  void allocate();
  // Each part's share of one result field; all 0 when the field sums to 0.
  std::vector<double> share_weights(double AttackResult::*field) const;

  bool later_part() const { return !parts.empty(); }

  std::vector<Part> parts;
  RuleAdjustments initial_adjustments;
  RuleAdjustments target_adjustments;
  std::vector<std::shared_ptr<EffectInstance>> incoming;
  bool resolved = false;
  int64_t repeats = 0;
  double critical_bonus = 0.0;
  Query first_query;
  AttackRequest first_request;
  ResultRef result = std::make_shared<AttackResult>();

 private:
  static void follow_up(GameEngine& engine, const std::shared_ptr<MergedAttack>& group,
                        const ExecutionRef& execution, const EffectRef& cause);
};

}  // namespace wf
