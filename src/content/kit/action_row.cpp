/*
 * Turns a table row of plain data and hook pointers into an action definition. The constructor
 * copies the row's fields and binds its numbers to the text, so description and execution read the
 * same formulas. For an execution, steps() walks the row through append_steps, which repeats steps
 * and nests luck checks with their branches. Repeat counts are taken while that list is built, but
 * amounts are evaluated later, when a step's callback is called. Those callbacks hold plain
 * pointers into the row, so the row must outlive every step made from it.
 */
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
  // The quantity is multiplied in before the power: an amount of 10 with a quantity of 3 gives 30,
  // and 30 is what gets scaled.
  if (!step.times.empty()) value = Numeric::product(value, ActionInputs(c).quantity(step.times));
  return step.scaled_by_power ? c.scaled(value) : value;
}

Id recipient(const StepRow& step, const ActionContext& c) {
  return step.who == Who::SELF ? c.actor_id : c.target_id;
}

EffectRef status_of(const ActionRow& row, const StepRow& step, Id key, const ActionContext& c) {
  Dict data;
  if (step.params_hook) data = step.params_hook(row, c);
  // The row's own parameters are set after the hook's, so under a shared name the row's value is
  // the one that stays.
  for (const ParamValue& param : step.params)
    data.set(param.name.id(), param.value.evaluate(ActionInputs(c)));
  return RuleEffect::status(step.status.id(), recipient(step, c), key, std::move(data));
}

