// A status as a row: the fields it sets beyond the defaults, its numbers, its
// terms and its hooks (captureless lambdas that read their numbers from the
// row). One generic definition class, RowStatus, turns a row into the status;
// a status that needs more derives a small class from RowStatus.
//
//   constexpr StatusRow ROWS[] = {
//       // status.action.spell_burning
//       {.id = "status.action.spell_burning",
//        .categories = {category::DEBUFF, category::PERIODIC_DAMAGE, category::BURNING},
//        .clock = clock::SPIN, .duration = 4, .params = {"amount"},
//        .tick = [](const StatusRow&, const RuleContext& c) {
//          return periodic_damage(c, MAGICAL, "spell_burning"); }}};
//   void add(DefinitionTable& table) { add_rows<ROWS>(table); }
//
// The display name and description come from the status's entry in the text
// files; the text must show every number, parameter and constant term.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "content/kit/formula.h"
#include "content/kit/kept_rows.h"
#include "content/kit/terms.h"
#include "content/kit/text_bound.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/shared_row.h"
#include "model/definitions/status_definition.h"
#include "model/values/build_tags.h"

namespace wf::content {

// A parameter the applier passes in the status's progress.
struct ParamRow {
  Name name;
  Formula::Show show = Formula::Show::NUMBER;
  constexpr ParamRow() = default;
  constexpr ParamRow(const char* key, Formula::Show shown = Formula::Show::NUMBER)  // NOLINT
      : name(key), show(shown) {}
};
constexpr ParamRow percent_param(const char* key) {
  return ParamRow(key, Formula::Show::PERCENT);
}

// One term per numeric progress entry that names a stat, with this term key:
// the guards and carriers, whose appliers pass whichever stats they change.
// An entry is flat unless one of the shapes names its target; it then takes
// that shape's operation, pool and scope.
//
//   progress_terms().shaped(increase(stat::HEALING, 0.0, pool::RECOVERY))
struct ProgressTerms {
  bool on = false;
  Name key{};
  List<TermRow, 2> shapes{};
  constexpr ProgressTerms shaped(TermRow shape) const {
    ProgressTerms copy = *this;
    copy.shapes.push_back(shape);
    return copy;
  }
};
constexpr ProgressTerms progress_terms(Name key = Name()) {
  return ProgressTerms{true, key};
}

// Two stats whose final values the owner's build swaps.
struct StatSwap {
  Stat left{};
  Stat right{};
};

struct StatusRow;
namespace status_hooks {
using Tick = EffectList (*)(const StatusRow& row, const RuleContext& context);
using Modifiers = std::vector<ValueModifier> (*)(const StatusRow& row, const ModifierContext& context);
using Before = void (*)(const StatusRow& row, AdjustmentPhase phase, const AdjustmentContext& context,
                        RuleAdjustments& out);
using React = EffectList (*)(const StatusRow& row, const GameFact& fact, const RuleContext& context);
// False only when react() would answer the fact with nothing and roll nothing.
using Hears = bool (*)(const StatusRow& row, const GameFact& fact, const FactQuestion& question);
using Budgets = RuleAdjustments (*)(const StatusRow& row, const ContentContext& context);
// Whether the status takes part in a question: in place of the scope test, for
// a status whose phases answer only some of what its scope lets reserve it.
using Applies = bool (*)(const StatusRow& row, const Query& query);
// Whether before may answer a question, told from its phase, query, owner
// and caster alone: the hook is not asked, nor the question set up, for one
// this refuses.
using Asks = bool (*)(const StatusRow& row, AdjustmentPhase phase, const AdjustmentQuestion& question);
using Tags = std::vector<TagContribution> (*)(const StatusRow& row, const ContentContext& context);
using Grants = std::vector<Id> (*)(const StatusRow& row, const ContentContext& context);
}  // namespace status_hooks

struct StatusRow {
  using Stacking = StatusDefinition::Stacking;
  using StackScope = StatusDefinition::StackScope;
  using Binding = StatusDefinition::Binding;
  using Consume = StatusDefinition::Consume;

