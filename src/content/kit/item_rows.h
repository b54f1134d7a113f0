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

#include "content/kit/kept_rows.h"
#include "content/kit/terms.h"
#include "content/kit/text_bound.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/scroll_definition.h"
#include "model/definitions/shared_row.h"
#include "model/definitions/unequipped_carry.h"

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
// False only when react() would answer the fact with nothing and roll nothing.
using Hears = bool (*)(const EquipmentRow& row, const GameFact& fact, const FactQuestion& question);
using Before = void (*)(const EquipmentRow& row, AdjustmentPhase phase, const AdjustmentContext& context,
                        RuleAdjustments& out);
// Terms the piece computes at each rebuild from its owner's build (its loadout).
using Modifiers = std::vector<ValueModifier> (*)(const EquipmentRow& row, const ModifierContext& context);
// Derived terms whose formula needs more than a formula value can say.
using Convert = std::vector<AttributeConversion> (*)(const EquipmentRow& row, const ModifierContext& context);
// Shares of the terms of owned pieces that are not worn.
using Carries = std::vector<UnequippedCarry> (*)(const EquipmentRow& row, const ModifierContext& context);
}  // namespace equipment_hooks

struct EquipmentRow {
  using Category = ItemCategory;

  ItemId id{};
  Grade quality = Grade::D;
  Category category = Category::WEAPON;
  Name icon{};
  List<TermRow, 14> terms{};
  List<TermRow, 1> derived{};  // amounts the stat assembly computes from the stats they name
  // Terms the piece gives through its modifiers hook rather than as its own
  // stat terms: amplification and enhancement leave them alone, and the text
  // names them ({action_weight}) instead of a stat line.
  List<TermRow, 2> hook_terms{};
  bool carried = false;  // an active source while carried, not only while worn
  ShopRow shop{};
  Ladder ladder = Ladder::NONE;  // set for a whole family by add_rows
  bool random_grant = true;
  bool random_sale = true;
  List<Name, 3> groups{};
  Numbers n{};
  List<Fact, 4> facts{};
  List<Phase, 3> phases{};
  List<Phase, 1> observed{};  // of these, also asked when another actor's value passes them
  List<Ref, 4> references{};
  equipment_hooks::Acquired acquired = nullptr;
  equipment_hooks::React react = nullptr;
  equipment_hooks::Hears hears = nullptr;  // every fact it listens to when null
  // The react hook reads only what ContentDefinition::react_reads_fact()
  // allows: it reacts without a context snapshot, and is held to a full
  // context's reactions while the holdings are verified.
  bool react_reads_fact = false;
  // Short of that, what ContentDefinition::react_reads_owner() allows.
  bool react_reads_owner = false;
  equipment_hooks::Before before = nullptr;
  equipment_hooks::Modifiers modifiers = nullptr;
  equipment_hooks::Convert convert = nullptr;
  // Resolved before the item terms are assembled, so they can scale them.
  equipment_hooks::Convert early_convert = nullptr;
  equipment_hooks::Carries carries = nullptr;
};

class RowEquipment : public TextBound<EquipmentDefinition> {
 public:
  RowEquipment(const EquipmentRow& row, const ContentTexts* texts);
  RowEquipment(SharedRow<EquipmentRow> row, const ContentTexts* texts);
  using RowClass = RowEquipment;
  static DefinitionTable::Hooks hooks_of(const EquipmentRow& row);

  EffectList on_acquired(const RuleContext& context) const override;
  EffectList react(const GameFact& fact, const RuleContext& context) const override;
  bool may_react(const GameFact& fact, const FactQuestion& question) const override;
  void before(AdjustmentPhase phase, const AdjustmentContext& context, RuleAdjustments& out) const override;
  std::vector<AttributeConversion> conversions(const ModifierContext& context) const override;
  std::vector<ValueModifier> modifiers(const ModifierContext& context) const override;
  std::vector<AttributeConversion> early_conversions(const ModifierContext& context) const override;
  std::vector<UnequippedCarry> unequipped_carries(const ModifierContext& context) const override;
  // Without stat hooks of its own, its hook terms and derived conversions are
  // its row's alone: they read nothing.
  const StatHookReads* declared_stat_reads() const override;

 private:
  SharedRow<EquipmentRow> held_;
  const EquipmentRow& row_;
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
  // The status a use applies (its first reference): the entry key, and the
  // actor it goes on, the user when empty.
  Name status_key{};
  Name status_on{};
  // What one use makes permanent: a flat term grows its stat, any other term
  // is kept as it is. The text shows each amount by its stat ({strength}).
  List<TermRow, 3> grows{};
  consumable_hooks::Used used = nullptr;
  consumable_hooks::Available available = nullptr;
  consumable_hooks::Before before = nullptr;
};

