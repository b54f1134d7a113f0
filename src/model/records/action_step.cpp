/*
 * Pairs each kind of step with a deferred formula and evaluates it when asked. The factories store
 * the formula in a variant next to the kind, and build_of checks that both agree before a formula
 * is called. Effects, attack requests and chances come out through separate methods, and a luck
 * check or chance then yields copies of the steps on its chosen branch.
 */
#include "model/records/action_step.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/contexts/action_context.h"
#include "platform/check.h"

namespace wf {

namespace {

// Puts the ordinary snapshot back however the formula ends, a failed check included.
class StatsSwap {
 public:
  // The exchange installs the replacement and keeps the ordinary snapshot in one move; the
  // destructor hands it back, so the context must outlive this object.
  StatsSwap(ActionContext& context, StatMap replacement)
      : context_(context), ordinary_(std::exchange(context.actor_stats, std::move(replacement))) {}
  ~StatsSwap() { context_.actor_stats = std::move(ordinary_); }
  // A copy would restore the snapshot a second time, from a member already moved out.
  StatsSwap(const StatsSwap&) = delete;
  StatsSwap& operator=(const StatsSwap&) = delete;

 private:
  ActionContext& context_;
  SharedStatMap ordinary_;
};

}  // namespace

const char* ActionStep::kind_name(Kind kind) {
  // Indexed by ordinal without a bounds check, so the names must follow the order of Kind, and a
  // new kind needs its name here.
  static constexpr const char* NAMES[] = {"ATTACK", "EFFECTS", "RESOURCE", "STATUS", "LUCKY", "CHANCE"};
  return NAMES[static_cast<size_t>(kind)];
}

ActionStepPtr ActionStep::make(Kind kind, Formula formula) {
  auto step = std::make_shared<ActionStep>();
  step->kind = kind;
  step->formula = std::move(formula);
  return step;
}

template <class Build>
const Build& ActionStep::build_of(Kind expected) const {
  // get_if gives null when the variant holds another type, and *build is false for an empty
  // function. The kind has to be compared as well, because LUCKY and CHANCE both store a
  // NumberBuild.
  const Build* build = std::get_if<Build>(&formula);
  WF_CHECK(kind == expected && build != nullptr && *build, "%s step has no %s formula", kind_name(kind),
           kind_name(expected));
  return *build;
}

ActionStepPtr ActionStep::attack(AttackBuild build, AttackResult::After completed) {
  ActionStepPtr step = make(Kind::ATTACK, std::move(build));
  step->after = std::move(completed);
  return step;
}

ActionStepPtr ActionStep::effects(EffectsBuild build) {
  return make(Kind::EFFECTS, std::move(build));
}

ActionStepPtr ActionStep::effects_of(EffectsOf make_effects, Value record) {
  // The closure and made_of share this one constant record, so same_step compares exactly what the
  // formula will use.
  auto kept = std::make_shared<const Value>(std::move(record));
  ActionStepPtr step = make(Kind::EFFECTS, [make_effects, kept](const ActionContext& context) {
    return make_effects(*kept, context);
  });
  step->made_by = make_effects;
  step->made_of = std::move(kept);
  return step;
}

bool same_step(const ActionStep& a, const ActionStep& b) {
  if (&a == &b) return true;
  // Steps not made by effects_of have a null made_by and match only themselves. made_of is set
  // together with made_by, so it can be dereferenced once the function test passes. The outcome
  // fields count too: copies branched with different factors are not alike.
  return a.made_by != nullptr && a.made_by == b.made_by && same_bits(*a.made_of, *b.made_of) &&
         same_bits(a.outcome_multiplier, b.outcome_multiplier) && a.outcome_success == b.outcome_success;
}

ActionStepPtr ActionStep::resource(Id key, ResourceBuild build) {
  ActionStepPtr step = make(Kind::RESOURCE, std::move(build));
  step->result_key = key;
  return step;
}

ActionStepPtr ActionStep::status(StatusBuild build, Id refreshed) {
  ActionStepPtr step = make(Kind::STATUS, std::move(build));
  step->refreshed_status = refreshed;
  return step;
}

ActionStepPtr ActionStep::luck_check(Id key, NumberBuild chance, ActionSteps success, ActionSteps failure) {
  ActionStepPtr step = make(Kind::LUCKY, std::move(chance));
  step->result_key = key;
  step->on_success = std::move(success);
  step->on_failure = std::move(failure);
  return step;
}

ActionStepPtr ActionStep::chance(Id key, NumberBuild probability, ActionSteps success, ActionSteps failure,
                                 std::vector<std::string> labels) {
  // Checked first because both labels are moved out by index below.
  WF_CHECK(labels.size() == 2, "A chance step needs a success and a failure label: %s", key.str());
  ActionStepPtr step = make(Kind::CHANCE, std::move(probability));
  step->result_key = key;
  step->on_success = std::move(success);
  step->on_failure = std::move(failure);
  step->success_label = std::move(labels[0]);
  step->failure_label = std::move(labels[1]);
  return step;
}

ActionStepPtr ActionStep::keyed(Id key) {
  WF_CHECK(kind == Kind::ATTACK && !key.empty(),
           "Only an attack step takes a result key, and not an empty one: %s", kind_name(kind));
  result_key = key;
  // Returns this same step, not a copy, so the call can be chained onto a factory. It relies on
  // the step being owned by a shared_ptr, as make() arranges.
  return shared_from_this();
}

ActionStepPtr ActionStep::label_for(Id success_subject, Id failure_subject) {
  WF_CHECK(kind == Kind::CHANCE, "Only a chance step has label subjects: %s", kind_name(kind));
  label_subjects = {success_subject, failure_subject};
  return shared_from_this();
}

EffectList ActionStep::build_effects(ActionContext& context, const SnapshotWithout& without) const {
  switch (kind) {
    case Kind::EFFECTS:
      return build_of<EffectsBuild>(Kind::EFFECTS)(context);
    case Kind::STATUS: {
      const StatusBuild& build = build_of<StatusBuild>(Kind::STATUS);
      std::optional<StatMap> own_bonus_removed;
      // A refreshed status must not feed on its own bonus. If it raises a stat from 100 to 120 and
      // its formula takes 10 percent of that stat, a refresh yields 10 rather than 12. When the
      // actor does not hold the status, nothing is returned and the ordinary snapshot serves.
      if (!refreshed_status.empty() && without) own_bonus_removed = without(refreshed_status);
      EffectRef effect;
      if (own_bonus_removed) {
        // The swap lives only for this block, so the ordinary snapshot is back before the effect
        // is checked and before later steps use the context.
        StatsSwap swap(context, std::move(*own_bonus_removed));
        effect = build(context);
      } else {
        effect = build(context);
      }
      WF_CHECK(effect != nullptr && effect->kind == RuleEffect::Kind::APPLY_STATUS,
               "Status steps produce APPLY_STATUS, not %s",
               effect == nullptr ? "nothing" : RuleEffect::kind_name(effect->kind));
      return {effect};
    }
    case Kind::RESOURCE: {
      ResourceRequest request = build_of<ResourceBuild>(Kind::RESOURCE)(context);
      request.default_caster(context.actor_id);
      // The step's key travels on the request as its effect key, replacing one the formula may
      // have set.
      request.effect_key = result_key;
      return {RuleEffect::resource_change(std::move(request))};
    }
    default:
      WF_CHECK(false, "Attack steps produce AttackRequest, not effects");
      return {};
  }
}

AttackRequest ActionStep::attack_request(const ActionContext& context) const {
  return build_of<AttackBuild>(Kind::ATTACK)(context);
}

double ActionStep::luck_percent(const ActionContext& context) const {
  return build_of<NumberBuild>(Kind::LUCKY)(context);
}

double ActionStep::probability(const ActionContext& context) const {
  double value = build_of<NumberBuild>(Kind::CHANCE)(context);
  // Stacked bonuses carry a chance past certainty in ordinary play, so any
  // number is clamped; only NaN, which says nothing, is a content error.
  WF_CHECK(!std::isnan(value), "Chance probability is not a number: %s", result_key.str());
  // A value of 1.3 becomes 1 and -0.2 becomes 0. NaN has to be caught beforehand, since its
  // comparisons are all false and clamp would let it through.
  return std::clamp(value, 0.0, 1.0);
}

ActionStepPtr ActionStep::branched(double factor, bool success) const {
  auto copy = std::make_shared<ActionStep>(*this);
  // Factors do not multiply: a step at 2.0 branched with 1.5 stays at 2.0, and one at 1.0 becomes
  // 1.5. The success flag is overwritten either way. Nested branch lists are copied as pointers,
  // so the steps inside them keep their own multipliers.
  copy->outcome_multiplier = std::max(outcome_multiplier, factor);
  copy->outcome_success = success;
  return copy;
}

ActionSteps ActionStep::branch(bool success, double factor) const {
  WF_CHECK(kind == Kind::LUCKY || kind == Kind::CHANCE, "%s steps have no branches", kind_name(kind));
  const ActionSteps& chosen = success ? on_success : on_failure;
  ActionSteps inserted;
  inserted.reserve(chosen.size());
  // The stored lists stay untouched, and an empty branch, such as a luck check without failure
  // steps, inserts nothing.
  for (const ActionStepPtr& step : chosen) inserted.push_back(step->branched(factor, success));
  return inserted;
}

}  // namespace wf
