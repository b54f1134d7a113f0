#include "content/kit/action_row.h"

#include <algorithm>
#include <cmath>

#include "battle/action_windup.h"
#include "content/kit/hook_helpers.h"
#include "content/kit/row_support.h"
#include "model/contexts/action_context.h"
#include "model/contexts/modifier_context.h"
#include "model/contexts/stat_reader.h"
#include "model/records/resource_request.h"
#include "model/records/rule_effect.h"
#include "model/values/attribute_conversion.h"
#include "platform/check.h"
#include "platform/printf_format.h"

namespace wf::content {

namespace {

// The step's number against the context, with the action power when it scales.
double step_amount(const StepRow& step, const ActionContext& c) {
  double value = step.amount.evaluate(ActionInputs(c));
  if (!step.times.empty()) value = Numeric::product(value, ActionInputs(c).quantity(step.times));
  return step.scaled_by_power ? c.scaled(value) : value;
}

Id recipient(const StepRow& step, const ActionContext& c) {
  return step.who == Who::SELF ? c.actor_id : c.target_id;
}

EffectRef status_of(const StepRow& step, Id key, const ActionContext& c) {
  Dict data;
  for (const ParamValue& param : step.params)
    data.set(param.name.id(), param.value.evaluate(ActionInputs(c)));
  return RuleEffect::status(step.status.id(), recipient(step, c), key, std::move(data));
}

// What follows an attack: the status a hit leaves, then the row's own effects.
AttackResult::After after_attack(const ActionRow& row, const StepRow& step) {
  if (step.status.empty() && step.after == nullptr) return nullptr;
  const ActionRow* r = &row;
  const StepRow* s = &step;
  return [r, s](ActionContext& c, const AttackResult& result) {
    EffectList effects;
    if (!s->status.empty() && result.hit) effects.push_back(status_of(*s, s->status_key.id(), c));
    if (s->after) {
      EffectList more = s->after(*r, c, result);
      effects.insert(effects.end(), more.begin(), more.end());
    }
    return effects;
  };
}

// A parameter shown under the placeholder of an earlier one with the same
// formula (two blocks raised by one amount) shows that one number.
bool shares_placeholder(const StepRow& step, size_t index) {
  const ParamValue& param = step.params[index];
  if (param.shown.empty()) return false;
  for (size_t i = 0; i < index; ++i)
    if (step.params[i].shown == param.shown && step.params[i].value == param.value) return true;
  return false;
}

// A step repeated as it stands (the same key and number) shows one number.
bool offered_before(const ActionRow& row, const StepRow& step) {
  for (const StepRow& earlier : row.steps) {
    if (&earlier == &step) return false;
    if (earlier.key == step.key && earlier.amount == step.amount && earlier.kind == step.kind) return true;
  }
  return false;
}

// A parameter repeated as it stands by an earlier step (each of three hits
// leaving the same status) shows one number.
bool param_offered_before(const ActionRow& row, const StepRow& step, size_t index) {
  const ParamValue& param = step.params[index];
  for (const StepRow& earlier : row.steps) {
    if (&earlier == &step) return false;
    for (const ParamValue& other : earlier.params)
      if (other.name == param.name && other.shown == param.shown && other.value == param.value) return true;
  }
  return false;
}

// The step refers to the row the definition holds, which lives as long as it.
// Only the first of repeated attacks records its result under the key.
ActionStepPtr make_step(const ActionRow& row, const StepRow& step, bool records) {
  const ActionRow* r = &row;
  const StepRow* s = &step;
  switch (step.kind) {
    case StepRow::Kind::ATTACK: {
      ActionStepPtr made = ActionStep::attack(
          [r, s](const ActionContext& c) {
            AttackRequest request(step_amount(*s, c), s->damage_type);
            if (s->sure) {
              request.can_evade = false;
              request.can_crit = false;
            }
            if (s->unevadable) request.can_evade = false;
            if (s->uncritical) request.can_crit = false;
            request.counts_as_normal_attack = s->normal_attack;
            for (const TermRow& term : s->terms) request.modifiers.push_back(term.make(ActionInputs(c)));
            if (s->adjust) s->adjust(*r, c, request);
            return request;
          },
          after_attack(row, step));
      return s->key.empty() || !records ? made : made->keyed(s->key.id());
    }
    case StepRow::Kind::STATUS:
      return ActionStep::status([s](const ActionContext& c) { return status_of(*s, s->key.id(), c); },
                                s->status.id());
    case StepRow::Kind::RESOURCE:
      return ActionStep::resource(s->key.id(), [s](const ActionContext& c) {
        if (s->fill) return ResourceRequest::fill(s->resource.id(), recipient(*s, c));
        ResourceRequest request(step_amount(*s, c), s->resource.id(), recipient(*s, c));
        if (s->lose) request.operation = ResourceRequest::Operation::LOSE;
        request.can_crit = s->crits;
        if (s->drains) {
          request.operation = ResourceRequest::Operation::DRAIN;
          request.drain_ratio = s->drain_ratio;
        }
        if (!s->reason.empty()) request.reason = s->reason.id();
        return request;
      });
    case StepRow::Kind::GOLD:
      return ActionStep::effects(
          [s](const ActionContext& c) { return EffectList{RuleEffect::gold(step_amount(*s, c))}; });
    case StepRow::Kind::EFFECTS:
      return ActionStep::effects([r, s](const ActionContext& c) { return s->effects(*r, c); });
  }
  return nullptr;
}

const TermRow* grown_term(const ActionRow& row, std::string_view stat) {
  for (const TermRow& term : row.grows)
    if (term.target.text == stat) return &term;
  return nullptr;
}

// A derived term's formula reads the owner's computed stats.
class ReaderInputs : public FormulaInputs {
 public:
  explicit ReaderInputs(const StatReader& reader) : reader_(reader) {}
  double stat(Id target) const override { return reader_.value(target); }
  bool knows_stats() const override { return true; }

