// Talents as rows: the common talent, whose terms are standing stat terms of
// its owner and whose hooks react, propose and grant; and the growth talent,
// whose terms become permanent growth when it is acquired and which then
// removes itself.
//
//   constexpr TalentRow ROWS[] = {
//       // T990
//       {.id = "T990", .quality = Quality::SR, .tags = {tag::MARTIAL}, .icon = "sword",
//        .terms = {flat(stat::ATK_GROWTH, 5)}, .n = {.a = pct(20), .b = stat::AGILITY * 0.3},
//        .facts = {fact::ATTACK_RESOLVED},
//        .react = [](const TalentRow& s, const GameFact& f, const RuleContext& c) -> EffectList {
//          if (!f.has_normal_attack_effects() || !c.roll(s.n.a(c))) return {};
//          return {RuleEffect::grow("agility", s.n.b(c))}; }}};
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "content/kit/kept_rows.h"
#include "content/kit/terms.h"
#include "content/kit/text_bound.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/growth_talent_definition.h"
#include "model/definitions/shared_row.h"
#include "model/values/attribute_conversion.h"
#include "model/values/build_tags.h"
#include "stats/luck_fluctuation.h"

namespace wf::content {

// What a talent adds to its owner's count of a tag: the amount, or, with a
// progress key, the amount for each whole unit the talent has counted there.
struct TagAmount {
  Tag tag{};
  int64_t amount = 1;
  TalentId while_holding{};  // given only while the owner holds that talent, when set
  Name per{};                // counted per whole unit of this progress key, when set
  // When set, the amount is instead the sum of these tags' counts, their own
  // contributions included.
  List<Tag, 3> summed{};
};

// A journey cycle of a travel talent: every `steps` steps its journey_cycle
// hook answers; the key is the progress key that keeps the cycle's rest.
struct CycleRow {
  Name key{};
  double steps = 1;
};

// A term whose amount the run's fortune rolls: one value per key between low
// and high in steps (a bound on a great outcome), which every build turns into
// the term with amount value × scale. Records sharing a key share its value;
// the lines show the first one's bounds as {<key>_low} and {<key>_high}.
struct FluctuationRow {
  Name key{};
  Formula low{};
  Formula high{};
  double step = 1;
  TermRow term{};  // its amount is replaced by the rolled value
  double scale = 1;
};

// The fluctuation once on each of the stats in turn (the three primaries),
// all under its one key and so with one value.
template <size_t N>
constexpr List<FluctuationRow, 3> on_each(const Stat (&stats)[N], FluctuationRow row) {
  List<FluctuationRow, 3> out;
  for (const Stat& target : stats) {
    row.term.target = target;
    out.push_back(row);
  }
  return out;
}

// A number of the row's beyond its eight letters, shown in the lines as {name}.
struct NamedNumber {
  Name name{};
  Formula value{};
};

// What a row's own stat hooks (modifiers, conversions) read beyond the row's
// numbers and its instance's progress, stated beside them (reads_only): the counts of these
// tags, the loadout, the counts by quality of what the build holds, the
// counts of the worn items by category (BuildSnapshot::count_equipped). Stated,
// the assembly keeps the hook's answer while those stand; while the holdings
// are verified, the hook is asked all the same.
struct HookReads {
  bool stated = false;
  List<Tag, 3> tags{};
  bool loadout = false;
  bool qualities = false;
  bool worn = false;
  // Whether they read the row's numbers in their context; without, only
  // their plain values (Formula::value()), the numbers being another hook's.
  bool numbers = true;
};
constexpr HookReads reads_only(List<Tag, 3> tags) {
  return {.stated = true, .tags = tags};
}
constexpr HookReads reads_row_alone() {
  return {.stated = true, .numbers = false};
}
constexpr HookReads reads_only_loadout() {
  return {.stated = true, .loadout = true};
}
constexpr HookReads reads_only_qualities() {
  return {.stated = true, .qualities = true};
}
// The worn counts and the plain values of the row's numbers.
constexpr HookReads reads_only_worn() {
  return {.stated = true, .worn = true, .numbers = false};
}

struct TalentRow;
namespace talent_hooks {
using Acquired = EffectList (*)(const TalentRow& row, const RuleContext& context);
using React = EffectList (*)(const TalentRow& row, const GameFact& fact, const RuleContext& context);
using Before = void (*)(const TalentRow& row, AdjustmentPhase phase, const AdjustmentContext& context,
                        RuleAdjustments& out);
// False only when before() would answer nothing for the phase and question,
// whatever else the run holds: such a question is not set up. Checked against
// before() itself while the holdings are verified.
using Asks = bool (*)(const TalentRow& row, AdjustmentPhase phase, const AdjustmentQuestion& question);
// The same for react(): false only when it would react with nothing and roll
// nothing to the fact; checked against react() itself in the same way.
using Hears = bool (*)(const TalentRow& row, const GameFact& fact, const FactQuestion& question);
using Modifiers = std::vector<ValueModifier> (*)(const TalentRow& row, const ModifierContext& context);
// Terms whose amounts the stat assembly computes from the stats they declare.
using Conversions = std::vector<AttributeConversion> (*)(const TalentRow& row,
                                                         const ModifierContext& context);
// Scaling rules for the owner's equipment terms, asked at every build.
using Scales = std::vector<EquipmentScale> (*)(const TalentRow& row, const ModifierContext& context);
using Cycle = EffectList (*)(const TalentRow& row, Id key, int64_t count, const RuleContext& context);
// A search entry's search, also when another source invokes it.
using Search = EffectList (*)(const TalentRow& row, const RuleContext& context);
// The levels the talent holds back from its owner, given back in a duel.
using Suppressed = int64_t (*)(const TalentRow& row, const ContentContext& context);
}  // namespace talent_hooks

struct TalentRow {
  using Quality = ContentDefinition::Quality;
  using RemovalPolicy = ContentDefinition::RemovalPolicy;

