// Items as rows: equipment with its stat terms (the item's stat lines are
// rendered from them, ahead of its text), consumables with what one dose does,
// and scrolls that teach an action. Prices, sale prices, stock and shop stages
// come from the quality ladder of the item's kind, with the row's own values
// as exceptions.
//
//   constexpr EquipmentRow ROWS[] = {
//       // item.iron_sword
//       {.id = "item.iron_sword", .quality = Grade::B, .icon = "sword",
//        .terms = {flat(stat::STRENGTH, 100), increase(stat::HP_MAX, 0.2, pool::ATTRIBUTE)}}};
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "content/kit/terms.h"
#include "content/kit/text_binding.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/scroll_definition.h"

namespace wf::content {

using Grade = ItemQuality;

// The shop ladders: what a family's items of one grade are stocked with, until
// a row says otherwise. Prices that vary inside a grade are the row's; a sale
// price the ladder does not give is a quarter of the price, floored.
enum class Ladder : uint8_t {
  NONE,  // fixtures and items whose rows state every shop field
  SERIES_EQUIPMENT,
  MECHANISM_EQUIPMENT,
  ROADSIDE_EQUIPMENT,
  POTIONS,  // potions and battle consumables
  GROWTH,
  MECHANISM_CONSUMABLES,
  ROADSIDE_CONSUMABLES,
  SCROLLS,
};

struct LadderStep {
  std::optional<double> price{};
  std::optional<double> sale{};
  int64_t stock = 0;
  int64_t stage = 1;
  double spent = 0;  // the run's purchases before a shelf lists it
};
const LadderStep& ladder_step(Ladder ladder, Grade grade);

// The shop fields a row may set against its ladder.
struct ShopRow {
  std::optional<double> price{};
  std::optional<double> sale{};
  std::optional<int64_t> stock{};
  std::optional<int64_t> stage{};
  std::optional<double> spent{};
  bool unsellable = false;  // priced, yet no one buys it back
};

// The sale price of an item: the row's, the ladder's, or a quarter of the
// price, floored; none when unsellable or unpriced.
std::optional<double> sale_price_of(const ShopRow& shop, Ladder ladder, Grade grade);

struct EquipmentRow;
namespace equipment_hooks {
using Acquired = EffectList (*)(const EquipmentRow& row, const RuleContext& context);
using React = EffectList (*)(const EquipmentRow& row, const GameFact& fact, const RuleContext& context);
using Before = void (*)(const EquipmentRow& row, AdjustmentPhase phase, const AdjustmentContext& context,
                        RuleAdjustments& out);
// Terms the piece computes at each rebuild from its owner's build (its loadout).
using Modifiers = std::vector<ValueModifier> (*)(const EquipmentRow& row, const ModifierContext& context);
// Derived terms whose formula needs more than a formula value can say.
using Convert = std::vector<AttributeConversion> (*)(const EquipmentRow& row, const ModifierContext& context);
}  // namespace equipment_hooks

struct EquipmentRow {
  using Category = ItemCategory;

  ItemId id{};
  Grade quality = Grade::D;
  Category category = Category::WEAPON;
  Name icon{};
  List<TermRow, 14> terms{};
  List<TermRow, 1> derived{};  // amounts the stat assembly computes from the stats they name
  bool carried = false;  // an active source while carried, not only while worn
  ShopRow shop{};
  Ladder ladder = Ladder::NONE;  // set for a whole family by add_rows
  bool random_grant = true;
  bool random_sale = true;
  List<Name, 3> groups{};
  Numbers n{};
  List<Fact, 4> facts{};
  List<Phase, 3> phases{};
  List<Ref, 4> references{};
  equipment_hooks::Acquired acquired = nullptr;
  equipment_hooks::React react = nullptr;
  equipment_hooks::Before before = nullptr;
  equipment_hooks::Modifiers modifiers = nullptr;
  equipment_hooks::Convert convert = nullptr;
};

class RowEquipment : public EquipmentDefinition {
 public:
  RowEquipment(const EquipmentRow& row, const ContentTexts* texts);
  using RowClass = RowEquipment;
  static DefinitionTable::Hooks hooks_of(const EquipmentRow& row);