 private:
  const StatReader& reader_;
};

double initial_balance(Id resource, const ActionContext& c) {
  if (resource == names::HP) return c.initial_hp;
  if (resource == names::MP) return c.initial_mp;
  return c.exact_gold;
}

std::shared_ptr<const ActionWindup> windup_of(const ActionRow& row) {
  const WindupRow& w = row.windup;
  const ActionRow* r = &row;
  ActionWindup::InterruptEffects interrupted = nullptr;
  if (w.interrupted) interrupted = [r](const RuleContext& c) { return r->windup.interrupted(*r, c); };
  auto rule = std::make_shared<ActionWindup>(w.clock, w.ticks, w.share.set() ? w.share.value() : 1.0,
                                             std::move(interrupted));
  if (w.hits.set()) rule->requiring_hits(count_of(w.hits.value(), 1, INT64_MAX));
  return rule;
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
  cooldown_per_round = row_.cooldown_per_round;
  normal_attack = row_.normal_attack;
  reads_shields = row_.reads_shields;
  listens_while_slotted = row_.listens_while_slotted;
  possession_disabled = row_.possession_disabled;
  for (Name feature : row_.features) action_features.push_back(feature.id());
  sound_profile = row_.sound_profile.id();
  if (row_.counter.kind == CounterRow::Kind::PROGRESS) {
    const int64_t maximum =
        row_.counter.maximum ? count_of((row_.n.*row_.counter.maximum).value(), 0, INT64_MAX) : 0;
    counter = ActionCounter::progress(Id(row_.counter.key), maximum);
    if (!row_.counter.source.empty()) {
      counter->from_source(Id(row_.counter.source));
      typed_references.push_back({Id(row_.counter.source), TypedReference::Kind::ENEMY});
    }
  } else if (row_.counter.kind == CounterRow::Kind::ACCUMULATED) {
    const TermRow* grown = grown_term(row_, row_.counter.key);
    if (grown && grown->amount.constant_only() && grown->amount.constant() > 0)
      counter = ActionCounter::accumulated(Id(row_.counter.key), grown->amount.constant());
    else
      text_problems_.push_back(wf::printf_format("The counter of %s counts no constant term it grows: %s",
                                                 id.str(), std::string(row_.counter.key)));
  }

  if (row_.windup.ticks > 0) {
    set_windup(windup_of(row_));
    if (row_.windup.hits.set()) text_.step("hits", row_.windup.hits, false);
    if (row_.windup.share.set()) text_.step("share", row_.windup.share, false);
  }
  text_.numbers(row_.n);
  for (const PoweredNumber& number : row_.powered) {
    if (number.shown == PoweredNumber::Shown::FORMULA)
      text_.step(number.key.text, number.base, true);
    else
      text_.powered(number.key.text, number.base, number.shown == PoweredNumber::Shown::COUNT);
  }
  if (!row_.cost.resource.empty()) text_.step("cost", row_.cost.share, false);
  if (!row_.priced.resource.empty())
    text_.step(row_.cost.resource.empty() ? "cost" : "price", row_.priced.amount, false);
  for (const StepRow& step : row_.steps) {
    if (step.kind == StepRow::Kind::STATUS || !step.status.empty())
      typed_references.push_back({step.status.id(), TypedReference::Kind::STATUS});
    for (size_t i = 0; i < step.params.size(); ++i) {
      const ParamValue& param = step.params[i];
      if (shares_placeholder(step, i) || param_offered_before(row_, step, i)) continue;
      text_.step(param.shown.empty() ? param.name.text : param.shown.text, param.value, false, true);
    }
    const bool numbered = step.kind == StepRow::Kind::ATTACK || step.kind == StepRow::Kind::GOLD ||
                          (step.kind == StepRow::Kind::RESOURCE && !step.fill);
    if (offered_before(row_, step)) continue;
    const Name shown = step.shown.empty() ? step.key : step.shown;
    if (numbered && !shown.empty()) text_.step(shown.text, step.amount, step.scaled_by_power, false, step.times);
    for (const TermRow& term : step.terms) text_.term(term);
  }
  for (const auto* list : {&row_.terms, &row_.grows})
    for (const TermRow& term : *list) text_.term(term);
  for (const TermRow& term : row_.derived) text_.term(term);
  text_.bind(texts, *this, text_problems_, row_.base.id());
  description_lines = text_.action_lines();
}

DefinitionTable::Hooks RowAction::hooks_of(const ActionRow& row) {
  return {.before = row.before != nullptr,
          .on_acquired = row.acquired != nullptr,
          .react = row.react != nullptr || row.windup.ticks > 0};
}

std::vector<std::string> RowAction::validate() const {
  std::vector<std::string> errors = ActionDefinition::validate();
  errors.insert(errors.end(), text_problems_.begin(), text_problems_.end());
  for (const TermRow& term : row_.derived)
    for (const FormulaPart& part : term.amount.parts())
      if (part.source != FormulaPart::Source::STAT)
        errors.push_back(wf::printf_format("A derived term of %s reads more than stats: %s", id.str(),
                                           std::string(part.name)));
  return errors;
}

CostPlan RowAction::costs(const ActionContext& context) const {
  if (row_.costs) return row_.costs(row_, context);
  CostPlan plan = ActionDefinition::costs(context);
  if (!row_.cost.resource.empty()) {
    const Id resource = row_.cost.resource.id();
    plan.add_fraction(resource, initial_balance(resource, context), row_.cost.share(context));
  }
  if (!row_.priced.resource.empty())
    plan.add(row_.priced.resource.id(), std::fmax(0.0, row_.priced.amount(context)));
  return plan;
}

ActionSteps RowAction::steps(const ActionContext& context) const {
  ActionSteps out;
  out.reserve(row_.steps.size());
  for (const StepRow& step : row_.steps) {
    const int64_t runs =
        step.repeat_count ? std::clamp<int64_t>(step.repeat_count(row_, context), 0, MOST_STEP_REPEATS) : 1;
    for (int64_t run = 0; run < runs; ++run)
      out.push_back(make_step(row_, step, run == 0 && !offered_before(row_, step)));
  }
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
  std::vector<ValueModifier> out;
  if (!row_.terms.empty()) out = make_terms(row_.terms, ModifierInputs(context));
  if (row_.modifiers) {
    std::vector<ValueModifier> more = row_.modifiers(row_, context);
    out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  return out;
}

std::vector<AttributeConversion> RowAction::conversions(const ModifierContext&) const {
  std::vector<AttributeConversion> out;
  for (const TermRow& term : row_.derived) {
    std::vector<Id> inputs;
    for (const FormulaPart& part : term.amount.parts()) inputs.emplace_back(part.name);
    const TermRow* t = &term;
    out.emplace_back(term.make(FormulaInputs()), std::move(inputs),
                     [t](const StatReader& reader) { return t->amount.evaluate(ReaderInputs(reader)); });
  }
  return out;
}

std::vector<ValueModifier> RowAction::declared_terms() const {
  std::vector<ValueModifier> out = make_terms(row_.terms, FormulaInputs());
  std::vector<ValueModifier> grown = make_terms(row_.grows, FormulaInputs());
  out.insert(out.end(), grown.begin(), grown.end());
  return out;
}

double PoweredNumber::in(const ActionContext& context) const {
  const double value = base.evaluate(ActionInputs(context));
  return shown == Shown::COUNT ? static_cast<double>(context.scaled_count(value)) : context.scaled(value);
}

EffectList RowAction::on_acquired(const RuleContext& context) const {
  return row_.acquired ? row_.acquired(row_, context) : EffectList();
}

RuleAdjustments RowAction::shield_budgets(const ContentContext& context) const {
  return row_.shields ? row_.shields(row_, context) : RuleAdjustments();
}

ActionStepPtr row_step(const ActionRow& row, size_t index) {
  return make_step(row, row.steps[index], false);
}

ActionSteps repeat_step(const ActionRow& row, size_t index, const Formula& count) {
  ActionSteps more;
  for (int64_t i = 1; i < count_of(count.value(), 1, 128); ++i) more.push_back(row_step(row, index));
  return more;
}

EffectList grow_each_turn(const ActionRow& row, const GameFact& fact, const RuleContext& context) {
  if (!turn_end_of_owner(fact, context)) return {};
  return accumulate_terms(context, row.grows);
}

EffectList grow_each_action(const ActionRow& row, const GameFact& fact, const RuleContext& context) {
  if (!action_end_of_owner(fact, context) || !context.battle_active || !owner_alive(context)) return {};
  return accumulate_terms(context, row.grows);
}

const ActionRow& row_of(std::span<const ActionRow> rows, std::string_view id) {
  for (const ActionRow& row : rows)
    if (row.id.text == id) return row;
  WF_CHECK(false, "No action row %s", std::string(id));
  __builtin_unreachable();
}

void add_rows(DefinitionTable& table, std::span<const ActionRow> rows) {
  for (const ActionRow& row : rows) table.add<RowAction>(std::string(row.id.text), row);
}

}  // namespace wf::content