  TalentId id{};
  Quality quality = Quality::R;
  List<Tag, 4> tags{};  // the first is the family
  Name icon{};
  List<TermRow, 8> terms{};
  // The lists below that few talents write name an array beside the table
  // (ListRef): a row that leaves them empty pays for no capacity.
  //
  // Permanent growth the hooks give (grow_effects), shown in the lines as the
  // terms are; never standing terms of the owner.
  ListRef<TermRow> grows{};
  // Terms the modifiers hook gives only while a condition of its own holds (a
  // tier reached), at a factor it chooses (gated_term): shown in the lines
  // as the terms are, never standing terms by themselves.
  ListRef<TermRow> gated{};
  ListRef<FluctuationRow> fluctuations{};
  // Standing terms whose amounts the stat assembly computes from the stats
  // their formulas name (conversions), shown in the lines as the terms are.
  ListRef<TermRow> derived{};
  List<TagAmount, 3> contributions{};
  Numbers n{};
  ListRef<NamedNumber> named{};
  int64_t limit = 0;  // acquisitions per run, 0: no limit
  bool occupies_slot = true;
  bool drawable = true;
  bool search_source = false;
  bool search_enabled = true;  // a search source the opening draw may offer
  bool exclusive = false;
  RemovalPolicy removal = RemovalPolicy::UNRESTRICTED;
  List<TalentId, 3> material_for{};
  List<ActionId, 3> grants{};
  List<Fact, 6> facts{};
  List<Phase, 3> phases{};
  List<Phase, 1> observed{};  // of these, also asked when another actor's value passes them
  List<Ref, 4> references{};
  List<CycleRow, 1> cycles{};
  // The journey_cycle hook reads of its context only the instance, the
  // owner's build, tag counts and level, the generator and the cycle rate
  // (never stats or resources): its period opens without a context snapshot.
  // Held to a full context's answer while the holdings are verified.
  bool cycle_reads_build = false;
  // The journey entries offered on every step while the talent is held.
  List<EventId, 1> entries{};
  // The items every merchant stocks while the talent is held (referenced).
  List<ItemId, 1> offers{};
  // The progress key of a shield the talent keeps for its owner: it absorbs
  // damage aimed at the owner while above 0 (list the DAMAGE phase).
  Name shield{};
  // Progress counters the lines show ({name}): of the character instance a
  // description is made for, the plain description shows them at 0.
  List<Name, 3> shown{};
  talent_hooks::Acquired acquired = nullptr;
  talent_hooks::React react = nullptr;
  talent_hooks::Hears hears = nullptr;  // every fact it listens to when null
  // The react hook reads only what ContentDefinition::react_reads_fact()
  // allows: it reacts without a context snapshot, and is held to a full
  // context's reactions while the holdings are verified. Short of every fact,
  // the facts it does so for.
  bool react_reads_fact = false;
  List<Fact, 4> reads_only_facts{};
  // Short of that (for the other facts), it reads only what
  // ContentDefinition::react_reads_owner() allows.
  bool react_reads_owner = false;
  // Short of that, only what ContentDefinition::react_reads_sides() allows.
  bool react_reads_sides = false;
  talent_hooks::Before before = nullptr;
  talent_hooks::Asks asks = nullptr;  // every question of its phases when null
  // The before hook reads only what ContentDefinition::before_reads_question()
  // allows: it is asked without a context snapshot, and held to a full
  // context's answers while the holdings are verified. A shield reads more.
  bool before_reads_question = false;
  talent_hooks::Modifiers modifiers = nullptr;  // beside the row's terms
  talent_hooks::Conversions conversions = nullptr;
  HookReads hook_reads{};  // what modifiers and conversions read, where stated
  talent_hooks::Scales equipment_scales = nullptr;
  talent_hooks::Cycle journey_cycle = nullptr;
  talent_hooks::Search search = nullptr;
  talent_hooks::Suppressed suppressed_levels = nullptr;