// What follows an attack: the status a hit leaves, then the row's own effects.
AttackResult::After after_attack(const ActionRow& row, const StepRow& step) {
  // A null callback means that nothing follows the attack.
  if (step.status.empty() && step.after == nullptr) return nullptr;
  const ActionRow* r = &row;
  const StepRow* s = &step;
  // The callback runs after this function has returned, so it captures pointers to the row and
  // step and not the reference parameters.
  return [r, s](ActionContext& c, const AttackResult& result) {
    EffectList effects;
    // The status needs a hit, while the after hook below also runs on a miss and has to read the
    // result itself. The status goes first in the list, ahead of the hook's effects.
    if (!s->status.empty() && result.hit) effects.push_back(status_of(*r, *s, s->status_key.id(), c));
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
  // A parameter without a placeholder of its own is shown by its name and shares nothing. Two
  // parameters shown as "amount" share it only if their formulas are equal; with different
  // formulas both are bound.
  if (param.shown.empty()) return false;
  for (size_t i = 0; i < index; ++i)
    if (step.params[i].shown == param.shown && step.params[i].value == param.value) return true;
  return false;
}

// A step repeated as it stands (the same key and number) shows one number.
bool offered_before(const ActionRow& row, const StepRow& step) {
  for (const StepRow& earlier : row.steps) {
    // The scan stops at the step itself, found by address, so the step must be an element of
    // row.steps and not a copy. Only earlier steps count, which leaves the first of several equal
    // steps to show the number and record the result.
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
    // Again by address: parameters of the same step are left to shares_placeholder.
    if (&earlier == &step) return false;
    for (const ParamValue& other : earlier.params)
      if (other.name == param.name && other.shown == param.shown && other.value == param.value) return true;
  }
  return false;
}

// The step refers to the row the definition holds, which lives as long as it.
// Only the first of repeated attacks records its result under the key.
ActionStepPtr make_step(const ActionRow& row, const StepRow& step, bool records) {
  // Returns null for a luck check, so callers must sort those out first: append_steps sends them
  // to check_step and row_step refuses them. The records flag matters only to attacks; status and
  // resource steps keep their key either way.
  const ActionRow* r = &row;
  const StepRow* s = &step;
  switch (step.kind) {
    case StepRow::Kind::ATTACK: {
      ActionStepPtr made = ActionStep::attack(
          [r, s](const ActionContext& c) {
            AttackRequest request(step_amount(*s, c), s->damage_type);
            // A sure hit clears both flags; unevadable and uncritical clear one each, so an
            // unevadable attack can still be critical.
            if (s->sure) {
              request.can_evade = false;
              request.can_crit = false;
            }
            if (s->unevadable) request.can_evade = false;
            if (s->uncritical) request.can_crit = false;
            request.counts_as_normal_attack = s->normal_attack;
            for (const TermRow& term : s->terms) request.modifiers.push_back(term.make(ActionInputs(c)));
            // Runs last, so the hook sees the finished request and can override any of the
            // settings above.
            if (s->adjust) s->adjust(*r, c, request);
            return request;
          },
          after_attack(row, step));
      // An attack without a key, or one that must not record, stays unkeyed, so a repeat does not
      // record under the key of the first.
      return s->key.empty() || !records ? made : made->keyed(s->key.id());
    }
    case StepRow::Kind::STATUS:
      return ActionStep::status([r, s](const ActionContext& c) { return status_of(*r, *s, s->key.id(), c); },
                                s->status.id());
    case StepRow::Kind::RESOURCE:
      return ActionStep::resource(s->key.id(), [s](const ActionContext& c) {
        // A refill returns before an amount is computed, so the amount and the lose, crit, drain
        // and reason settings have no effect on it.
        if (s->fill) return ResourceRequest::fill(s->resource.id(), recipient(*s, c));
        ResourceRequest request(step_amount(*s, c), s->resource.id(), recipient(*s, c));
        if (s->lose) request.operation = ResourceRequest::Operation::LOSE;
        request.can_crit = s->crits;
        // Comes after the lose setting and replaces its operation when a step has both.
        if (s->drains) {
          request.operation = ResourceRequest::Operation::DRAIN;
          request.drain_ratio = s->drain_ratio;
        }
        // Without a reason in the row, the request keeps its default one.
        if (!s->reason.empty()) request.reason = s->reason.id();
        return request;
      });
    case StepRow::Kind::GOLD:
      return ActionStep::effects(
          [s](const ActionContext& c) { return EffectList{RuleEffect::gold(step_amount(*s, c))}; });
    case StepRow::Kind::EFFECTS:
      return ActionStep::effects([r, s](const ActionContext& c) { return s->effects(*r, c); });
    case StepRow::Kind::LUCKY:
      break;  // made with its branches by check_step
  }
  return nullptr;
}

int64_t runs_of(const ActionRow& row, const StepRow& step, const ActionContext& c) {
  // A step without a hook runs once. A hook result of 0 or less drops the step, and for a luck
  // check its branches too; 500 is cut to 128.
  return step.repeat_count ? std::clamp<int64_t>(step.repeat_count(row, c), 0, MOST_STEP_REPEATS) : 1;
}

// A repeated check's key and its branch's resource keys, numbered by the run.
Id numbered(Name key, int64_t run) {
  // Runs count from 0 but keys from 1: "winner" in run 0 becomes "winner_1".
  return Id(std::string(key.text) + "_" + std::to_string(run + 1));
}

// Where the step and, for a check, its branches end among the row's steps.
size_t step_end(const ActionRow& row, size_t index) {
  const StepRow& step = row.steps[index];
  if (step.kind != StepRow::Kind::LUCKY) return index + 1;
  size_t end = index + 1;
  // A nested check counts as one taken step together with its own branches. A check at index 0
  // with one success and one failure step ends at 3; if the step at index 1 is itself a check with
  // one success step, the outer one ends at 4. The walk stops at the end of the row even if the
  // counts ask for more.
  for (size_t taken = 0; taken < size_t{step.success_steps} + step.failure_steps && end < row.steps.size();
       ++taken)
    end = step_end(row, end);
  return end;
}

// Declared ahead because the calls form a circle: append_steps calls check_step, which calls
// branch_of, which calls append_steps for the branch.
void append_steps(const ActionRow& row, size_t first, size_t end, const ActionContext& c, int64_t check_run,
                  ActionSteps& out);

// The branch of a check: the given count of the row's steps from first.
ActionSteps branch_of(const ActionRow& row, size_t& first, size_t count, const ActionContext& c,
                      int64_t check_run) {
  size_t end = first;
  for (size_t taken = 0; taken < count && end < row.steps.size(); ++taken) end = step_end(row, end);
  ActionSteps branch;
  append_steps(row, first, end, c, check_run, branch);
  // Moves the caller's position past this branch, so the next call begins where this one ended.
  first = end;
  return branch;
}

ActionStepPtr check_step(const ActionRow& row, size_t index, const ActionContext& c, int64_t run,
                         bool repeated) {
  const StepRow* s = &row.steps[index];
  // A run of -1 tells the branch that its check is not repeated, so its resource keys stay as
  // written.
  const int64_t numbered_run = repeated ? run : -1;
  size_t first = index + 1;
  // Success must be taken before failure, since both calls advance the same position. Both
  // branches are built here, before the outcome is known, so their repeat hooks run for the branch
  // that is not taken as well.
  ActionSteps success = branch_of(row, first, s->success_steps, c, numbered_run);
  ActionSteps failure = branch_of(row, first, s->failure_steps, c, numbered_run);
  // The formula holds a fraction and the check takes a percent: 0.4 is passed as 40.
  return ActionStep::luck_check(
      repeated ? numbered(s->key, run) : s->key.id(),
      [s](const ActionContext& context) { return Numeric::product(s->amount(context), 100.0); },
      std::move(success), std::move(failure));
}

// The row's steps from first to end as they run in this execution: each as
// often as it repeats, a check with its branches.
void append_steps(const ActionRow& row, size_t first, size_t end, const ActionContext& c, int64_t check_run,
                  ActionSteps& out) {
  // Advancing by step_end jumps over a check's branches, which would otherwise run a second time
  // as plain steps of the row.
  for (size_t index = first; index < end; index = step_end(row, index)) {
    const StepRow& step = row.steps[index];
    // Counted once before the loop, so every run of the step works from the same count.
    const int64_t runs = runs_of(row, step, c);
    for (int64_t run = 0; run < runs; ++run) {
      if (step.kind == StepRow::Kind::LUCKY) {
        // A check is numbered only when it runs more than once; if its hook counts 1, the plain
        // key stays.
        out.push_back(check_step(row, index, c, run, runs > 1));
        continue;
      }
      // An attack records only in its first run, outside a repeated check or in that check's first
      // run, and only if no equal step came earlier in the row. Without these conditions several
      // attacks would record under one key.
      ActionStepPtr made = make_step(row, step, run == 0 && check_run <= 0 && !offered_before(row, step));
      // Within a repeated check each run needs its own resource key: "refund" in the second run,
      // with check_run 1, becomes "refund_2".
      if (check_run >= 0 && step.kind == StepRow::Kind::RESOURCE && !step.key.empty())
        made->result_key = numbered(step.key, check_run);
      out.push_back(std::move(made));
    }
  }
}

// The first growing term on the stat, or null when the row grows none.
const TermRow* grown_term(const ActionRow& row, std::string_view stat) {
  for (const TermRow& term : row.grows)
    if (term.target.text == stat) return &term;
  return nullptr;
}

double initial_balance(Id resource, const ActionContext& c) {
  if (resource == names::HP) return c.initial_hp;
  if (resource == names::MP) return c.initial_mp;
  // Every resource other than HP and MP is read as gold, so a cost share of a new resource needs
  // its own branch here.
  return c.exact_gold;
}

std::shared_ptr<const ActionWindup> windup_of(const ActionRow& row) {
  const WindupRow& w = row.windup;
  const ActionRow* r = &row;
  ActionWindup::InterruptEffects interrupted = nullptr;
  if (w.interrupted) interrupted = [r](const RuleContext& c) { return r->windup.interrupted(*r, c); };
  // An unset share is passed as 1.0, the whole of it. The interrupt callback stays null when the
  // row has no hook for it.
  auto rule = std::make_shared<ActionWindup>(w.clock, w.ticks, w.share.set() ? w.share.value() : 1.0,
                                             std::move(interrupted));
  // Hits are required only when the row sets them, and then at least 1.
  if (w.hits.set()) rule->requiring_hits(count_of(w.hits.value(), 1, INT64_MAX));
  return rule;
}

}  // namespace

