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

// What a shop asks for an item of one grade, until a row says otherwise.
struct LadderStep {
  std::optional<double> price{};
  std::optional<double> sale{};
  int64_t stock = 0;
  int64_t stage = 1;
};
// The ladder of equipment or consumables (scrolls share the consumables'). The
// item rules fill the steps; an empty step lists nothing in shops.
const LadderStep& ladder_step(ContentDefinition::Kind kind, Grade grade);

// The shop fields a row may set against its ladder.
struct ShopRow {
  std::optional<double> price{};
  std::optional<double> sale{};
  std::optional<int64_t> stock{};
  std::optional<int64_t> stage{};
};

struct EquipmentRow;
namespace equipment_hooks {
using Acquired = EffectList (*)(const EquipmentRow& row, const RuleContext& context);
using React = EffectList (*)(const EquipmentRow& row, const GameFact& fact, const RuleContext& context);
using Before = void (*)(const EquipmentRow& row, AdjustmentPhase phase, const AdjustmentContext& context,
                        RuleAdjustments& out);
}  // namespace equipment_hooks

struct EquipmentRow {
  using Category = ItemCategory;

  ItemId id{};
  Grade quality = Grade::D;
  Category category = Category::WEAPON;
  Name icon{};
  List<TermRow, 8> terms{};
  bool carried = false;  // an active source while carried, not only while worn
  ShopRow shop{};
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

 private:
  EquipmentRow row_;
  TextBinding text_;
  std::vector<std::string> text_problems_;
};

struct ConsumableRow;
namespace consumable_hooks {
using Used = EffectList (*)(const ConsumableRow& row, const RuleContext& context);
using Available = bool (*)(const ConsumableRow& row, const RuleContext& context);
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
  ShopRow shop{};
  bool random_grant = true;
  bool random_sale = true;
  List<Name, 3> groups = {"supplies"};
  Numbers n{};
  List<Fact, 4> facts{};
  List<Phase, 3> phases{};
  List<Ref, 4> references{};
  consumable_hooks::Used used = nullptr;
  consumable_hooks::Available available = nullptr;
};

class RowConsumable : public ConsumableDefinition {
 public:
  RowConsumable(const ConsumableRow& row, const ContentTexts* texts);

  std::vector<std::string> validate() const override;
  EffectList used(const RuleContext& context) const override;
  bool use_available(const RuleContext& context) const override;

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

void add_rows(DefinitionTable& table, std::span<const EquipmentRow> rows);
void add_rows(DefinitionTable& table, std::span<const ConsumableRow> rows);
void add_rows(DefinitionTable& table, std::span<const ScrollRow> rows);

}  // namespace wf::content
