// A playable character as a row: its place in the roster and its unlock, its
// base stats over the run's defaults, its starting kit and innate terms, its
// journey start, and the hooks of its mechanisms beside it. The texts entry of
// the id gives the name and the characters screen's lines:
//
//   ## character.traveler | 旅人
//   一两句背景。
//   「行囊」：物品栏+{inventory_slots}。
//   （一句传说。）
//   解锁：通关一次后解锁
//
// A line opening with "「" is a mechanism line (label, "」：", rule); a line
// in "（…）" right after it is that line's lore, joined by a line break; a
// "解锁：" line is the text shown while the character is locked; every other
// line is background. Numbers come from the row as for every row.
//
//   constexpr CharacterRow ROWS[] = {
//       // character.traveler
//       {.id = "character.traveler", .order = 10, .primary = stat::STRENGTH, .stats = SOME_STATS,
//        .actions = {"A01", "A00"}, .loadout = {"A01", "A00"},
//        .items = {{"item.travel_iron_sword", 1, true}}, .terms = {flat(stat::INVENTORY_SLOTS, 2)}}};
#pragma once

#include <span>
#include <string>
#include <vector>

#include "content/kit/enemy_row.h"
#include "content/kit/kept_rows.h"
#include "content/kit/list.h"
#include "content/kit/text_bound.h"
#include "content/kit/vocabulary.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/shared_row.h"

namespace wf::content {

struct StartingItemRow {
  ItemId item{};
  int64_t quantity = 1;
  bool worn = false;
};

struct CharacterRow;
namespace character_hooks {
using React = EffectList (*)(const CharacterRow& row, const GameFact& fact, const RuleContext& context);
using Before = void (*)(const CharacterRow& row, AdjustmentPhase phase, const AdjustmentContext& context,
                        RuleAdjustments& out);
using Modifiers = std::vector<ValueModifier> (*)(const CharacterRow& row, const ModifierContext& context);
using ScaleExempt = std::vector<Id> (*)(const CharacterRow& row, const ContentContext& context);
}  // namespace character_hooks

// The roster's shared journey start: the prologue, its opening event and the courtyard.
inline constexpr Name PROLOGUE_REGION = "region.prologue";
inline constexpr Name PROLOGUE_EVENT = "event.prologue";
inline constexpr Name UNKNOWN_COURTYARD = "courtyard.unknown";

// A journey override: in region, this story (or region) instead of the usual one.
struct RegionLink {
  Name region{};
  Name to{};
};

// The race of a second traveller beside the player's run: which character the
// rival's run plays, the talents the two runs are granted, where the clash
// stories come (at a count of the run's steps, or of the steps in a stage),
// what follows a won clash, and the finale.
struct StepStory {
  int64_t step = 0;
  EventId story{};
};
struct StageStepStory {
  int64_t stage = 0;
  int64_t step = 0;
  EventId story{};
};
struct StoryLink {
  EventId from{};
  EventId to{};
};
struct RivalRow {
  Name character{};        // empty: no rival
  TalentId talent{};       // granted inside the rival's run
  TalentId duel_talent{};  // granted to the player
  Name finale_region{};
  EventId finale_story{};
  List<StepStory, 1> by_step{};
  List<StageStepStory, 1> by_stage_step{};
  List<StoryLink, 2> victories{};  // clash story -> its victory story
};

struct CharacterRow {
  Name id{};
  int64_t order = 100;  // selection order
  Name milestone{};     // empty: always unlocked
  Stat primary{};       // empty: no primary attribute
  List<StatValue, 3> yields{};
  List<StatValue, 24> stats{};  // over the run's defaults
  List<ActionId, 5> actions{};
  List<ActionId, 5> loadout{};
  List<StartingItemRow, 3> items{};
  List<TermRow, 3> terms{};    // innate, shown by their targets
  List<TermRow, 1> derived{};  // conversions re-evaluated with their inputs
  Numbers n{};
  Name region = PROLOGUE_REGION;
  Name opening_event = PROLOGUE_EVENT;
  Name courtyard = UNKNOWN_COURTYARD;
  List<Fact, 8> facts{};
  List<Phase, 3> phases{};
  List<Ref, 4> references{};
  character_hooks::React react = nullptr;
  character_hooks::Before before = nullptr;
  // What only the uncommon characters set.
  int64_t level = 1;
  Name portrait{};
  bool scaled = false;  // its own numerical scale is asked (the factor stays 1)
  ActionId unbodied{};  // set: the character is a soul that possesses bodies
  TalentId talent{};    // the character talent
  List<TalentId, 3> opening_talents{};
  List<RegionLink, 1> boss_stories{};
  List<RegionLink, 1> next_regions{};
  List<RegionLink, 3> clear_stories{};
  RivalRow rival{};
  // False for a variant that runs its base's kit under lines of its own: the
  // kit's numbers may go unshown.
  bool shows_kit = true;
  character_hooks::Modifiers modifiers = nullptr;  // beside the innate terms
  character_hooks::ScaleExempt scale_exempt = nullptr;
};

class RowCharacter : public TextBound<CharacterDefinition> {
 public:
  RowCharacter(const CharacterRow& row, const ContentTexts* texts);
  RowCharacter(SharedRow<CharacterRow> row, const ContentTexts* texts);
  using RowClass = RowCharacter;
  static DefinitionTable::Hooks hooks_of(const CharacterRow& row);

  const CharacterRow& row() const { return row_; }

  EffectList react(const GameFact& fact, const RuleContext& context) const override;
  void before(AdjustmentPhase phase, const AdjustmentContext& context, RuleAdjustments& out) const override;
  std::vector<AttributeConversion> conversions(const ModifierContext& context) const override;
  std::vector<ValueModifier> modifiers(const ModifierContext& context) const override;
  std::vector<Id> scale_exempt_stats(const ContentContext& context) const override;

 private:
  void take_uncommon_fields();
  void take_rival();
  // Sorts the rendered lines into background, mechanisms and the unlock text.
  void take_lines(const std::string& file);

  SharedRow<CharacterRow> held_;
  const CharacterRow& row_;
};

void add_rows(DefinitionTable& table, std::span<const CharacterRow> rows);

}  // namespace wf::content