// Copies the row to the heap, so the definition does not depend on the lifetime of the caller's
// row.
RowAction::RowAction(const ActionRow& row, const ContentTexts* texts)
    : RowAction(std::make_shared<const ActionRow>(row), texts) {}

// row_ refers to what held_ owns, so held_ must stay declared before row_ in the class: members
// are initialized in order of declaration.
RowAction::RowAction(SharedRow<ActionRow> row, const ContentTexts* texts)
    : held_(std::move(row)), row_(*held_) {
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
  reads_increases = row_.reads_increases;
  listens_while_slotted = row_.listens_while_slotted;
  possession_disabled = row_.possession_disabled;
  for (const Name& feature : row_.features) action_features.push_back(feature.id());
  sound_profile = row_.sound_profile.id();
  // The maximum is a pointer to one of the row's own numbers; without one the counter gets 0.
  const int64_t maximum =
      row_.counter.maximum ? count_of((row_.n.*row_.counter.maximum).value(), 0, INT64_MAX) : 0;
  if (row_.counter.kind == CounterRow::Kind::PROGRESS) {
    counter = ActionCounter::progress(Id(row_.counter.key), maximum);
    if (!row_.counter.source.empty()) {
      counter->from_source(Id(row_.counter.source));
      // A progress counter that reads another definition also lists it as an enemy reference; a
      // collection counter with a source does not.
      typed_references.push_back({Id(row_.counter.source), TypedReference::Kind::ENEMY});
    }
  } else if (row_.counter.kind == CounterRow::Kind::COLLECTION) {
    counter = ActionCounter::collection_size(Id(row_.counter.key), maximum);
    if (!row_.counter.source.empty()) counter->from_source(Id(row_.counter.source));
  } else if (row_.counter.kind == CounterRow::Kind::ACCUMULATED) {
    const TermRow* grown = grown_term(row_, row_.counter.key);
    // The counter is given the amount of one gain, which must be a fixed number above 0. A term
    // that depends on a stat has no such single amount, so the row gets a note and no counter.
    if (grown && grown->amount.constant_only() && grown->amount.constant() > 0)
      counter = ActionCounter::accumulated(Id(row_.counter.key), grown->amount.constant());
    else
      note(wf::printf_format("The counter of %s counts no constant term it grows: %s", id.str(),
                             std::string(row_.counter.key)));
  }

  if (row_.windup.ticks > 0) {
    set_windup(windup_of(row_));
    // Bound only when set, so a text can show {hits} or {share} just for a wind-up that uses it.
    if (row_.windup.hits.set()) binding().step("hits", row_.windup.hits, false);
    if (row_.windup.share.set()) binding().step("share", row_.windup.share, false);
  }
  binding().numbers(row_.n);
  // Renaming works on numbers that are already bound, so it follows the line above. A null pointer
  // or a failed rename leaves a note.
  for (const NumberShown& named : row_.named)
    if (named.number == nullptr || !binding().rename_number(row_.n, named.number, named.shown.text))
      note(wf::printf_format("%s shows a number it does not set as {%s}", id.str(),
                             std::string(named.shown.text)));
  // A formula is bound like the number of a scaled step; values and counts go through powered,
  // whose last argument marks a count.
  for (const PoweredNumber& number : row_.powered) {
    if (number.shown == PoweredNumber::Shown::FORMULA)
      binding().step(number.key.text, number.base, true);
    else
      binding().powered(number.key.text, number.base, number.shown == PoweredNumber::Shown::COUNT);
  }
  if (!row_.cost.resource.empty()) binding().step("cost", row_.cost.share, false);
  // {cost} belongs to the share when the row has one, and the computed cost then becomes {price};
  // alone, the computed cost takes {cost}.
  if (!row_.priced.resource.empty())
    binding().step(row_.cost.resource.empty() ? "cost" : "price", row_.priced.amount, false);
  for (const StepRow& step : row_.steps) {
    // An attack that leaves a status on a hit refers to that status just as a status step does.
    if (step.kind == StepRow::Kind::STATUS || !step.status.empty())
      typed_references.push_back(
          {step.status.id(), TypedReference::Kind::STATUS, TypedReference::How::APPLIES});
    // Parameters come before the offered_before test below, because a step that repeats an earlier
    // key and amount can still pass parameters of its own. Each parameter is checked for repeats
    // separately.
    for (size_t i = 0; i < step.params.size(); ++i) {
      const ParamValue& param = step.params[i];
      if (shares_placeholder(step, i) || param_offered_before(row_, step, i)) continue;
      binding().step(param.shown.empty() ? param.name.text : param.shown.text, param.value, false, true);
    }
    // Status steps, effects steps and refills have no amount to show.
    const bool numbered = step.kind == StepRow::Kind::ATTACK || step.kind == StepRow::Kind::GOLD ||
                          step.kind == StepRow::Kind::LUCKY ||
                          (step.kind == StepRow::Kind::RESOURCE && !step.fill);
    // Skips the number, the figure and the terms of a repeated step together, since the earlier
    // step has already bound them.
    if (offered_before(row_, step)) continue;
    const Name shown = step.shown.empty() ? step.key : step.shown;
    // A step with neither a key nor a placeholder has no name to be shown under, so its number
    // stays out of the text.
    if (numbered && !shown.empty())
      binding().step(shown.text, step.amount, step.scaled_by_power, false, step.times,
                     step.framed ? step.key.text : std::string_view());
    if (!step.figure_key.empty()) binding().step(step.figure_key.text, step.figure, false);
    for (const TermRow& term : step.terms) binding().term(term);
  }
  for (const auto* list : {&row_.terms, &row_.grows})
    for (const TermRow& term : *list) binding().term(term);
  for (const TermRow& term : row_.derived) binding().term(term);
  // The base's id goes along so that a variant can show the base's lines. The description is read
  // only after this, once every number and term above is bound.
  bind_texts(texts, row_.base.id());
  description_lines = binding().action_lines();
}

