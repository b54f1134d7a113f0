/*
 * Turns talent rows into definitions: the constructors copy a row's plain fields, bind its numbers
 * and terms to its texts, and make once what need not be made at every build. The overrides then
 * answer from the row's lists and from its function pointers, which carry no state of their own
 * and so are handed the row with each call; a null pointer gives the empty or default answer. What
 * the stat hooks read is worked out from the row alone, so the flags in hooks_of() and the reads
 * kept by the definition agree. While GameState::verify_holdings is set, several shortcuts are
 * checked against the slower way of getting the same answer.
 */
#include "content/kit/talent_rows.h"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include "content/kit/formula.h"
#include "content/kit/hook_helpers.h"
#include "content/kit/row_support.h"
#include "content/kit/terms.h"
#include "engine/game_state.h"
#include "model/contexts/modifier_context.h"
#include "model/contexts/rule_context.h"
#include "model/records/content_instance.h"
#include "model/records/rule_effect.h"
#include "model/values/attribute_conversion.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "platform/contains.h"
#include "stats/equipment_scale.h"

namespace wf::content {
namespace {

// Adds what the formula reads to reads; false where it reads more than the
// progress, the original values, tag counts and the level.
bool note_reads(const Formula& formula, StatHookReads& reads) {
  // On false, reads may already hold part of the formula's needs, so the callers drop the whole
  // record instead of using it.
  for (const FormulaPart& part : formula.parts()) {
    // A part counted per anything but the level depends on something StatHookReads has no place
    // for here, so the whole formula is refused.
    if (!part.per().empty() && part.per() != "level") return false;
    // Kept with an or, so that a later part without a per does not clear what an earlier one
    // noted. A STAT part per level sets only this flag, as its source adds nothing below.
    reads.level = reads.level || !part.per().empty();
    switch (part.source()) {
      // Progress and original values are allowed without being noted, so these two sources leave
      // reads as it is.
      case FormulaPart::Source::PARAM:
      case FormulaPart::Source::STAT:
        break;
      case FormulaPart::Source::TAG:
        if (std::find(reads.tags.begin(), reads.tags.end(), Id(part.name())) == reads.tags.end())
          reads.tags.emplace_back(part.name());
        break;
      case FormulaPart::Source::QUANTITY:
        if (part.name() != "level") return false;
        reads.level = true;
        break;
      default:
        // Any other source counts as unknown and is refused: the row then declares no reads at
        // all, which is the cautious answer for a kept result.
        return false;
    }
  }
  return true;
}

// What the row's stat hooks read, where they are its terms and derived
// terms, and its own hooks (modifiers, conversions) where it states their reads: its terms,
// gated terms and numbers may read the progress, the original values, tag
// counts and the level, the hooks what it states besides. The assembly keeps
// their answer while those stand. Else nothing.
std::optional<StatHookReads> terms_only_reads(const TalentRow& row) {
  const bool hooked = row.modifiers || row.conversions;
  // Derived terms are computed from the stats they name, read of no context.
  if ((hooked && !row.hook_reads.stated) || row.equipment_scales || !row.fluctuations.empty())
    return std::nullopt;
  StatHookReads reads;
  for (const TermRow& term : row.terms)
    if (!note_reads(term.amount, reads)) return std::nullopt;
  // Without a hook of its own the row's stat answer comes from its terms alone; its numbers and
  // gated terms then cannot make the declaration fail.
  if (!hooked) return reads;
  // The hook may make its gated terms and read any of its numbers.
  for (const TermRow& term : row.gated)
    if (!note_reads(term.amount, reads)) return std::nullopt;
  const Numbers& n = row.n;
  // Rows stated by reads_row_alone() or reads_only_worn() skip this test, so a number that reads
  // some other quantity for another hook does not spoil the declaration. The gated terms above are
  // tested either way.
  if (row.hook_reads.numbers) {
    for (const Formula* number : {&n.a, &n.b, &n.c, &n.d, &n.e, &n.f, &n.g, &n.h})
      if (!note_reads(*number, reads)) return std::nullopt;
    for (const NamedNumber& number : row.named)
      if (!note_reads(number.value, reads)) return std::nullopt;
  }
  // Stated tags join those found in the formulas, each once: formulas reading A with a hook
  // stating A and B give A, B.
  for (const Tag& tag : row.hook_reads.tags)
    if (std::find(reads.tags.begin(), reads.tags.end(), tag.id()) == reads.tags.end())
      reads.tags.push_back(tag.id());
  // Plain assignment is enough for these three, since note_reads() only touches the level and the
  // tags.
  reads.loadout = row.hook_reads.loadout;
  reads.qualities = row.hook_reads.qualities;
  reads.worn = row.hook_reads.worn;
  return reads;
}

}  // namespace

RowTalent::RowTalent(const TalentRow& row, const ContentTexts* texts)
    : RowTalent(std::make_shared<const TalentRow>(row), texts) {}

// Members are initialised in the order they are declared, so held_ must stay declared before row_:
// row_ refers into the row that held_ keeps alive.
RowTalent::RowTalent(SharedRow<TalentRow> row, const ContentTexts* texts)
    : held_(std::move(row)), row_(*held_) {
  take_common_fields(row_, *this);
  terms_ = MadeTerms({row_.terms.begin(), row_.terms.size()});
  reads_ = terms_only_reads(row_);
  kind = Kind::TALENT;
  quality = row_.quality;
  for (const Tag& tag : row_.tags) tags.push_back(tag.id());
  for (const Fact& fact : row_.reads_only_facts) reads_only_kinds_.push_back(fact.id());
  acquisition_limit = row_.limit;
  occupies_talent_slot = row_.occupies_slot;
  drawable = row_.drawable;
  is_search_source = row_.search_source;
  search_enabled = row_.search_enabled;
  for (Phase phase : row_.observed) observed_phases.push_back(phase);
  character_exclusive = row_.exclusive;
  removal_policy = row_.removal;
  for (const TalentId& product : row_.material_for) material_for.push_back(product.id());
  for (const ActionId& action : row_.grants) granted_actions.push_back(action.id());
  for (const CycleRow& cycle : row_.cycles) journey_cycles.emplace_back(cycle.key.id(), cycle.steps);
  for (const EventId& entry : row_.entries) journey_entries.push_back(entry.id());
  for (const ItemId& offer : row_.offers) typed_references.push_back(Ref(offer).typed());
  binding().numbers(row_.n);
  for (const NamedNumber& number : row_.named) binding().named(number.name.text, number.value);
  for (const TermRow& term : row_.terms) binding().term(term);
  // Growth and gated terms are bound for the lines only. modifiers() starts from terms_, made of
  // row_.terms alone, so binding a term here does not give it to the owner.
  for (const TermRow& term : row_.grows) binding().term(term);
  for (const TermRow& term : row_.gated) binding().term(term);
  for (const FluctuationRow& entry : row_.fluctuations) {
    // The term can be made from blank inputs because its amount gives way to the rolled value; the
    // bounds are likewise taken as plain values, with no owner to read.
    fluctuations_.push_back(LuckFluctuation(entry.key.id(), entry.low.value(), entry.high.value(), entry.step,
                                            entry.term.make(FormulaInputs()))
                                .scaled(entry.scale));
    // The search leaves out the record just added, which would otherwise match itself and leave
    // the bounds unnamed. With on_each() over three stats, three records share a key: the first
    // names the bounds, the other two stop here but stay in fluctuations_.
    if (fluctuations_.size() > 1 &&
        std::any_of(fluctuations_.begin(), fluctuations_.end() - 1,
                    [&](const LuckFluctuation& f) { return f.key == entry.key.id(); }))
      continue;
    binding().named(std::string(entry.key.text) + "_low", entry.low);
    binding().named(std::string(entry.key.text) + "_high", entry.high);
  }
  for (const TermRow& term : row_.derived) binding().term(term);
  for (const Name& counter : row_.shown) binding().param(counter.text, Formula::Show::NUMBER);
  bind_texts(texts);
  // An empty progress stands for a talent without an instance. It is rendered after the counters
  // and texts are bound, since the lines are made from both; describe_instance() does the same
  // with an instance's progress.
  if (!row_.shown.empty()) description_text = render(ProgressInputs(Dict()));
}

// Answers from the row alone, without a definition. A new way for a row to give conversions,
// scales, luck or tag contributions must also be added to beyond_modifiers, or builds will not ask
// for it.
DefinitionTable::Hooks RowTalent::hooks_of(const TalentRow& row) {
  // Past modifiers(), a build hears of the row's conversions (derived terms
  // among them), scales, luck and tag contributions: most talents have none,
  // and need no asking whenever a build is made.
  const bool beyond_modifiers = !row.derived.empty() || row.conversions != nullptr ||
                                row.equipment_scales != nullptr || !row.fluctuations.empty() ||
                                !row.contributions.empty();
  // A shield counts as a before hook even when row.before is null, and it withdraws
  // before_reads_question because shield_budgets() reads the owner's progress. One entry in
  // reads_only_facts is enough to set react_reads_fact; reads_only_fact() then tells for which
  // kinds it holds.
  return {.before = row.before != nullptr || !row.shield.empty(),
          .on_acquired = row.acquired != nullptr,
          .react = row.react != nullptr,
          .beyond_modifiers = beyond_modifiers,
          .declared_reads = terms_only_reads(row).has_value(),
          .cycle_reads_build = row.cycle_reads_build,
          .before_reads_question = row.before_reads_question && row.shield.empty(),
          .react_reads_fact = row.react_reads_fact || !row.reads_only_facts.empty(),
          .react_reads_owner = row.react_reads_owner,
          .react_reads_sides = row.react_reads_sides};
}

EffectList RowTalent::on_acquired(const RuleContext& context) const {
  return row_.acquired ? row_.acquired(row_, context) : EffectList();
}

EffectList RowTalent::react(const GameFact& fact, const RuleContext& context) const {
  return row_.react ? row_.react(row_, fact, context) : EffectList();
}

// The row's flag covers every fact; without it only the listed kinds qualify, and the others need
// a fuller context.
bool RowTalent::reads_only_fact(const GameFact& fact) const {
  return row_.react_reads_fact || contains(reads_only_kinds_, fact.kind);
}

// A row without react never reacts, whatever hears says; one with react but no hears may react to
// every fact put to it.
bool RowTalent::may_react(const GameFact& fact, const FactQuestion& question) const {
  return row_.react && (!row_.hears || row_.hears(row_, fact, question));
}

EffectList RowTalent::on_journey_cycle(Id key, int64_t count, const RuleContext& context) const {
  return row_.journey_cycle ? row_.journey_cycle(row_, key, count, context) : EffectList();
}

std::vector<Id> RowTalent::merchant_offers(const ContentContext&) const {
  std::vector<Id> items;
  for (const ItemId& offer : row_.offers) items.push_back(offer.id());
  return items;
}

EffectList RowTalent::perform_search(const RuleContext& context) const {
  return row_.search ? row_.search(row_, context) : EffectList();
}

int64_t RowTalent::suppressed_levels(const ContentContext& context) const {
  return row_.suppressed_levels ? row_.suppressed_levels(row_, context) : 0;
}

// The shield's budget is added before the row's hook runs, so the hook finds it already in out.
// The shield's conditions here and in may_answer() must change together: a budget given for a
// question that may_answer() turned down breaks the promise made there.
void RowTalent::before(AdjustmentPhase phase, const AdjustmentContext& context, RuleAdjustments& out) const {
  if (phase == AdjustmentPhase::DAMAGE && !row_.shield.empty() && aimed_at_owner(context))
    for (RuleAdjustment& budget : shield_budgets(context)) out.push_back(std::move(budget));
  if (row_.before) row_.before(row_, phase, context, out);
}

// before() is not held to the answer: with the holdings verified the engine
// asks it all the same and checks that it answers nothing.
bool RowTalent::may_answer(AdjustmentPhase phase, const AdjustmentQuestion& question) const {
  // The shield answers only damage aimed at its owner, and only while it holds
  // a balance: most damage questions it hears are the owner's own hits.
  if (phase == AdjustmentPhase::DAMAGE && !row_.shield.empty() && aimed_at_owner(question) &&
      progress_real(question.progress, row_.shield) > 0)
    return true;
  // Reached also when the shield has nothing to absorb with: a row with a shield at 0 and no
  // before hook answers false.
  return row_.before && (!row_.asks || row_.asks(row_, phase, question));
}

// Gives at most one budget, which carries the progress key and not the balance. The negated
// comparison turns away 0, negative values and anything that is not a number.
RuleAdjustments RowTalent::shield_budgets(const ContentContext& context) const {
  if (row_.shield.empty() || !(progress_real(context, row_.shield) > 0)) return {};
  return {RuleAdjustment::shield(row_.shield.id())};
}

std::vector<ValueModifier> RowTalent::modifiers(const ModifierContext& context) const {
  const ModifierInputs inputs(context);
  std::vector<ValueModifier> out = terms_.make(inputs);
  // With the holdings checked, the terms made once are held to those made now.
  if (GameState::verify_holdings)
    WF_CHECK(out == make_terms(row_.terms, inputs), "%s: its terms made once are not those it makes now",
             id.str());
  // The hook's modifiers follow the row's terms, and are added only after the check above, which
  // compares the terms alone.
  if (row_.modifiers) {
    std::vector<ValueModifier> more = row_.modifiers(row_, context);
    out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  return out;
}

std::vector<AttributeConversion> RowTalent::conversions(const ModifierContext& context) const {
  // The derived terms read the row this definition holds, which outlives them.
  std::vector<AttributeConversion> out = derived_conversions({row_.derived.begin(), row_.derived.size()});
  if (row_.conversions)
    for (AttributeConversion& more : row_.conversions(row_, context)) out.push_back(std::move(more));
  return out;
}

std::vector<EquipmentScale> RowTalent::equipment_scales(const ModifierContext& context) const {
  return row_.equipment_scales ? row_.equipment_scales(row_, context) : std::vector<EquipmentScale>();
}

std::vector<TagContribution> RowTalent::tag_contributions(const ContentContext& context) const {
  std::vector<TagContribution> out;
  for (const TagAmount& entry : row_.contributions) {
    // Reads the owner's build, so a row that sets while_holding needs a context with one; entries
    // without it do not touch the build here.
    if (!entry.while_holding.empty() && !context.build->has(entry.while_holding.id())) continue;
    // For a summed entry, amount and per are not used. The sum is left to a function that receives
    // the counts later, so it captures nothing from this call: counts of 2, 3 and 0 give 5.
    if (!entry.summed.empty()) {
      std::vector<Id> inputs;
      for (const Tag& tag : entry.summed) inputs.push_back(tag.id());
      out.push_back(TagContribution::conversion(entry.tag.id(), std::move(inputs), [](const auto& counts) {
        double sum = 0;
        for (const auto& [tag, count] : counts) sum += static_cast<double>(count);
        return sum;
      }));
      continue;
    }
    // A count of whole things: never below 0, and an edited save cannot overflow the tag counts.
    const int64_t units = entry.per.empty() ? 1 : count_of(progress_real(context, entry.per), 0, INT32_MAX);
    // Multiplied as doubles and then bounded, so large values cannot overflow an integer: amount 2
    // with 3 units gives 6, while 2 with INT32_MAX units stops at INT32_MAX. The amount may be
    // negative, hence the lower bound. A progress of 0 still adds an entry, worth 0.
    out.emplace_back(entry.tag.id(), count_of(static_cast<double>(entry.amount) * static_cast<double>(units),
                                              INT32_MIN, INT32_MAX));
  }
  return out;
}

std::vector<LuckFluctuation> RowTalent::luck_fluctuations(const ContentContext&) const {
  return fluctuations_;
}

// Made from blank inputs, so these are the terms as the row declares them, not as they stand for
// an owner; modifiers() gives those.
std::vector<ValueModifier> RowTalent::declared_terms() const {
  return make_terms(row_.terms, FormulaInputs());
}

std::vector<std::string> RowTalent::describe_instance(const ContentInstance* instance) const {
  if (row_.shown.empty() || instance == nullptr) return describe_content();
  return render(ProgressInputs(instance->progress));
}

RowGrowthTalent::RowGrowthTalent(const GrowthTalentRow& row, const ContentTexts* texts)
    : RowGrowthTalent(std::make_shared<const GrowthTalentRow>(row), texts) {}

RowGrowthTalent::RowGrowthTalent(SharedRow<GrowthTalentRow> row, const ContentTexts* texts)
    : held_(std::move(row)), row_(*held_) {
  take_common_fields(row_, *this);
  quality = row_.quality;
  for (const Tag& tag : row_.tags) tags.push_back(tag.id());
  // Settled once from blank inputs when the definition is made, not from the context in which the
  // talent is taken.
  growth_terms = make_terms(row_.terms, FormulaInputs());
  acquisition_limit = row_.limit;
  character_exclusive = row_.exclusive;
  reselectable = row_.reselectable;
  binding().numbers(row_.n);
  for (const TermRow& term : row_.terms) binding().term(term);
  bind_texts(texts);
}

// The base class's effects are needed with or without a hook, as nothing here turns growth_terms
// into effects; a hook only puts its own effects in front.
EffectList RowGrowthTalent::on_acquired(const RuleContext& context) const {
  if (!row_.acquired) return GrowthTalentDefinition::on_acquired(context);
  EffectList effects = row_.acquired(row_, context);
  for (EffectRef& effect : GrowthTalentDefinition::on_acquired(context)) effects.push_back(std::move(effect));
  return effects;
}

// Amounts are read from the context now and multiplied before the kind of effect is chosen: an
// unscoped ADD term of 5 with factor -2 grows its target by -10. RuleEffect::grow() is given only
// target and amount, so a scoped term must go through grow_modifier() to keep its scope.
EffectList grow_effects(std::span<const TermRow> grows, const RuleContext& context, double factor) {
  EffectList effects;
  const RuleInputs inputs(context);
  for (const TermRow& term : grows) {
    ValueModifier made = term.make(inputs);
    made.amount = Numeric::product(made.amount, factor);
    if (term.operation == TermRow::Operation::ADD && term.scope.empty())
      effects.push_back(RuleEffect::grow(made.target, made.amount));
    else
      effects.push_back(RuleEffect::grow_modifier(made));
  }
  return effects;
}

namespace {

// Compares names by their text and returns the first match. The static entry gives the returned
// reference something lasting to refer to after a failed check.
const NamedNumber& named_entry(const TalentRow& row, Name name) {
  for (const NamedNumber& entry : row.named)
    if (entry.name == name) return entry;
  WF_CHECK(false, "No number %s in talent %s", std::string(name.text), std::string(row.id.text));
  static const NamedNumber none{};
  return none;
}

}  // namespace

const Formula& TalentRow::number(Name name) const {
  // A hook names the number by the same literal as its row, which the
  // compiler keeps once: the text's place finds it before any text is compared.
  const NamedNumber* found = nullptr;
  // The size is compared as well as the place, because two views can start at the same character
  // and differ in length.
  for (const NamedNumber& entry : named)
    if (entry.name.text.data() == name.text.data() && entry.name.text.size() == name.text.size()) {
      found = &entry;
      break;
    }
  // The same text stored elsewhere is no error: it is found here by comparison, and only a name
  // absent from the row fails.
  if (found == nullptr) return named_entry(*this, name).value;
  // With verification off the test ends at its first operand and costs no second search. With it
  // on, a row naming two numbers alike is caught when the place leads to the later one.
  WF_CHECK(!GameState::verify_holdings || found == &named_entry(*this, name),
           "The number %s of talent %s found by its text's place is not the first of its name",
           std::string(name.text), std::string(id.text));
  return found->value;
}

// The index must lie within row.gated, in the order the row lists its terms. The amount is read
// from the context first and then multiplied: 8 at factor 0.5 gives 4.
ValueModifier gated_term(const TalentRow& row, size_t index, const ModifierContext& context, double factor) {
  ValueModifier made = row.gated[index].make(ModifierInputs(context));
  made.amount = Numeric::product(made.amount, factor);
  return made;
}

// The type of the row picks the overload and so the class registered under its id; an empty span
// adds nothing.
void add_rows(DefinitionTable& table, std::span<const TalentRow> rows) {
  for (const TalentRow& row : rows) table.add<RowTalent>(std::string(row.id.text), row);
}

void add_rows(DefinitionTable& table, std::span<const GrowthTalentRow> rows) {
  for (const GrowthTalentRow& row : rows) table.add<RowGrowthTalent>(std::string(row.id.text), row);
}

}  // namespace wf::content
