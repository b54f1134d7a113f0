// A roadside event as a row: its head (manuscript, location, entry page, a
// chest or a fight), its options (icon, costs, needing a weapon, a luck or
// attribute check, the pages they lead to) and its outcome pages, each a list
// of effects from the small vocabulary below. One class, RowRoadsideEvent,
// turns a row into the event: the pages' effects are built from the row, the
// references are gathered from them, and each page's outcome note renders the
// same numbers.
//
//   // event.roadside.wagon
//   {.id = "event.roadside.wagon", .manuscript = "chapter_01/wagon.md", .location = "idle_s1_road",
//    .entry = "ev_wagon_p1",
//    .options = {{.key = "option_1", .icon = "search", .next = "ev_wagon_res_a1",
//                 .failed = "ev_wagon_res_a2", .check = luck(65)},
//                {.key = "option_2", .icon = "take_pouch", .next = "ev_wagon_res_b"}},
//    .outcomes = {{"ev_wagon_res_a1", {gold(100, 180)}},
//                 {"ev_wagon_res_a2", {lose_hp(18)}},
//                 {"ev_wagon_res_b", {gold(45)}}}},
//
// The event's text entry (content/text/roadside/) names it and holds one line
// per option label and per noted page, each led by its key:
//
//   ## event.roadside.wagon | 倾倒的税银马车
//   option_1：钻到车底翻税箱
//   ev_wagon_res_a1：金币+{gold_min}到{gold_max}。
//
// Percentages are written as percent (lose_hp(18) is 18% of hp_max); stat
// increases take the terms' fraction (increase(stat::ATK, 0.12, pool::ATTRIBUTE)).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "content/kit/formula.h"
#include "content/kit/kept_rows.h"
#include "content/kit/terms.h"
#include "content/kit/text_bound.h"
#include "model/definitions/choice_check.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/roadside_event_definition.h"
#include "model/definitions/shared_row.h"
#include "model/values/item_quality.h"

namespace wf::content {

// One effect of an outcome page, on the player. Each kind offers its number to
// the page's note under the name given beside its factory.
struct RoadsideEffect {
  enum class Kind : uint8_t {
    LOSE_SHARE,      // {hp_loss} / {mp_loss}: a percent of the maximum
    LOSE_ALL,        // the whole current amount
    RECOVER_SHARE,   // {hp_recovery} / {mp_recovery}
    RECOVER_FULL,    // the whole missing amount
    GROW,            // the term's target ({strength}, {evade_chance}, ...): permanent growth
    GOLD,            // {gold}
    GOLD_RANGE,      // {gold_min}, {gold_max}
    ITEM,            // {count} when more than one
    LEARN,           // an action learned for good
    EQUIPMENT,       // {quality}: one random equipment item of that quality
    LEVEL,           // {levels}, a magnitude: the text says up or down
    ROUTE,           // {steps}, a magnitude: back (negative) or ahead
    CURSE,           // a status with the effect key event_curse
    ENHANCE,         // {enhancement}: the equipped weapon's, 0.15 shown as 15% like its panel
    BALANCE,         // hp and mp to one fraction of their maxima
    LOSE_EQUIPMENT,  // one random removable equipment item
  };
  Kind kind = Kind::GOLD;
  Name resource{};  // "hp" or "mp"
  Formula amount{};
  Formula upto{};  // the top of a gold range
  TermRow term{};  // GROW
  Ref ref{};       // the item, action or status
  ItemQuality quality = ItemQuality::D;
  Name slot{};  // the note's name for the number, when not the kind's own