DefinitionTable::Hooks RowAction::hooks_of(const ActionRow& row) {
  // A wind-up asks for react even without a hook in the row, because RowAction::react then falls
  // back to the base class.
  return {.before = row.before != nullptr,
          .on_acquired = row.acquired != nullptr,
          .react = row.react != nullptr || row.windup.ticks > 0};
}

std::vector<std::string> RowAction::validate() const {
  std::vector<std::string> errors = with_problems(ActionDefinition::validate());
  for (size_t i = 0; i < row_.steps.size(); ++i) {
    const StepRow& step = row_.steps[i];
    // A check at index 1 of a four-step row with one step in each branch needs 1 + 1 + 1 + 1 = 4
    // and fits; at index 2 it needs 5 and is reported.
    if (step.kind == StepRow::Kind::LUCKY &&
        i + 1 + step.success_steps + step.failure_steps > row_.steps.size())
      errors.push_back(wf::printf_format("A luck check of %s has branches beyond its steps", id.str()));
  }
  // Derived terms become attribute conversions, and conversions() evaluates nothing from its
  // context, so each part has to be a stat.
  for (const TermRow& term : row_.derived)
    for (const FormulaPart& part : term.amount.parts())
      if (part.source() != FormulaPart::Source::STAT)
        errors.push_back(wf::printf_format("A derived term of %s reads more than stats: %s", id.str(),
                                           std::string(part.name())));
  return errors;
}

