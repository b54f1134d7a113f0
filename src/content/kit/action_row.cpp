#include "content/kit/action_row.h"

#include "content/kit/row_support.h"
#include "model/contexts/action_context.h"
#include "model/records/resource_request.h"
#include "model/records/rule_effect.h"

namespace wf::content {

namespace {

// The step's number against the context, with the action power when it scales.
double step_amount(const StepRow& step, const ActionContext& c) {
  const double value = step.amount.evaluate(ActionInputs(c));
  return step.scaled_by_power ? c.scaled(value) : value;
}

Id recipient(const StepRow& step, const ActionContext& c) {
  return step.who == Who::SELF ? c.actor_id : c.target_id;
}

// The step refers to the row the definition holds, which lives as long as it.
ActionStepPtr make_step(const StepRow& step) {
  const StepRow* s = &step;
  switch (step.kind) {
    case StepRow::Kind::ATTACK: {
      ActionStepPtr made = ActionStep::attack([s](const ActionContext& c) {
        AttackRequest request(step_amount(*s, c), s->damage_type);
        if (s->sure) {
          request.can_evade = false;
          request.can_crit = false;
        }
        return request;
      });
      return s->key.empty() ? made : made->keyed(s->key.id());
    }
    case StepRow::Kind::STATUS:
      return ActionStep::status(
          [s](const ActionContext& c) {
            Dict data;
            for (const ParamValue& param : s->params) data.set(param.name.id(), param.value.evaluate(ActionInputs(c)));
            return RuleEffect::status(s->status.id(), recipient(*s, c), s->key.id(), std::move(data));
          },
          s->status.id());
    case StepRow::Kind::RESOURCE:
      return ActionStep::resource(s->key.id(), [s](const ActionContext& c) {
        ResourceRequest request(step_amount(*s, c), s->resource.id(), recipient(*s, c));
        if (s->lose) request.operation = ResourceRequest::Operation::LOSE;
        return request;
      });
    case StepRow::Kind::GOLD:
      return ActionStep::effects(
          [s](const ActionContext& c) { return EffectList{RuleEffect::gold(step_amount(*s, c))}; });
  }
  return nullptr;
}

}  // namespace

RowAction::RowAction(const ActionRow& row, const ContentTexts* texts) : row_(row) {
  take_common_fields(row_, *this);
  quality = row_.quality;
  category = row_.category;
  base_capacity = row_.capacity;
  weight = row_.weight;
  mp_cost = row_.mp;
  cooldown_turns = row_.cooldown;
  normal_attack = row_.normal_attack;
  reads_shields = row_.reads_shields;
  sound_profile = row_.sound_profile.id();

  text_.numbers(row_.n);
  for (const StepRow& step : row_.steps) {
    if (step.kind == StepRow::Kind::STATUS) {
      typed_references.push_back({step.status.id(), TypedReference::Kind::STATUS});
      for (const ParamValue& param : step.params) text_.step(param.name.text, param.value, false);
    } else if (!step.key.empty()) {
      text_.step(step.key.text, step.amount, step.scaled_by_power);
    }
  }
  text_.bind(texts, *this, text_problems_);
  description_lines = text_.action_lines();
}

DefinitionTable::Hooks RowAction::hooks_of(const ActionRow& row) {
  return {.before = row.before != nullptr, .on_acquired = false, .react = row.react != nullptr};
}

std::vector<std::string> RowAction::validate() const {
  std::vector<std::string> errors = ActionDefinition::validate();
  errors.insert(errors.end(), text_problems_.begin(), text_problems_.end());
  return errors;
}

CostPlan RowAction::costs(const ActionContext& context) const {
  return row_.costs ? row_.costs(row_, context) : ActionDefinition::costs(context);
}

ActionSteps RowAction::steps(const ActionContext& context) const {
  ActionSteps out;
  out.reserve(row_.steps.size());
  for (const StepRow& step : row_.steps) out.push_back(make_step(step));
  if (row_.build) {
    ActionSteps more = row_.build(row_, context);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

EffectList RowAction::react(const GameFact& fact, const RuleContext& context) const {
  return row_.react ? row_.react(row_, fact, context) : ActionDefinition::react(fact, context);
}

void RowAction::before(AdjustmentPhase phase, const AdjustmentContext& context, RuleAdjustments& out) const {
  if (row_.before) row_.before(row_, phase, context, out);
}

std::vector<ValueModifier> RowAction::modifiers(const ModifierContext& context) const {
  return row_.modifiers ? row_.modifiers(row_, context) : std::vector<ValueModifier>();
}

void add_rows(DefinitionTable& table, std::span<const ActionRow> rows) {
  for (const ActionRow& row : rows) table.add<RowAction>(std::string(row.id.text), row);
}

}  // namespace wf::content
