// One step of an action use: an attack, a list of effects, a resource change, a
// status application, a luck check or a plain chance with success and failure
// branches. A step holds its formula, not numbers: the executor calls it with
// the action context when the step runs, so every step sees the run as the
// steps before it left it. Steps are made fresh by every call of an action's
// steps hook; a branch is inserted as new copies, never by changing the lists.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/records/attack_request.h"
#include "model/records/attack_result.h"
#include "model/records/resource_request.h"
#include "model/records/rule_effect.h"
#include "model/values/stat_map.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class ActionContext;
class ActionStep;
using ActionStepPtr = std::shared_ptr<ActionStep>;
using ActionSteps = std::vector<ActionStepPtr>;

class ActionStep : public std::enable_shared_from_this<ActionStep> {
 public:
  // Ordinals are fixed: never reorder.
  enum class Kind : uint8_t { ATTACK, EFFECTS, RESOURCE, STATUS, LUCKY, CHANCE };
  static constexpr int KIND_COUNT = 6;
  static const char* kind_name(Kind kind);

  using AttackBuild = std::function<AttackRequest(const ActionContext&)>;
  using EffectsBuild = std::function<EffectList(const ActionContext&)>;
  using ResourceBuild = std::function<ResourceRequest(const ActionContext&)>;
  using StatusBuild = std::function<EffectRef(const ActionContext&)>;
  // The base percent of a luck check, or the probability of a chance.
  using NumberBuild = std::function<double(const ActionContext&)>;
  // Effects a plain function makes of a record alone, with nothing captured.
  using EffectsOf = EffectList (*)(const Value& record, const ActionContext&);
  using Formula =
      std::variant<std::monostate, AttackBuild, EffectsBuild, ResourceBuild, StatusBuild, NumberBuild>;

  // The actor's stat snapshot, under the execution's query, computed on a copy
  // of the run without the actor's instances of a status; none when the actor
  // holds no instance of it. The executor provides it from the engine.
  using SnapshotWithout = std::function<std::optional<StatMap>(Id status_id)>;

  static ActionStepPtr attack(AttackBuild build, AttackResult::After completed = nullptr);
  static ActionStepPtr effects(EffectsBuild build);
  // An EFFECTS step that make builds of record. Two of one function and
  // records of the same bits queue the same effects, so they compare alike,
  // which closures, whose captures cannot be compared, never do.
  static ActionStepPtr effects_of(EffectsOf make, Value record);
  static ActionStepPtr resource(Id key, ResourceBuild build);
  static ActionStepPtr status(StatusBuild build, Id refreshed_status = Id());
  static ActionStepPtr luck_check(Id key, NumberBuild chance, ActionSteps success, ActionSteps failure = {});
  // labels: the success label, then the failure label.
  static ActionStepPtr chance(Id key, NumberBuild probability, ActionSteps success, ActionSteps failure,
                              std::vector<std::string> labels);

  // ATTACK only: records the attack's result under key.
  ActionStepPtr keyed(Id key);
  // CHANCE only: the actors whose names precede the success and failure labels.
  ActionStepPtr label_for(Id success_subject, Id failure_subject);

  // EFFECTS, STATUS and RESOURCE: the effects the step queues.
  EffectList build_effects(ActionContext& context, const SnapshotWithout& without = nullptr) const;
  // ATTACK: the attack request.
  AttackRequest attack_request(const ActionContext& context) const;
  // LUCKY: the base percent of its luck check.
  double luck_percent(const ActionContext& context) const;
  // CHANCE: the probability, clamped to [0, 1]; NaN is a content error.
  double probability(const ActionContext& context) const;

  // A copy with outcome_multiplier max(own, factor) and the branch's success.
  ActionStepPtr branched(double factor, bool success) const;
  // LUCKY and CHANCE: the branch to insert after the check, as branched copies.
  ActionSteps branch(bool success, double factor) const;

  double outcome_multiplier = 1.0;
  bool outcome_success = true;
  Kind kind = Kind::ATTACK;
  Formula formula;
  AttackResult::After after;  // ATTACK only
  Id result_key;
  Id refreshed_status;  // STATUS only
  ActionSteps on_success;
  ActionSteps on_failure;
  std::string success_label;
  std::string failure_label;
  std::vector<Id> label_subjects;
  // Set by effects_of() alone.
  EffectsOf made_by = nullptr;
  std::shared_ptr<const Value> made_of;

  // The same step, or two that effects_of() made alike.
  friend bool same_step(const ActionStep& a, const ActionStep& b);

 private:
  static ActionStepPtr make(Kind kind, Formula formula);
  template <class Build>
  const Build& build_of(Kind expected) const;
};

}  // namespace wf