CostPlan RowAction::costs(const ActionContext& context) const {
  // A costs hook replaces the whole plan, including the MP cost of the base class and the row's
  // share and price.
  if (row_.costs) return row_.costs(row_, context);
  CostPlan plan = ActionDefinition::costs(context);
  if (!row_.cost.resource.empty()) {
    const Id resource = row_.cost.resource.id();
    // The share is taken of the starting balance, not the current one: 0.25 of 80 HP at the start
    // costs 20 even if HP has changed since.
    plan.add_fraction(resource, initial_balance(resource, context), row_.cost.share(context));
  }
  if (!row_.priced.resource.empty())
    plan.add(row_.priced.resource.id(), std::fmax(0.0, row_.priced.amount(context)));
  return plan;
}

ActionSteps RowAction::steps(const ActionContext& context) const {
  ActionSteps out;
  out.reserve(row_.steps.size());
  // The -1 says that these steps are not inside a repeated check. The build hook's steps follow
  // all of the row's own.
  append_steps(row_, 0, row_.steps.size(), context, -1, out);
  if (row_.build) {
    ActionSteps more = row_.build(row_, context);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

EffectList RowAction::react(const GameFact& fact, const RuleContext& context) const {
  // A react hook replaces the base reaction; the two do not both run.
  return row_.react ? row_.react(row_, fact, context) : ActionDefinition::react(fact, context);
}

void RowAction::before(AdjustmentPhase phase, const AdjustmentContext& context, RuleAdjustments& out) const {
  if (row_.before) row_.before(row_, phase, context, out);
}

// The growing terms are left out here: the grow hooks add those through accumulate_terms. A
// modifiers hook adds to the standing terms and does not replace them.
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
  return derived_conversions({row_.derived.begin(), row_.derived.size()});
}

// Made with empty inputs, since no action or owner is at hand. Unlike modifiers, this includes the
// growing terms, so it covers whatever the row can contribute as a term.
std::vector<ValueModifier> RowAction::declared_terms() const {
  std::vector<ValueModifier> out = make_terms(row_.terms, FormulaInputs());
  std::vector<ValueModifier> grown = make_terms(row_.grows, FormulaInputs());
  out.insert(out.end(), grown.begin(), grown.end());
  return out;
}

double PoweredNumber::in(const ActionContext& context) const {
  const double value = base.evaluate(ActionInputs(context));
  // Only a count is turned into a whole number; a formula is scaled the same way as a value.
  return shown == Shown::COUNT ? static_cast<double>(context.scaled_count(value)) : context.scaled(value);
}

EffectList RowAction::on_acquired(const RuleContext& context) const {
  return row_.acquired ? row_.acquired(row_, context) : EffectList();
}

RuleAdjustments RowAction::shield_budgets(const ContentContext& context) const {
  return row_.shields ? row_.shields(row_, context) : RuleAdjustments();
}

ActionStepPtr row_step(const ActionRow& row, size_t index) {
  // make_step would return null for a luck check, so this stops with the row's id instead. The
  // index itself is not checked and must lie within the steps.
  WF_CHECK(row.steps[index].kind != StepRow::Kind::LUCKY, "A luck check of %s is made with its branches",
           std::string(row.id.text));
  return make_step(row, row.steps[index], false);
}

int64_t times_of_a(const ActionRow& row, const ActionContext&) {
  return count_of(row.n.a.value(), 1, MOST_STEP_REPEATS);
}

ActionSteps repeat_step(const ActionRow& row, size_t index, const Formula& count) {
  ActionSteps more;
  // Starts at 1 because the row's own step is the first run: a count of 3 makes two more, and a
  // count of 1 makes none.
  for (int64_t i = 1; i < count_of(count.value(), 1, 128); ++i) more.push_back(row_step(row, index));
  return more;
}

std::vector<Id> slotted_of_category(const ActionContext& context, Id category) {
  std::vector<Id> ids;
  for (const Dict& entry : context.loadout) {
    const Value* kind = entry.find(Id("category"));
    const Value* id = entry.find(Id("id"));
    // An entry whose category or id is missing or not a string is passed over.
    if (kind && kind->is_string() && kind->as_id() == category && id && id->is_string())
      ids.push_back(id->as_id());
  }
  return ids;
}

// Facts other than the end of the owner's turn give no effects, so the hook can be called for any
// fact.
EffectList grow_each_turn(const ActionRow& row, const GameFact& fact, const RuleContext& context) {
  if (!turn_end_of_owner(fact, context)) return {};
  return accumulate_terms(context, row.grows);
}

EffectList grow_each_action(const ActionRow& row, const GameFact& fact, const RuleContext& context) {
  // Beyond the owner's action end, this also asks for an active battle and a living owner.
  if (!action_end_of_owner(fact, context) || !context.battle_active || !owner_alive(context)) return {};
  return accumulate_terms(context, row.grows);
}

// Returns a reference into the caller's rows, valid only as long as they are. If an id appears
// twice, the first one is found.
const ActionRow& row_of(std::span<const ActionRow> rows, std::string_view id) {
  for (const ActionRow& row : rows)
    if (row.id.text == id) return row;
  WF_CHECK(false, "No action row %s", std::string(id));
  // Tells the compiler that nothing returns past the failed check, since there is no row to
  // return.
  __builtin_unreachable();
}

void add_rows(DefinitionTable& table, std::span<const ActionRow> rows) {
  for (const ActionRow& row : rows) table.add<RowAction>(std::string(row.id.text), row);
}

}  // namespace wf::content
