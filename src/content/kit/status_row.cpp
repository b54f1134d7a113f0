/*
 * Turns a StatusRow into a working status definition. Construction copies the row's plain fields
 * into the inherited ones, makes its terms once and binds its numbers to the texts. After that the
 * methods mostly forward to the row's hooks, and a null hook gives an empty, false or inherited
 * answer. hooks_of() works from the row alone, before any query, so its flags must stay in step
 * with what the methods read and return.
 */
#include "content/kit/status_row.h"

#include <optional>

#include "content/kit/row_support.h"
#include "model/contexts/adjustment_context.h"
#include "model/contexts/modifier_context.h"
#include "model/contexts/rule_context.h"
#include "model/values/numeric.h"
#include "platform/printf_format.h"
#include "stats/attribute_exchange.h"

namespace wf::content {

std::string icon_file(Name key) {
  return key.empty() ? std::string() : "assets/ui/icons/" + std::string(key.text) + ".png";
}

RowStatus::RowStatus(const StatusRow& row, const ContentTexts* texts)
    : RowStatus(std::make_shared<const StatusRow>(row), texts) {}

// held_ must be initialised before row_, which refers into it; the order of declaration in the
// class ensures that. The body reads row_, because the parameter has been moved from by then.
RowStatus::RowStatus(SharedRow<StatusRow> row, const ContentTexts* texts)
    : held_(std::move(row)), row_(*held_) {
  take_common_fields(row_, *this);
  for (const Category& category : row_.categories) categories.push_back(category.id());
  clock = row_.clock;
  duration = row_.duration;
  stacking = row_.stacking;
  stack_scope = row_.stack_scope;
  StatusDefinition::binding = row_.binding;  // not the text binding
  consume = row_.consume;
  ends_with_battle = row_.ends_with_battle;
  snapshot_caster = row_.snapshot_caster;
  counts_current_tick = row_.counts_current_tick;
  scope = query_of(row_.scope);
  for (const Name& key : row_.accumulated_keys) accumulated_keys.push_back(key.id());
  depletion_key = row_.depletion_key.id();
  // A tick hook alone makes the status periodic, so the row has no separate flag to keep in step.
  periodic = row_.tick != nullptr;
  tick_reads_status = row_.tick_reads_status;  // on_tick is final: the row's tick is the one

  // modifiers() pairs prepared_[i] with row_.terms[i], so count and order must match the row. No
  // inputs exist yet: an amount with parts is only a placeholder until modifiers() evaluates it.
  prepared_ = make_terms(row_.terms, FormulaInputs());
  duration_text_ = num(static_cast<double>(row_.duration));
  binding().optional("duration", duration_text_);
  binding().numbers(row_.n);
  for (const ParamRow& param : row_.params) binding().param(param.name.text, param.show);
  for (const TermRow& term : row_.terms) binding().term(term);
  // Comes after the duration, numbers, parameters and terms have been given to the binding, since
  // the texts may show any of them.
  bind_texts(texts);
}

namespace {

// A term read from the parameters the applier passed, or a constant: what
// the status's progress holds alone, never its owner.
bool reads_only_params(const TermRow& term) {
  // One part from another source, or a parameter with a non-empty per(), refuses the whole term.
  // An amount without parts passes.
  for (const FormulaPart& part : term.amount.parts())
    if (part.source() != FormulaPart::Source::PARAM || !part.per().empty()) return false;
  return true;
}

}  // namespace

DefinitionTable::Hooks RowStatus::hooks_of(const StatusRow& row) {
  // A build hears of modifiers(), which gives nothing without terms, and of
  // the row's tag hook and swaps. The modifiers hook may read anything unless
  // the row says it reads only the progress; the row's terms and progress
  // terms read the progress at most.
  bool reads_run = row.modifiers != nullptr && !row.modifiers_read_only_progress;
  // One term that reads more than parameters is enough. With no modifiers hook, a single parameter
  // term leaves this false, and adding a term that reads the owner turns it true.
  for (const TermRow& term : row.terms) reads_run = reads_run || !reads_only_params(term);
  const bool beyond_modifiers = row.tags != nullptr || !row.swaps.empty();
  // A row with only a swap still gets build_hooks through beyond_modifiers, although its
  // modifiers() is empty. Grants have their own flag and do not count as a build hook.
  return {.before = row.before != nullptr,
          .on_acquired = false,
          .react = row.react != nullptr,
          .build_hooks =
              !row.terms.empty() || row.from_progress.on || row.modifiers != nullptr || beyond_modifiers,
          .stat_hooks_read_run = reads_run,
          .beyond_modifiers = beyond_modifiers,
          .before_reads_question = row.before_reads_question,
          .react_reads_fact = row.react_reads_fact,
          .react_reads_owner = row.react_reads_owner,
          .grants = row.grants != nullptr};
}

std::vector<std::string> RowStatus::validate() const {
  // Problems are gathered, not stopped at the first, so one run reports them all. An undeclared
  // parameter read by two terms is listed twice.
  std::vector<std::string> errors = with_problems(StatusDefinition::validate());
  for (const TermRow& term : row_.terms)
    for (const FormulaPart& part : term.amount.parts()) {
      if (part.source() != FormulaPart::Source::PARAM) continue;
      bool declared = false;
      for (const ParamRow& param : row_.params) declared = declared || param.name.text == part.name();
      if (!declared)
        errors.push_back(wf::printf_format("A term of %s reads the undeclared parameter %s", id.str(),
                                           std::string(part.name())));
    }
  // A duration of 1, the row's default, passes; 0 and negative values are reported.
  if (duration < 1) errors.push_back(wf::printf_format("Status duration must be at least 1: %s", id.str()));
  return errors;
}

std::vector<ValueModifier> RowStatus::modifiers(const ModifierContext& context) const {
  // A row of a hook alone answers the hook's own list.
  if (prepared_.empty() && !row_.from_progress.on && row_.modifiers) return hook_terms(context);
  std::vector<ValueModifier> out = prepared_;
  std::optional<ModifierInputs> inputs;  // made once, and only for a term that reads the owner
  // out must hold only the prepared terms during this loop. Progress and hook terms are appended
  // afterwards, otherwise row_.terms[i] would run past the row's terms.
  for (size_t i = 0; i < out.size(); ++i) {
    const Formula& amount = row_.terms[i].amount;
    // A constant amount is already final in prepared_, so a row of constants never builds the
    // inputs.
    if (amount.constant_only()) continue;
    if (!inputs) inputs.emplace(context);
    out[i].amount = Numeric::normalized(amount.evaluate(*inputs));
  }
  if (row_.from_progress.on) {
    std::vector<ValueModifier> entries = entry_terms(context.progress(), row_.from_progress.key, shapes());
    out.insert(out.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
  }
  if (row_.modifiers) {
    std::vector<ValueModifier> more = hook_terms(context);
    out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  return out;
}

// Callers check first that the row has a modifiers hook. Cutting the context down to the progress
// holds the hook to its promise, on which hooks_of() relies when it reports that the run is not
// read.
std::vector<ValueModifier> RowStatus::hook_terms(const ModifierContext& context) const {
  return row_.modifiers_read_only_progress ? row_.modifiers(row_, ModifierContext::progress_only(context))
                                           : row_.modifiers(row_, context);
}

void RowStatus::before(AdjustmentPhase phase, const AdjustmentContext& context, RuleAdjustments& out) const {
  // may_answer() also covers a null hook, so the call behind it needs no check of its own. A
  // derived class that overrides may_answer() must keep that guarantee.
  if (may_answer(phase, context.question())) row_.before(row_, phase, context, out);
}

// Without a before hook the answer is false even if asks is set; with before and no asks it is
// true.
bool RowStatus::may_answer(AdjustmentPhase phase, const AdjustmentQuestion& question) const {
  return row_.before && (!row_.asks || row_.asks(row_, phase, question));
}

// Does not consult hears, unlike before() with asks. The hook must therefore cope with a fact that
// may_react() would refuse.
EffectList RowStatus::react(const GameFact& fact, const RuleContext& context) const {
  return row_.react ? row_.react(row_, fact, context) : EffectList();
}

bool RowStatus::may_react(const GameFact& fact, const FactQuestion& question) const {
  return row_.react && (!row_.hears || row_.hears(row_, fact, question));
}

EffectList RowStatus::on_tick(const RuleContext& context) const {
  return row_.tick ? row_.tick(row_, context) : EffectList();
}

RuleAdjustments RowStatus::shield_budgets(const ContentContext& context) const {
  return row_.shield_budgets ? row_.shield_budgets(row_, context) : RuleAdjustments();
}

// The fallback is the inherited test, not false, so a row without this hook still follows its
// scope.
bool RowStatus::applies(const Query& query) const {
  return row_.applies ? row_.applies(row_, query) : StatusDefinition::applies(query);
}

std::vector<TagContribution> RowStatus::tag_contributions(const ContentContext& context) const {
  return row_.tags ? row_.tags(row_, context) : std::vector<TagContribution>();
}

std::vector<Id> RowStatus::action_grants(const ContentContext& context) const {
  return row_.grants ? row_.grants(row_, context) : std::vector<Id>();
}

// The pairs are fixed in the row, so the context is not needed.
std::vector<AttributeExchange> RowStatus::attribute_exchanges(const ModifierContext&) const {
  std::vector<AttributeExchange> out;
  for (const StatSwap& swap : row_.swaps) out.emplace_back(swap.left.id(), swap.right.id());
  return out;
}

// Gives the terms as made without inputs: amounts with parts are not evaluated for an owner, and
// terms from the progress or the hook are missing. Use modifiers() for the values in force.
std::vector<ValueModifier> RowStatus::declared_terms() const {
  return prepared_;
}

// The bound text comes first, then one line for each progress term. Those come from the same
// entry_terms() call as in modifiers(), so the lines shown match the terms applied.
std::vector<std::string> RowStatus::describe_progress(const Dict& progress) const {
  const ProgressInputs inputs(progress);
  std::vector<std::string> lines = binding().render(&inputs);
  // Whatever the applier passed, as the stat lines it gives.
  if (row_.from_progress.on)
    for (const ValueModifier& term : entry_terms(progress, row_.from_progress.key, shapes()))
      lines.push_back(term_line(term));
  return lines;
}

void add_rows(DefinitionTable& table, std::span<const StatusRow> rows) {
  for (const StatusRow& row : rows) table.add<RowStatus>(std::string(row.id.text), row);
}

}  // namespace wf::content