  std::vector<std::string> validate() const override;
  EffectList on_acquired(const RuleContext& context) const override;
  EffectList react(const GameFact& fact, const RuleContext& context) const override;
  void before(AdjustmentPhase phase, const AdjustmentContext& context, RuleAdjustments& out) const override;
  std::vector<AttributeConversion> conversions(const ModifierContext& context) const override;
  std::vector<ValueModifier> modifiers(const ModifierContext& context) const override;

 private:
  EquipmentRow row_;
  TextBinding text_;
  std::vector<std::string> text_problems_;
};

struct ConsumableRow;
namespace consumable_hooks {
using Used = EffectList (*)(const ConsumableRow& row, const RuleContext& context);
using Available = bool (*)(const ConsumableRow& row, const RuleContext& context);
// Only a passive consumable is asked: it is an active source while owned.
using Before = void (*)(const ConsumableRow& row, AdjustmentPhase phase, const AdjustmentContext& context,
                        RuleAdjustments& out);
}  // namespace consumable_hooks

struct ConsumableRow {
  using Target = ConsumableDefinition::Target;

  ItemId id{};
  Grade quality = Grade::D;
  Name icon{};
  bool stackable = true;
  Target target = Target::NONE;
  bool on_claim = false;
  bool passive = false;
  bool in_battle = true;
  bool outside_battle = true;
  List<Name, 2> recovers{};  // "hp", "mp"
  int64_t cooldown = 0;
  Name use_sound = "journey.drink";
  Name use_sound_role{};
  ShopRow shop{};
  Ladder ladder = Ladder::NONE;  // set for a whole family by add_rows
  bool random_grant = true;
  bool random_sale = true;
  List<Name, 3> groups = {"supplies"};
  Numbers n{};
  List<Fact, 4> facts{};
  List<Phase, 3> phases{};
  List<Ref, 4> references{};
  consumable_hooks::Used used = nullptr;
  consumable_hooks::Available available = nullptr;
  consumable_hooks::Before before = nullptr;
};

class RowConsumable : public ConsumableDefinition {
 public:
  RowConsumable(const ConsumableRow& row, const ContentTexts* texts);
  using RowClass = RowConsumable;
  static DefinitionTable::Hooks hooks_of(const ConsumableRow& row);

  std::vector<std::string> validate() const override;
  EffectList used(const RuleContext& context) const override;
  bool use_available(const RuleContext& context) const override;
  void before(AdjustmentPhase phase, const AdjustmentContext& context, RuleAdjustments& out) const override;

 private:
  ConsumableRow row_;
  TextBinding text_;
  std::vector<std::string> text_problems_;
};

struct ScrollRow {
  ItemId id{};
  Grade quality = Grade::D;
  ActionId teaches{};
  Name icon = "scrolls";
  ShopRow shop{};
  Ladder ladder = Ladder::SCROLLS;
  List<Fact, 1> facts{};
  List<Phase, 1> phases{};
  List<Ref, 2> references{};
};

class RowScroll : public ScrollDefinition {
 public:
  RowScroll(const ScrollRow& row, const ContentTexts* texts);
  std::vector<std::string> validate() const override;

 private:
  ScrollRow row_;
  TextBinding text_;
  std::vector<std::string> text_problems_;
};

// A family's rows, each on the family's ladder unless it names its own.
void add_rows(DefinitionTable& table, std::span<const EquipmentRow> rows, Ladder ladder = Ladder::NONE);
void add_rows(DefinitionTable& table, std::span<const ConsumableRow> rows, Ladder ladder = Ladder::NONE);
void add_rows(DefinitionTable& table, std::span<const ScrollRow> rows);

// An item's description: its stat lines (one per stat, a flat amount and an
// increase of the same stat sharing one; a scoped term on a line of its own),
// then its text's lines, numbered from "1. ".
std::vector<std::string> item_lines(std::span<const TermRow> terms, const std::vector<std::string>& text);

}  // namespace wf::content