  // The named number of that name; an unknown name is a programming error.
  const Formula& number(Name name) const;
};

class RowTalent : public TextBound<ContentDefinition> {
 public:
  RowTalent(const TalentRow& row, const ContentTexts* texts);
  RowTalent(SharedRow<TalentRow> row, const ContentTexts* texts);
  using RowClass = RowTalent;
  static DefinitionTable::Hooks hooks_of(const TalentRow& row);

  const TalentRow& row() const { return row_; }

  EffectList on_acquired(const RuleContext& context) const override;
  EffectList react(const GameFact& fact, const RuleContext& context) const override;
  bool may_react(const GameFact& fact, const FactQuestion& question) const override;
  bool reads_only_fact(const GameFact& fact) const override;
  EffectList on_journey_cycle(Id key, int64_t count, const RuleContext& context) const override;
  EffectList perform_search(const RuleContext& context) const override;
  int64_t suppressed_levels(const ContentContext& context) const override;
  void before(AdjustmentPhase phase, const AdjustmentContext& context, RuleAdjustments& out) const override;
  bool may_answer(AdjustmentPhase phase, const AdjustmentQuestion& question) const override;
  std::vector<ValueModifier> modifiers(const ModifierContext& context) const override;
  std::vector<AttributeConversion> conversions(const ModifierContext& context) const override;
  RuleAdjustments shield_budgets(const ContentContext& context) const override;
  std::vector<EquipmentScale> equipment_scales(const ModifierContext& context) const override;
  std::vector<TagContribution> tag_contributions(const ContentContext& context) const override;
  std::vector<LuckFluctuation> luck_fluctuations(const ContentContext& context) const override;
  std::vector<Id> merchant_offers(const ContentContext& context) const override;
  std::vector<ValueModifier> declared_terms() const override;
  const StatHookReads* declared_stat_reads() const override { return reads_ ? &*reads_ : nullptr; }
  // The lines with the shown counters read from the instance's own progress.
  std::vector<std::string> describe_instance(const ContentInstance* instance) const override;

 protected:
  // The lines with the shown counters read from the inputs.
  std::vector<std::string> render(const FormulaInputs& inputs) const { return binding().render(&inputs); }

 private:
  SharedRow<TalentRow> held_;
  const TalentRow& row_;
  std::vector<LuckFluctuation> fluctuations_;  // made once: a bad range is refused at registration
  MadeTerms terms_;
  std::optional<StatHookReads> reads_;  // where the row's stat hooks read only what it declares
  std::vector<Id> reads_only_kinds_;    // the row's reads_only_facts, asked of every fact heard
};

struct GrowthTalentRow;
namespace talent_hooks {
// What a growth talent gives of its own when taken, before its growth.
using GrowthAcquired = EffectList (*)(const GrowthTalentRow& row, const RuleContext& context);
}  // namespace talent_hooks

// A one-shot talent of growth terms.
struct GrowthTalentRow {
  using Quality = ContentDefinition::Quality;

  TalentId id{};
  Quality quality = Quality::R;
  List<Tag, 4> tags{};
  Name icon{};
  List<TermRow, 8> terms{};
  Numbers n{};        // numbers the lines show beside the terms
  int64_t limit = 1;  // acquisitions per run, 0: no limit
  bool exclusive = false;
  bool reselectable = false;
  List<Fact, 1> facts{};
  List<Phase, 1> phases{};
  List<Ref, 2> references{};
  talent_hooks::GrowthAcquired acquired = nullptr;  // its effects come first
};

class RowGrowthTalent : public TextBound<GrowthTalentDefinition> {
 public:
  RowGrowthTalent(const GrowthTalentRow& row, const ContentTexts* texts);
  RowGrowthTalent(SharedRow<GrowthTalentRow> row, const ContentTexts* texts);

  EffectList on_acquired(const RuleContext& context) const override;

 private:
  SharedRow<GrowthTalentRow> held_;
  const GrowthTalentRow& row_;
};

// The growth of each term for the owner, in order, its amount times factor (a
// sign, a count): an unscoped flat term grows its target, any other becomes a
// permanent term.
EffectList grow_effects(std::span<const TermRow> grows, const RuleContext& context, double factor = 1.0);
inline EffectList grow_effects(const TalentRow& row, const RuleContext& context, double factor = 1.0) {
  return grow_effects({row.grows.begin(), row.grows.size()}, context, factor);
}

// The row's gated term at index for the owner, its amount times factor (0
// while its tier is ahead, so the term stands at 0).
ValueModifier gated_term(const TalentRow& row, size_t index, const ModifierContext& context, double factor);

void add_rows(DefinitionTable& table, std::span<const TalentRow> rows);
void add_rows(DefinitionTable& table, std::span<const GrowthTalentRow> rows);

}  // namespace wf::content