  // Shown as {name}: for a page with two numbers that would share a name.
  constexpr RoadsideEffect shown_as(Name name) const {
    RoadsideEffect copy = *this;
    copy.slot = name;
    if (kind == Kind::GROW) copy.term = term.shown_as(name);
    return copy;
  }
};

namespace detail {
constexpr RoadsideEffect roadside(RoadsideEffect::Kind kind, Name resource = Name(), Formula amount = {}) {
  RoadsideEffect effect;
  effect.kind = kind;
  effect.resource = resource;
  effect.amount = amount;
  return effect;
}
constexpr RoadsideEffect referring(RoadsideEffect::Kind kind, Ref ref, Formula amount = {}) {
  RoadsideEffect effect = roadside(kind, Name(), amount);
  effect.ref = ref;
  return effect;
}
}  // namespace detail

// "lose hp equal to P% of hp_max"; it can kill.
constexpr RoadsideEffect lose_hp(double percent) {
  return detail::roadside(RoadsideEffect::Kind::LOSE_SHARE, "hp", pct(percent));
}
constexpr RoadsideEffect lose_mp(double percent) {
  return detail::roadside(RoadsideEffect::Kind::LOSE_SHARE, "mp", pct(percent));
}
constexpr RoadsideEffect lose_all_mp() {
  return detail::roadside(RoadsideEffect::Kind::LOSE_ALL, "mp");
}
// Through the player's recovery rules, capped at the missing amount.
constexpr RoadsideEffect recover_hp(double percent) {
  return detail::roadside(RoadsideEffect::Kind::RECOVER_SHARE, "hp", pct(percent));
}
constexpr RoadsideEffect recover_mp(double percent) {
  return detail::roadside(RoadsideEffect::Kind::RECOVER_SHARE, "mp", pct(percent));
}
constexpr RoadsideEffect fill_hp() {
  return detail::roadside(RoadsideEffect::Kind::RECOVER_FULL, "hp");
}
constexpr RoadsideEffect fill_mp() {
  return detail::roadside(RoadsideEffect::Kind::RECOVER_FULL, "mp");
}
// "stat +V (grow)": rates are fractions (0.03 is 3 points of evade_chance).
constexpr RoadsideEffect grow(Stat stat, double amount) {
  RoadsideEffect effect = detail::roadside(RoadsideEffect::Kind::GROW);
  effect.term = flat(stat, amount);
  return effect;
}
// "stat +P% (increase, pool q)", scoped with the term's when().
constexpr RoadsideEffect grow(TermRow increase_term) {
  RoadsideEffect effect = detail::roadside(RoadsideEffect::Kind::GROW);
  effect.term = increase_term;
  return effect;
}
// Through the player's gold income.
constexpr RoadsideEffect gold(double amount) {
  return detail::roadside(RoadsideEffect::Kind::GOLD, Name(), num(amount));
}
// A whole number from low to high inclusive.
constexpr RoadsideEffect gold(double low, double high) {
  RoadsideEffect effect = detail::roadside(RoadsideEffect::Kind::GOLD_RANGE, Name(), num(low));
  effect.upto = num(high);
  return effect;
}
constexpr RoadsideEffect item(ItemId id, double count = 1) {
  return detail::referring(RoadsideEffect::Kind::ITEM, id, num(count));
}
constexpr RoadsideEffect learn(ActionId id) {
  return detail::referring(RoadsideEffect::Kind::LEARN, id);
}
constexpr RoadsideEffect random_equipment(ItemQuality quality) {
  RoadsideEffect effect = detail::roadside(RoadsideEffect::Kind::EQUIPMENT);
  effect.quality = quality;
  return effect;
}
// Up (positive, each level with its growth and draw) or down (not below 1).
constexpr RoadsideEffect levels(double count) {
  return detail::roadside(RoadsideEffect::Kind::LEVEL, Name(), num(count));
}
// Negative walks back (the region's remaining steps grow), positive skips ahead.
constexpr RoadsideEffect route(double steps) {
  return detail::roadside(RoadsideEffect::Kind::ROUTE, Name(), num(steps));
}
constexpr RoadsideEffect curse(StatusId id) {
  return detail::referring(RoadsideEffect::Kind::CURSE, id);
}
// Nothing without an equipped weapon (options that lead here need one).
constexpr RoadsideEffect enhance_weapon(double amount) {
  return detail::roadside(RoadsideEffect::Kind::ENHANCE, Name(), Formula(amount, Formula::Show::PERCENT));
}
constexpr RoadsideEffect balance_hp_mp() {
  return detail::roadside(RoadsideEffect::Kind::BALANCE);
}
constexpr RoadsideEffect lose_random_equipment() {
  return detail::roadside(RoadsideEffect::Kind::LOSE_EQUIPMENT);
}

// A check on an option; unset: none.
struct RoadsideCheck {
  ChoiceCheck::Kind kind = ChoiceCheck::Kind::LUCK;
  double chance = 0.0;  // LUCK: the base chance as a fraction
  Stat stat{};          // ATTRIBUTE
  double required = 0.0;
  bool set = false;
};
// "luck check P%".
constexpr RoadsideCheck luck(double percent) {
  return {ChoiceCheck::Kind::LUCK, percent / 100.0, Stat(), 0.0, true};
}
// "attribute check stat at least N": the current computed value.
constexpr RoadsideCheck at_least(Stat stat, double required) {
  return {ChoiceCheck::Kind::ATTRIBUTE, 0.0, stat, required, true};
}

namespace roadside_hooks {
using Requirement = bool (*)(const WorldContext& context);
using CostRule = std::shared_ptr<CostPlan> (*)(const WorldContext& context);
}  // namespace roadside_hooks

struct RoadsideOption {
  Name key{};
  // A stem under assets/ui/icons/choices/, or a whole path under assets/.
  Name icon{};
  Name next{};  // empty: the option completes the event at once
  Name failed{};
  RoadsideCheck check{};
  double gold = 0.0;  // fixed costs
  double mp = 0.0;
  bool needs_weapon = false;
  roadside_hooks::Requirement requirement = nullptr;  // beside needs_weapon
  roadside_hooks::CostRule cost_rule = nullptr;       // replaces the fixed costs
};

namespace roadside_hooks {
// Effects that only the context can tell (what the option cost), after the listed ones.
using Effects = EffectList (*)(const WorldContext& context);
}  // namespace roadside_hooks

// A page entered by an option or a check, with its effects in the order they apply.
struct RoadsidePage {
  Name page{};
  List<RoadsideEffect, 6> effects{};
  bool noted = true;  // the page has an outcome note in the text entry
  roadside_hooks::Effects more = nullptr;
};

// An option's page that leads, by its continue, to a fight; a victory enters
// the final page, which completes the event by itself.
struct RoadsideFight {
  Name intro{};
  Name page{};
  EnemyId enemy{};
  Name final_page = "loot";
};

struct RoadsideRow;
namespace roadside_hooks {
// Replaces the page text the event shows; base is the text it would show.
using Text = std::string (*)(const RoadsideRow& row, Id node, const WorldContext& context, std::string base);
}  // namespace roadside_hooks

struct RoadsideRow {
  Name id{};
  Name manuscript{};  // under content/game/events/roadside/
  Name location{};
  Name entry{};        // the manuscript's first page
  Name option_page{};  // set: the entry page is an intro whose continue leads here
  bool chest = false;  // a chest-like find: the chest entry and icon
  RoadsideFight fight{};
  List<RoadsideOption, 3> options{};
  List<RoadsidePage, 4> outcomes{};
  roadside_hooks::Text text = nullptr;
};

class RowRoadsideEvent : public TextBound<RoadsideEventDefinition> {
 public:
  RowRoadsideEvent(const RoadsideRow& row, const ContentTexts* texts);
  RowRoadsideEvent(SharedRow<RoadsideRow> row, const ContentTexts* texts);
  using RowClass = RowRoadsideEvent;

  const RoadsideRow& row() const { return row_; }

  std::vector<std::string> validate() const override;
  EffectList node_entered(Id node, const WorldContext& context) const override;
  std::string node_text(Id node, const WorldContext& context) const override;

  // The page's effects as the row lists them, for this context.
  static EffectList effects_of(const RoadsidePage& page, const WorldContext& context);

 private:
  // The entry's keyed lines: key to its lines, in file order.
  struct KeyedLines;
  KeyedLines read_lines(const ContentTexts* texts);
  void check_keys(const KeyedLines& lines);
  void build_options(const KeyedLines& lines, const ContentTexts* texts);
  void build_fight();
  void bind_notes(const KeyedLines& lines, const ContentTexts* texts);
  void gather_references();
  const RoadsidePage* outcome(Id node) const;

  SharedRow<RoadsideRow> held_;
  const RoadsideRow& row_;
};

// Registers each row under its id, the catalog entry that names it.
void add_rows(DefinitionTable& table, std::span<const RoadsideRow> rows);

}  // namespace wf::content