class RowConsumable : public TextBound<ConsumableDefinition> {
 public:
  RowConsumable(const ConsumableRow& row, const ContentTexts* texts);
  RowConsumable(SharedRow<ConsumableRow> row, const ContentTexts* texts);
  using RowClass = RowConsumable;
  static DefinitionTable::Hooks hooks_of(const ConsumableRow& row);

  EffectList used(const RuleContext& context) const override;
  bool use_available(const RuleContext& context) const override;
  void before(AdjustmentPhase phase, const AdjustmentContext& context, RuleAdjustments& out) const override;

 private:
  SharedRow<ConsumableRow> held_;
  const ConsumableRow& row_;
};

// The shapes most consumables take, each number written once in the row.
namespace consumable {

// Recovers each resource of the row, in its order, by the row's numbers in the
// same order ({a} the first, {b} the second).
EffectList recover_each(const ConsumableRow& row, const RuleContext& context);
// Applies the row's status once, with its key, on its actor.
EffectList apply_status(const ConsumableRow& row, const RuleContext& context);
// Shortens the cooldown of each action of the user's wheel still cooling by
// {a} spins; with no {a}, ends it. It acts on the player's table: only the
// player uses such bottles.
EffectList cut_cooldowns(const ConsumableRow& row, const RuleContext& context);
// The row's permanent growth, in order.
EffectList grow(const ConsumableRow& row, const RuleContext& context);

// A potion that recovers the resources by the amounts: hp and mp for two.
constexpr ConsumableRow recovery(ItemId id, Grade quality, double price, Name icon, List<Name, 2> recovers,
                                 Formula first, Formula second = {}) {
  return {.id = id, .quality = quality, .icon = icon, .recovers = recovers, .shop = {.price = price},
          .n = {.a = first, .b = second}, .used = recover_each};
}
// A battle bottle that applies its status with the key on the actor (the user
// when empty; those aimed at the enemy name "enemy").
constexpr ConsumableRow applying(ItemId id, Grade quality, double price, StatusId status, Name key,
                                 Name on = {}) {
  return {.id = id, .quality = quality, .icon = "vial", .outside_battle = false, .shop = {.price = price},
          .references = {status}, .status_key = key, .status_on = on, .used = apply_status};
}
// A material used as soon as it is claimed, for permanent growth; the price
// is the ladder's unless given.
constexpr ConsumableRow growth(ItemId id, Grade quality, List<TermRow, 3> grows, std::optional<double> price = {}) {
  return {.id = id, .quality = quality, .icon = "book", .on_claim = true, .shop = {.price = price},
          .grows = grows, .used = consumable::grow};
}

}  // namespace consumable

struct ScrollRow {
  // Where the scroll's texts come from. Most name the action they teach as the
  // action's own text does, so a renamed action renames its scroll.
  enum class Text : uint8_t {
    ACTION,    // "<action>卷轴" and "1. 习得「<action>」。"; the scroll has no entry of its own
    OWN_LINE,  // that name (its entry must say it too), with the line of its own entry
    OWN,       // name and line of its own entry: it calls the action by another name
  };

  ItemId id{};  // empty: "scroll." and the action's id
  Grade quality = Grade::D;
  ActionId teaches{};
  Text text = Text::ACTION;
  Name icon = "scrolls";
  ShopRow shop{};
  Ladder ladder = Ladder::SCROLLS;
  List<Fact, 1> facts{};
  List<Phase, 1> phases{};
  List<Ref, 2> references{};
};

class RowScroll : public TextBound<ScrollDefinition> {
 public:
  RowScroll(const ScrollRow& row, const ContentTexts* texts);
  RowScroll(SharedRow<ScrollRow> row, const ContentTexts* texts);

 private:
  void take_texts(const ContentTexts* texts);

  SharedRow<ScrollRow> held_;
  const ScrollRow& row_;
};

// A family's rows, each on the family's ladder unless it names its own.
void add_rows(DefinitionTable& table, std::span<const EquipmentRow> rows, Ladder ladder = Ladder::NONE);
void add_rows(DefinitionTable& table, std::span<const ConsumableRow> rows, Ladder ladder = Ladder::NONE);
void add_rows(DefinitionTable& table, std::span<const ScrollRow> rows);
// The scrolls named after their action ("scroll.<action>"), one per action, all of one grade.
void add_scrolls(DefinitionTable& table, Grade grade, std::span<const ActionId> taught);

// An item's description: its stat lines (one per stat, a flat amount and an
// increase of the same stat sharing one; a scoped term on a line of its own),
// then its text's lines, numbered from "1. ".
std::vector<std::string> item_lines(std::span<const TermRow> terms, const std::vector<std::string>& text);

}  // namespace wf::content