  StatusId id{};
  Name icon{};  // key under assets/ui/icons/, empty: none
  List<Category, 5> categories{};
  Clock clock = Clock::BATTLE;
  int64_t duration = 1;
  Stacking stacking = Stacking::REFRESH;
  StackScope stack_scope = StackScope::SOURCE;
  Binding binding = Binding::INDEPENDENT;
  Consume consume = Consume::NEVER;
  bool ends_with_battle = true;
  bool snapshot_caster = true;
  bool counts_current_tick = false;
  Scope scope{};
  List<Name, 3> accumulated_keys{};
  Name depletion_key{};
  List<ParamRow, 4> params{};
  List<TermRow, 4> terms{};  // standing terms, from the row or the parameters
  ProgressTerms from_progress{};
  List<StatSwap, 1> swaps{};
  Numbers n{};
  List<Fact, 6> facts{};
  List<Phase, 4> phases{};
  List<Ref, 4> references{};
  status_hooks::Tick tick = nullptr;
  // The tick reads only what StatusDefinition::tick_reads_status allows.
  bool tick_reads_status = false;
  status_hooks::Modifiers modifiers = nullptr;  // beside the row's terms
  // The modifiers hook reads nothing but the status's progress: it is shown
  // nothing else, and its terms are kept while the progress is the same.
  bool modifiers_read_only_progress = false;
  status_hooks::Before before = nullptr;
  status_hooks::Asks asks = nullptr;  // every question of its phases when null
  // The before hook reads only what ContentDefinition::before_reads_question()
  // allows: it is asked without a context snapshot, and held to a full
  // context's answers while the holdings are verified.
  bool before_reads_question = false;
  status_hooks::React react = nullptr;
  status_hooks::Hears hears = nullptr;  // every fact it listens to when null
  // The react hook reads only what ContentDefinition::react_reads_fact()
  // allows: it reacts without a context snapshot, and is held to a full
  // context's reactions while the holdings are verified.
  bool react_reads_fact = false;
  // Short of that, it reads only what ContentDefinition::react_reads_owner() allows.
  bool react_reads_owner = false;
  status_hooks::Budgets shield_budgets = nullptr;
  status_hooks::Applies applies = nullptr;
  status_hooks::Tags tags = nullptr;      // what the status adds to its owner's build tags
  status_hooks::Grants grants = nullptr;  // actions the owner holds while the status lasts
};

class RowStatus : public TextBound<StatusDefinition> {
 public:
  RowStatus(const StatusRow& row, const ContentTexts* texts);
  RowStatus(SharedRow<StatusRow> row, const ContentTexts* texts);
  using RowClass = RowStatus;
  static DefinitionTable::Hooks hooks_of(const StatusRow& row);

  const StatusRow& row() const { return row_; }

  std::vector<std::string> validate() const override;
  std::vector<ValueModifier> modifiers(const ModifierContext& context) const override;
  void before(AdjustmentPhase phase, const AdjustmentContext& context, RuleAdjustments& out) const override;
  bool may_answer(AdjustmentPhase phase, const AdjustmentQuestion& question) const override;
  EffectList react(const GameFact& fact, const RuleContext& context) const override;
  bool may_react(const GameFact& fact, const FactQuestion& question) const override;
  // Final: the row's tick is the only one, so a tick skips a row without one.
  EffectList on_tick(const RuleContext& context) const final;
  RuleAdjustments shield_budgets(const ContentContext& context) const override;
  bool applies(const Query& query) const override;
  std::vector<TagContribution> tag_contributions(const ContentContext& context) const override;
  std::vector<Id> action_grants(const ContentContext& context) const override;
  std::vector<AttributeExchange> attribute_exchanges(const ModifierContext& context) const override;
  std::vector<ValueModifier> declared_terms() const override;
  std::vector<std::string> describe_progress(const Dict& progress) const override;

 private:
  // What the row's modifiers hook answers, shown only what the row says it reads.
  std::vector<ValueModifier> hook_terms(const ModifierContext& context) const;
  std::span<const TermRow> shapes() const {
    return {row_.from_progress.shapes.begin(), row_.from_progress.shapes.size()};
  }

  SharedRow<StatusRow> held_;
  const StatusRow& row_;
  // The row's terms made once, so that a rebuild interns no names; the
  // amounts of formulas with parts are filled in for each owner.
  std::vector<ValueModifier> prepared_;
  Formula duration_text_;  // {duration}, which a text may show
};

// A copy of a row under another id and icon; its name comes from its own text.
constexpr StatusRow variant(StatusRow base, StatusId id, Name icon = Name()) {
  base.id = id;
  if (!icon.empty()) base.icon = icon;
  return base;
}

// Registers each row under its id, the catalog entry that names it.
void add_rows(DefinitionTable& table, std::span<const StatusRow> rows);

}  // namespace wf::content
