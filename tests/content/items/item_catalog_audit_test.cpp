// The item catalogue against its conventions: id families with their counts,
// grades and categories, the shop ladders, sale prices, numbered description
// lines and icons. Families still being written are listed as pending; the
// whole-catalogue totals are checked once none is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/content_catalog.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/item_definition.h"
#include "model/definitions/scroll_definition.h"
#include "engine/random_item_request.h"
#include "platform/resource_root.h"

namespace wf {
namespace {

using Grade = ItemQuality;


// Built on the first call and shared by the tests in this file, so the manifest is loaded once.
// The registry is not deleted, so the pointers that items_where() and scrolls() hand out stay good
// until the process ends. Load errors are reported inside the initializer, which means they appear
// under whichever test happens to call this first.
const ContentRegistry& catalog() {
  static ContentRegistry* registry = [] {
    DefinitionTable table;
    register_content(table);
    auto* made = new ContentRegistry();
    EXPECT_EQ(made->load_manifest("content/catalog.json", table), std::vector<std::string>{});
    return made;
  }();
  return *registry;
}

// Walks every id in the registry and keeps those that are items and whose id passes the predicate.
// The predicate sees only the id text, so one that needs the kind or category has to look the
// definition up again, as mechanism_accessory() does.
std::vector<const ItemDefinition*> items_where(const std::function<bool(const std::string&)>& in_family) {
  std::vector<const ItemDefinition*> out;
  for (Id id : catalog().ids())
    if (const auto* item = catalog().find_as<ItemDefinition>(id); item && in_family(id.str())) out.push_back(item);
  return out;
}

// The length test comes first and makes the iterator arithmetic valid. It also keeps prefixes
// apart: "S009" is in series "S", while a five-character id such as "SP001" is not.
bool numbered_series(const std::string& id, std::string_view prefix) {
  return id.size() == prefix.size() + 3 && id.starts_with(prefix) &&
         std::all_of(id.begin() + static_cast<long>(prefix.size()), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// P001 to P051 by number.
bool numbered_between(const std::string& id, std::string_view prefix, int first, int last) {
  // This check also guards std::stoi, which would throw on text without digits. "P037" gives 37,
  // so it is outside 15 to 36 and inside 37 to 51, both ends being included.
  if (!numbered_series(id, prefix)) return false;
  const int number = std::stoi(id.substr(prefix.size()));
  return number >= first && number <= last;
}

bool mechanism_accessory(const std::string& id) {
  if (!id.starts_with("item.mechanism.")) return false;
  // Consumables share this id prefix. The lookup as equipment gives null for them, so the prefix
  // alone does not decide.
  const auto* item = catalog().find_as<EquipmentDefinition>(Id(id));
  return item && item->category == ItemCategory::ACCESSORY;
}

// The series equipment's shelf by grade: stock, stage and spending; the
// price by grade and category.
struct SeriesStep {
  int64_t stock, stage;
  double spent;
  // Each list holds the prices allowed for that category at this grade; an item has to match one
  // of them exactly, not fall between them.
  std::vector<double> weapon, armor, accessory;
};
// The numeric value of item_quality picks the row, so the rows have to stay in the order of the
// enum, one for each grade.
const SeriesStep SERIES_LADDER[] = {
    {1, 1, 0, {220, 230}, {200, 210}, {190, 200}},
    {1, 2, 0, {920, 970, 1010}, {840, 880}, {760, 800, 840}},
    {1, 3, 0, {3390}, {3080}, {2800, 2940, 3080}},
    {0, 4, 5000, {12650, 13200}, {11500}, {11500}},
    {0, 6, 20000, {49500}, {45000}, {45000}},
};

// One line of the audit: a predicate on ids and what the items it selects must add up to. Grades
// and categories are each a full breakdown of the count, so for GC 5+5+5+5+5 and 9+7+9 both give
// 25. A grade or category with no items is left out, not listed as zero.
struct Family {
  const char* name;
  std::function<bool(const std::string&)> member;
  size_t count;
  std::map<Grade, size_t> grades;
  std::map<ItemCategory, size_t> categories;
  // Lets a family be absent, not incomplete: as soon as one of its items exists, the full count,
  // grades and categories are checked.
  bool pending = false;
};

// The families outside the series, told apart by id and, where ids share a
// prefix, by kind.
enum class Loose {
  // Also the answer for ids that other tests cover, such as the series, the scrolls and the
  // mechanism equipment.
  NONE,
  STARTING_SPECIAL,
  ROADSIDE_EQUIPMENT,
  MECHANISM_CONSUMABLE,
  ROADSIDE_CONSUMABLE,
  SPECIAL_CONSUMABLE
};
// These five are part of the seven in "starting and special equipment"; the grass shoes and the
// knight's hand listed in SPECIALS make up the rest.
const std::vector<std::string> STARTING_ITEMS = {"item.apprentice_staff", "item.clockmaker_watch",
                                                 "item.living_armor_shell", "item.travel_iron_sword",
                                                 "item.travel_short_bow"};
// The order of the tests matters. The roadside, mechanism and special prefixes all begin with
// "item.", so they must be settled before the general "item." case, which would otherwise take in
// the roadside and mechanism equipment.
Loose loose_family(const std::string& id) {
  const bool consumable = catalog().find_as<ConsumableDefinition>(Id(id)) != nullptr;
  if (id.starts_with("item.roadside.")) return consumable ? Loose::ROADSIDE_CONSUMABLE : Loose::ROADSIDE_EQUIPMENT;
  // Mechanism equipment gets NONE because it has its own two families and its own ladder test.
  if (id.starts_with("item.mechanism.")) return consumable ? Loose::MECHANISM_CONSUMABLE : Loose::NONE;
  if (id.starts_with("item.special.") || id == "item.silver_cross") return Loose::SPECIAL_CONSUMABLE;
  if (id.starts_with("item.") && !consumable) return Loose::STARTING_SPECIAL;
  return Loose::NONE;
}

// The predicates must not overlap, or an item would be counted twice. The counts add up to 357,
// the same as the 149, 68 and 140 of TheCatalogueHoldsEveryItem. An item that fits no family goes
// unnoticed by the family test and shows up in those totals, so a new item needs both places
// updated.
const std::vector<Family>& families() {
  static const std::vector<Family> all = {
      {"GC", [](const std::string& id) { return numbered_series(id, "GC"); }, 25,
       {{Grade::D, 5}, {Grade::C, 5}, {Grade::B, 5}, {Grade::A, 5}, {Grade::S, 5}},
       {{ItemCategory::WEAPON, 9}, {ItemCategory::ARMOR, 7}, {ItemCategory::ACCESSORY, 9}}},
      {"GR", [](const std::string& id) { return numbered_series(id, "GR"); }, 21,
       {{Grade::D, 4}, {Grade::C, 4}, {Grade::B, 4}, {Grade::A, 4}, {Grade::S, 5}},
       {{ItemCategory::WEAPON, 9}, {ItemCategory::ARMOR, 6}, {ItemCategory::ACCESSORY, 6}}},
      {"GW", [](const std::string& id) { return numbered_series(id, "GW"); }, 20,
       {{Grade::D, 4}, {Grade::C, 4}, {Grade::B, 4}, {Grade::A, 4}, {Grade::S, 4}},
       {{ItemCategory::WEAPON, 7}, {ItemCategory::ARMOR, 5}, {ItemCategory::ACCESSORY, 8}}},
      {"GUA GUD GUW",
       [](const std::string& id) {
         // Three prefixes form one family, so the counts that follow are for all three together:
         // 30 items, 6 of each grade.
         return numbered_series(id, "GUA") || numbered_series(id, "GUD") || numbered_series(id, "GUW");
       },
       30, {{Grade::D, 6}, {Grade::C, 6}, {Grade::B, 6}, {Grade::A, 6}, {Grade::S, 6}},
       {{ItemCategory::WEAPON, 10}, {ItemCategory::ARMOR, 10}, {ItemCategory::ACCESSORY, 10}}},
      {"scrolls of the action series",
       [](const std::string& id) { return id.starts_with("scroll.") && id != "scroll.mana_shield"; }, 127,
       {{Grade::D, 29}, {Grade::C, 44}, {Grade::B, 51}, {Grade::A, 3}},
       {{ItemCategory::CONSUMABLE, 127}}},
      {"scroll.mana_shield", [](const std::string& id) { return id == "scroll.mana_shield"; }, 1,
       {{Grade::B, 1}}, {{ItemCategory::CONSUMABLE, 1}}},
      {"numbered scrolls", [](const std::string& id) { return numbered_series(id, "S"); }, 12,
       {{Grade::D, 6}, {Grade::C, 6}}, {{ItemCategory::CONSUMABLE, 12}}},
      {"potions", [](const std::string& id) { return numbered_between(id, "P", 1, 14); }, 14,
       {{Grade::D, 2}, {Grade::C, 3}, {Grade::B, 3}, {Grade::A, 3}, {Grade::S, 3}},
       {{ItemCategory::CONSUMABLE, 14}}},
      {"battle consumables", [](const std::string& id) { return numbered_between(id, "P", 15, 36); }, 22,
       {{Grade::D, 2}, {Grade::C, 3}, {Grade::B, 5}, {Grade::A, 8}, {Grade::S, 4}},
       {{ItemCategory::CONSUMABLE, 22}}},
      {"growth materials", [](const std::string& id) { return numbered_between(id, "P", 37, 51); }, 15,
       {{Grade::D, 3}, {Grade::C, 3}, {Grade::B, 3}, {Grade::A, 3}, {Grade::S, 3}},
       {{ItemCategory::CONSUMABLE, 15}}},
      {"mechanism weapons and armour",
       [](const std::string& id) {
         // The lookup gives null for mechanism consumables, which the next line then rejects.
         // Together with the accessories family this covers the mechanism equipment, 19 and 19.
         const auto* item = id.starts_with("item.mechanism.") ? catalog().find_as<EquipmentDefinition>(Id(id)) : nullptr;
         return item && item->category != ItemCategory::ACCESSORY;
       },
       19, {{Grade::B, 7}, {Grade::A, 10}, {Grade::S, 2}},
       {{ItemCategory::WEAPON, 8}, {ItemCategory::ARMOR, 11}}},
      {"mechanism accessories", mechanism_accessory, 19, {{Grade::B, 5}, {Grade::A, 10}, {Grade::S, 4}},
       {{ItemCategory::ACCESSORY, 19}}},
      {"starting and special equipment",
       [](const std::string& id) { return loose_family(id) == Loose::STARTING_SPECIAL; }, 7,
       {{Grade::D, 6}, {Grade::A, 1}},
       {{ItemCategory::WEAPON, 4}, {ItemCategory::ARMOR, 1}, {ItemCategory::ACCESSORY, 2}}},
      {"roadside equipment", [](const std::string& id) { return loose_family(id) == Loose::ROADSIDE_EQUIPMENT; }, 8,
       {{Grade::D, 1}, {Grade::C, 2}, {Grade::B, 3}, {Grade::A, 1}, {Grade::S, 1}},
       {{ItemCategory::WEAPON, 1}, {ItemCategory::ARMOR, 1}, {ItemCategory::ACCESSORY, 6}}},
      {"mechanism consumables", [](const std::string& id) { return loose_family(id) == Loose::MECHANISM_CONSUMABLE; },
       10, {{Grade::C, 3}, {Grade::B, 3}, {Grade::A, 2}, {Grade::S, 2}}, {{ItemCategory::CONSUMABLE, 10}}},
      {"roadside consumables", [](const std::string& id) { return loose_family(id) == Loose::ROADSIDE_CONSUMABLE; }, 4,
       {{Grade::B, 1}, {Grade::A, 2}, {Grade::S, 1}}, {{ItemCategory::CONSUMABLE, 4}}},
      {"special consumables", [](const std::string& id) { return loose_family(id) == Loose::SPECIAL_CONSUMABLE; }, 3,
       {{Grade::D, 1}, {Grade::A, 1}, {Grade::S, 1}}, {{ItemCategory::CONSUMABLE, 3}}},
  };
  return all;
}

// Callers have to name Key themselves, as in count_by<Grade>, because it can't be deduced from a
// lambda passed for a std::function.
template <class Key>
std::map<Key, size_t> count_by(const std::vector<const ItemDefinition*>& items,
                               const std::function<Key(const ItemDefinition&)>& key) {
  // Only keys that occur get an entry. Comparing the result with an expected map therefore fails
  // both for a grade that is missing and for one that should not be there.
  std::map<Key, size_t> counts;
  for (const ItemDefinition* item : items) ++counts[key(*item)];
  return counts;
}

TEST(ItemCatalogAudit, FamiliesHoldTheirCountsGradesAndCategories) {
  for (const Family& family : families()) {
    SCOPED_TRACE(family.name);
    const std::vector<const ItemDefinition*> items = items_where(family.member);
    // A pending family is skipped only while it has no items at all.
    if (family.pending && items.empty()) continue;
    EXPECT_EQ(items.size(), family.count);
    // A right total can hide a wrong mix, for example one D item too many and one C item too few,
    // so the breakdown is compared as well.
    EXPECT_EQ(count_by<Grade>(items, [](const ItemDefinition& i) { return i.item_quality; }), family.grades);
    EXPECT_EQ(count_by<ItemCategory>(items, [](const ItemDefinition& i) { return i.category; }), family.categories);
  }
}

// Covers the first four families, 25+21+20+30 = 96 items, which share one price ladder.
bool series_equipment(const std::string& id) {
  for (const char* prefix : {"GC", "GR", "GW", "GUA", "GUD", "GUW"})
    if (numbered_series(id, prefix)) return true;
  return false;
}

TEST(ItemCatalogAudit, SeriesEquipmentFollowsItsLadder) {
  for (const ItemDefinition* item : items_where(series_equipment)) {
    SCOPED_TRACE(item->id.str());
    // A quality whose value is 1 takes the second row: stock 1, stage 2, no spending needed, and a
    // weapon price of 920, 970 or 1010.
    const SeriesStep& step = SERIES_LADDER[static_cast<size_t>(item->item_quality)];
    EXPECT_EQ(item->shop_stock, step.stock);
    EXPECT_EQ(item->shop_stage, step.stage);
    EXPECT_EQ(item->shop_minimum_spent, step.spent);
    // The price is dereferenced below, so a missing one must stop here. A failed ASSERT leaves the
    // whole test, so the items after this one are not looked at in that run.
    ASSERT_TRUE(item->shop_price.has_value());
    const std::vector<double>& prices = item->category == ItemCategory::WEAPON  ? step.weapon
                                        : item->category == ItemCategory::ARMOR ? step.armor
                                                                            : step.accessory;
    // Exact comparison of doubles is fine here because the listed prices are whole numbers, which
    // a double holds exactly.
    EXPECT_NE(std::find(prices.begin(), prices.end(), *item->shop_price), prices.end()) << *item->shop_price;
    EXPECT_TRUE(item->randomly_granted);
    EXPECT_TRUE(item->randomly_sold);
    // Equipment belongs to no item group; the numbered P items are in "supplies" and the scrolls
    // in "scroll".
    EXPECT_TRUE(item->item_groups.empty());
  }
}

// Takes both mechanism families, weapons and armour as well as accessories, and leaves out the
// consumables with the same prefix.
bool mechanism_equipment(const std::string& id) {
  return id.starts_with("item.mechanism.") && catalog().find_as<EquipmentDefinition>(Id(id)) != nullptr;
}

// The mechanism ladder by grade: price, stock and stage; only the aether robe
// keeps off the shelves, listed by name alone.
TEST(ItemCatalogAudit, MechanismEquipmentFollowsItsLadder) {
  struct Step {
    double price;
    int64_t stock, stage;
  };
  // There is no row for D or C, so a mechanism piece of either grade is an error, not a gap to
  // fill with a default.
  const std::map<Grade, Step> ladder = {{Grade::B, {4800, 1, 2}}, {Grade::A, {16000, 1, 3}}, {Grade::S, {45000, 0, 1}}};
  const std::vector<const ItemDefinition*> items = items_where(mechanism_equipment);
  // Without this, an empty selection would pass, since the loop would have nothing to check.
  EXPECT_FALSE(items.empty());
  for (const ItemDefinition* item : items) {
    SCOPED_TRACE(item->id.str());
    // Guards the at() below, which throws for a grade that has no row.
    ASSERT_TRUE(ladder.contains(item->item_quality));
    // A copy, since the next line may replace it for a single item without touching the ladder.
    Step step = ladder.at(item->item_quality);
    // The robe costs as much as the A row, but with stock 0 and stage 1 in place of 1 and 3.
    if (item->id == Id("item.mechanism.aether_robe")) step = {16000, 0, 1};
    // The price is an optional compared with a plain number, so an item with no price fails here
    // and needs no check of its own. The same goes for the sale price: 4800 must give 1200, 16000
    // gives 4000 and 45000 gives 11250.
    EXPECT_EQ(item->shop_price, step.price);
    EXPECT_EQ(item->sale_price, std::floor(step.price / 4));
    EXPECT_EQ(item->shop_stock, step.stock);
    EXPECT_EQ(item->shop_stage, step.stage);
    EXPECT_EQ(item->shop_minimum_spent, 0);
    EXPECT_TRUE(item->randomly_granted);
    EXPECT_TRUE(item->randomly_sold);
    EXPECT_TRUE(item->item_groups.empty());
    // Mechanism equipment carries no plain stat modifiers, and its text is a single line. The cast
    // holds because mechanism_equipment() admits only ids found as EquipmentDefinition.
    EXPECT_TRUE(static_cast<const EquipmentDefinition*>(item)->stat_modifiers.empty());
    EXPECT_EQ(item->description_text.size(), 1u);
  }
}

// Sale is a quarter of the price, floored, wherever both are set.
TEST(ItemCatalogAudit, SalePriceIsAQuarterOfThePrice) {
  for (const ItemDefinition* item : items_where([](const std::string&) { return true; })) {
    // Either side may rightly be missing: the star cup has a price and no sale price, the roadside
    // items a sale price and no price.
    if (!item->shop_price || !item->sale_price) continue;
    // The floor matters for prices that 4 does not divide: 230 gives 57, not 57.5, and 970 gives
    // 242.
    EXPECT_EQ(*item->sale_price, std::floor(*item->shop_price / 4)) << item->id.str();
  }
}

// One to eight lines, "1. " to "n. ", and the icon file is there.
TEST(ItemCatalogAudit, LinesAreNumberedAndIconsExist) {
  for (const ItemDefinition* item : items_where([](const std::string&) { return true; })) {
    SCOPED_TRACE(item->id.str());
    EXPECT_FALSE(item->display_name.empty());
    const std::vector<std::string>& lines = item->description_text;
    // An item without lines fails here and the loop below then does nothing, so the icon is still
    // checked.
    EXPECT_GE(lines.size(), 1u);
    EXPECT_LE(lines.size(), 8u);
    for (size_t i = 0; i < lines.size(); ++i) {
      // The index starts at 0 and the printed number at 1, so lines[0] must begin with "1. ". The
      // dot and the space are part of the check.
      EXPECT_TRUE(lines[i].starts_with(std::to_string(i + 1) + ". ")) << lines[i];
      // A scope without words shows as key=value: every one must have its words.
      EXPECT_EQ(lines[i].find('='), std::string::npos) << lines[i];
    }
    EXPECT_TRUE(item->icon_path.starts_with("assets/ui/icons/")) << item->icon_path;
    // Looks on disk through resource_path(), so this test needs the real asset files, not just the
    // catalogue.
    EXPECT_TRUE(std::filesystem::exists(resource_path(item->icon_path))) << item->icon_path;
  }
}

// Scrolls: the grade and the whole shelf follow the quality of the action
// taught, and the texts name that action.
struct ScrollStep {
  Grade grade;
  double price, sale;
  int64_t stock, stage;
};
// Keyed by the quality of the action, not by the grade of the scroll. Sale prices are written out
// and keep the quarter rule: 120 and 30, 600 and 150, 1800 and 450, 7200 and 1800. UR_PLUS has no
// row, so a scroll that teaches such an action fails the lookup.
const std::map<ContentDefinition::Quality, ScrollStep> SCROLL_LADDER = {
    {ContentDefinition::Quality::R, {Grade::D, 120, 30, 1, 1}},
    {ContentDefinition::Quality::SR, {Grade::C, 600, 150, 1, 2}},
    {ContentDefinition::Quality::SSR, {Grade::B, 1800, 450, 1, 3}},
    {ContentDefinition::Quality::UR, {Grade::A, 7200, 1800, 0, 4}},
};

// Selects by type, because scroll ids come in two forms, "scroll." with a name and "S" with three
// digits.
std::vector<const ScrollDefinition*> scrolls() {
  std::vector<const ScrollDefinition*> out;
  for (Id id : catalog().ids())
    if (const auto* scroll = catalog().find_as<ScrollDefinition>(id)) out.push_back(scroll);
  return out;
}

TEST(ItemCatalogAudit, ScrollsFollowTheQualityOfTheActionTheyTeach) {
  // The sum of the three scroll families: 127+1+12.
  ASSERT_EQ(scrolls().size(), 140u);
  for (const ScrollDefinition* scroll : scrolls()) {
    SCOPED_TRACE(scroll->id.str());
    const auto* action = catalog().find_as<ActionDefinition>(scroll->learned_action);
    // The action is read on the lines below, so an id that leads to no action has to stop the test
    // here.
    ASSERT_NE(action, nullptr) << scroll->learned_action.str();
    auto step = SCROLL_LADDER.find(action->quality);
    ASSERT_NE(step, SCROLL_LADDER.end()) << quality_name(action->quality);
    // The expected grade comes from the action taught, so changing an action's quality means
    // changing its scroll's grade, prices, stock and stage too.
    EXPECT_EQ(scroll->item_quality, step->second.grade);
    EXPECT_EQ(scroll->shop_price, std::optional<double>(step->second.price));
    EXPECT_EQ(scroll->sale_price, std::optional<double>(step->second.sale));
    EXPECT_EQ(scroll->shop_stock, step->second.stock);
    EXPECT_EQ(scroll->shop_stage, step->second.stage);
    EXPECT_EQ(scroll->shop_minimum_spent, 0);
    EXPECT_TRUE(scroll->randomly_granted && scroll->randomly_sold && scroll->use_on_claim);
    EXPECT_FALSE(scroll->usable_in_battle);
    EXPECT_EQ(scroll->item_groups, std::vector<Id>{"scroll"});
    EXPECT_EQ(scroll->icon_path, "assets/ui/icons/scrolls.png");
    EXPECT_EQ(scroll->use_sound, Id("ui.page_turn"));
    // S009 calls its action by another name; the rest say the action's own.
    const std::string name = scroll->id == Id("S009") ? "秘能冲击" : action->display_name;
    // The name is built from the action's display name, so renaming an action without renaming its
    // scroll fails here.
    EXPECT_EQ(scroll->display_name, name + "卷轴");
    // The shield's scroll names its action without quotation marks; the others put the name inside
    // them. S009 must therefore read "1. 习得「秘能冲击」。".
    const std::string line =
        scroll->id == Id("scroll.mana_shield") ? "1. 习得" + name + "。" : "1. 习得「" + name + "」。";
    EXPECT_EQ(scroll->description_text, std::vector<std::string>{line});
  }
}

// The five action series: A00, CB001 and so on.
std::string action_series(const std::string& id) {
  // Gives the series prefix of an action id, or an empty string for an id outside the five series,
  // such as action.mana_shield.
  for (const char* series : {"A", "CB", "RT", "SP", "WD"}) {
    // Series A has two digits and the others three, as in A06 and CB002. The view compares the
    // text; comparing the bare pointers would not.
    const size_t digits = std::string_view(series) == "A" ? 2 : 3;
    // The length is tested first, so stepping back from the end by the number of digits can't
    // leave the string.
    if (id.size() == std::string_view(series).size() + digits && id.starts_with(series) &&
        std::all_of(id.end() - static_cast<long>(digits), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return series;
  }
  return "";
}

// Gathers which scrolls teach which action, then goes through the actions and checks the match
// from the other side. A scroll for a wrong action and an action left without a scroll both show
// up.
TEST(ItemCatalogAudit, EveryActionBelowUrHasOneScrollAndCb020Two) {
  std::map<Id, std::vector<std::string>> taught;  // action, its scrolls
  std::map<std::string, size_t> named_by_series;
  for (const ScrollDefinition* scroll : scrolls()) {
    taught[scroll->learned_action].push_back(scroll->id.str());
    const std::string& id = scroll->id.str();
    // Numbered scrolls are left out here, since their ids say nothing about the action they teach.
    if (id.starts_with("scroll.") && id != "scroll.mana_shield") {
      EXPECT_EQ(id, "scroll." + scroll->learned_action.str());
      // An action outside the five series would be counted under an empty key and break the
      // comparison below.
      ++named_by_series[action_series(scroll->learned_action.str())];
    }
  }
  // These add up to 7+30+39+22+29 = 127, the count of the action series scrolls in families().
  EXPECT_EQ(named_by_series, (std::map<std::string, size_t>{{"A", 7}, {"CB", 30}, {"RT", 39}, {"SP", 22}, {"WD", 29}}));
  // Sorted so that the result does not hang on the order in which the registry gives its ids.
  // Capital S sorts before small s, so S009 comes first.
  std::sort(taught[Id("CB020")].begin(), taught[Id("CB020")].end());
  EXPECT_EQ(taught[Id("CB020")], (std::vector<std::string>{"S009", "scroll.CB020"}));
  EXPECT_EQ(taught[Id("action.mana_shield")], std::vector<std::string>{"scroll.mana_shield"});
  // The series actions that no scroll teaches, written out in full. An action that gains or loses
  // its last scroll has to be moved out of or into this list.
  const std::set<std::string> without = {
      "A06",   "A11",   "A13",   "CB002", "CB004", "CB006", "CB008", "CB010", "CB016", "CB017", "CB018", "CB025",
      "CB026", "CB032", "CB033", "CB034", "CB041", "CB042", "CB043", "CB050", "CB051", "CB052", "RT002", "RT004",
      "RT006", "RT008", "RT010", "RT018", "RT019", "RT027", "RT028", "RT035", "RT036", "RT037", "RT045", "RT046",
      "RT047", "RT055", "RT056", "RT057", "WD009", "WD010", "WD011", "WD012", "WD021", "WD022", "WD023", "WD024",
      "WD033", "WD034", "WD035", "WD036", "WD045", "WD046", "WD047", "WD048"};
  // A set drops repeats silently, so the size shows whether an id was entered twice.
  ASSERT_EQ(without.size(), 56u);
  std::set<std::string> found_without;
  for (const ContentDefinition* entry : catalog().by_kind(ContentDefinition::Kind::ACTION)) {
    const std::string& id = entry->id.str();
    // Tests contains() first because operator[] would add an empty entry for each action without a
    // scroll.
    const size_t count = taught.contains(entry->id) ? taught[entry->id].size() : 0;
    // Outside the series only the mana shield has a scroll. These actions skip the quality rules
    // below.
    if (action_series(id).empty()) {
      EXPECT_EQ(count, id == "action.mana_shield" ? 1u : 0u) << id;
      continue;
    }
    using Quality = ContentDefinition::Quality;
    // UR actions may fall on either side: some have a scroll and some do not. An action without
    // one must be UR or UR_PLUS, and one with a scroll may be UR at most, so anything lower has to
    // have its scroll.
    if (count == 0) {
      found_without.insert(id);
      EXPECT_TRUE(entry->quality == Quality::UR || entry->quality == Quality::UR_PLUS) << id;
    } else {
      EXPECT_EQ(count, id == "CB020" ? 2u : 1u) << id;
      EXPECT_LE(entry->quality, Quality::UR) << id;
    }
  }
  // Equality works both ways: it catches an action newly left without a scroll and a listed one
  // that now has one.
  EXPECT_EQ(found_without, without);
}

// No two items share a name, scrolls (named after their actions) included.
TEST(ItemCatalogAudit, EachItemHasANameOfItsOwn) {
  std::map<std::string, std::string> seen;
  for (const ItemDefinition* item : items_where([](const std::string&) { return true; })) {
    // emplace() keeps the first holder when the name is taken, and held then points to it, so the
    // message can name both items. If three share a name, the second and third are each reported
    // against the first.
    const auto [held, fresh] = seen.emplace(item->display_name, item->id.str());
    EXPECT_TRUE(fresh) << item->id.str() << " and " << held->second << " are both " << item->display_name;
  }
}

// The consumables' shelves by grade: price range, stock, stage and the run's
// purchases before a shelf lists them, with the rows that differ.
struct ConsumableStep {
  // Both ends are allowed. Where they are equal, as in the 100 to 100 of the first growth row, the
  // price is fixed.
  double lowest, highest;
  int64_t stock, stage;
  double spent;
};
// Like SERIES_LADDER, both ladders here are indexed by the value of item_quality, so the row order
// must follow the enum.
const ConsumableStep POTION_LADDER[] = {
    {30, 55, 4, 1, 0}, {110, 160, 3, 2, 0}, {320, 450, 3, 3, 0}, {900, 1600, 0, 4, 5000}, {2800, 4800, 0, 6, 20000}};
const ConsumableStep GROWTH_LADDER[] = {
    {100, 100, 1, 1, 60}, {350, 400, 1, 2, 300}, {900, 1500, 1, 3, 0}, {3500, 3500, 0, 4, 6000},
    {12000, 12000, 0, 6, 25000}};

// A named function, so that the ladder test can keep its address beside a ladder. It joins two
// families, 14 potions and 22 battle consumables.
bool potion_or_battle(const std::string& id) {
  return numbered_between(id, "P", 1, 36);
}
bool growth_material(const std::string& id) {
  return numbered_between(id, "P", 37, 51);
}

TEST(ItemCatalogAudit, ConsumablesFollowTheirLadders) {
  // Exceptions by id: only the spending differs, while price range, stock and stage still come
  // from the row of the item's grade.
  const std::map<std::string, double> LOWER_SPENDING = {{"P026", 2500}, {"P033", 2500}, {"P034", 2500}};
  // Inside the pair each ladder turns into a plain pointer and loses its length, so nothing but
  // the grade keeps the index within the five rows.
  for (const auto& [member, ladder] : {std::pair{&potion_or_battle, POTION_LADDER}, {&growth_material, GROWTH_LADDER}}) {
    for (const ItemDefinition* item : items_where(member)) {
      SCOPED_TRACE(item->id.str());
      const ConsumableStep& step = ladder[static_cast<size_t>(item->item_quality)];
      ASSERT_TRUE(item->shop_price.has_value());
      EXPECT_GE(*item->shop_price, step.lowest);
      EXPECT_LE(*item->shop_price, step.highest);
      EXPECT_EQ(item->shop_stock, step.stock);
      EXPECT_EQ(item->shop_stage, step.stage);
      // An item found here takes 2500; any other takes the figure of its row.
      const auto lower = LOWER_SPENDING.find(item->id.str());
      EXPECT_EQ(item->shop_minimum_spent, lower == LOWER_SPENDING.end() ? step.spent : lower->second);
      EXPECT_EQ(item->sale_price, std::floor(*item->shop_price / 4));
      EXPECT_EQ(item->item_groups, std::vector<Id>{Id("supplies")});
    }
  }
}

// Where each may be used, what it recovers, how it sounds, and its icon.
TEST(ItemCatalogAudit, ConsumablesCarryTheirUseFields) {
  // Pads to three digits, for numbers 1 to 99: 5 gives "P005" and 15 gives "P015".
  auto ids = [](std::initializer_list<int> numbers) {
    std::vector<std::string> out;
    for (int n : numbers) out.push_back((n < 10 ? "P00" : "P0") + std::to_string(n));
    return out;
  };
  // Includes both ends, so range(1, 5) gives five numbers.
  auto range = [](int first, int last) {
    std::vector<int> out;
    for (int n = first; n <= last; ++n) out.push_back(n);
    return out;
  };
  // Holds only the items that recover something; an id not found must have an empty list. The
  // order counts too, since vectors are compared: hp before mp for P011 to P014.
  std::map<std::string, std::vector<Id>> recovers;
  for (int n : range(1, 5)) recovers[ids({n})[0]] = {Id("hp")};
  for (int n : range(6, 10)) recovers[ids({n})[0]] = {Id("mp")};
  for (int n : range(11, 14)) recovers[ids({n})[0]] = {Id("hp"), Id("mp")};
  recovers["P025"] = recovers["P031"] = {Id("hp")};
  // Of P015 to P036 this leaves out 25, 31 and 33, which can be used outside battle as well as the
  // potions and growth materials.
  std::vector<std::string> battle_only = ids({15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30, 32, 34, 35, 36});
  std::vector<std::string> wooden = ids({15, 18, 19, 24, 26, 29, 31, 32, 37, 38, 39, 40, 41, 42, 43, 45});
  // Only the icons that differ are listed; an id not found here must use vial.png.
  std::map<std::string, std::string> icons;
  for (int n : range(1, 5)) icons[ids({n})[0]] = "vial_red.png";
  for (int n : range(6, 10)) icons[ids({n})[0]] = "vial_blue.png";
  for (const std::string& id : ids({25, 31, 32, 33})) icons[id] = "book.png";
  for (int n : range(37, 51)) icons[ids({n})[0]] = "book.png";
  auto has = [](const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
  };
  const std::vector<const ItemDefinition*> items =
      items_where([](const std::string& id) { return numbered_between(id, "P", 1, 51); });
  // Makes sure that no number from 1 to 51 is missing, since a missing item would simply not be
  // visited by the loop.
  ASSERT_EQ(items.size(), 51u);
  for (const ItemDefinition* item : items) {
    const std::string id = item->id.str();
    SCOPED_TRACE(id);
    const auto* consumable = catalog().find_as<ConsumableDefinition>(item->id);
    ASSERT_NE(consumable, nullptr);
    const auto recovered = recovers.find(id);
    EXPECT_EQ(consumable->recovery_resources, recovered == recovers.end() ? std::vector<Id>{} : recovered->second);
    EXPECT_EQ(consumable->usable_outside_battle, !has(battle_only, id));
    // P033 is the one item of the 51 that can't be used in battle.
    EXPECT_EQ(consumable->usable_in_battle, id != "P033");
    EXPECT_EQ(consumable->use_on_claim, growth_material(id));
    EXPECT_FALSE(consumable->passive);
    EXPECT_EQ(consumable->target, ConsumableDefinition::Target::NONE);
    // The wooden list is asked first, then P033, and the rest sound like a drink. P031, for
    // instance, is in the list and gets the contact sound even though it recovers hp.
    EXPECT_EQ(consumable->use_sound, Id(has(wooden, id)   ? "journey.object_contact"
                                        : id == "P033" ? "ui.page_turn"
                                                       : "journey.drink"));
    // The role goes with the contact sound only; the other items must leave it empty.
    EXPECT_EQ(consumable->use_sound_role, has(wooden, id) ? Id("wood") : Id());
    const auto icon = icons.find(id);
    EXPECT_EQ(item->icon_path, "assets/ui/icons/" + (icon == icons.end() ? std::string("vial.png") : icon->second));
    EXPECT_TRUE(item->randomly_granted);
    EXPECT_TRUE(item->randomly_sold);
  }
}

// The shop fields outside the series: no shelf for the starting items and
// the roadside ones, which are bought back by grade; mechanism consumables on
// their ladder; the cup priced but never bought back.
TEST(ItemCatalogAudit, LooseFamiliesFollowTheirShopFields) {
  const std::map<Grade, double> ROADSIDE_EQUIPMENT_SALE = {
      {Grade::D, 80}, {Grade::C, 300}, {Grade::B, 1200}, {Grade::A, 4500}, {Grade::S, 12000}};
  const std::map<Grade, double> ROADSIDE_CONSUMABLE_SALE = {{Grade::B, 1000}, {Grade::A, 4000}, {Grade::S, 10000}};
  const auto loose = items_where([](const std::string& id) { return loose_family(id) != Loose::NONE; });
  for (const ItemDefinition* item : loose) {
    SCOPED_TRACE(item->id.str());
    const Loose family = loose_family(item->id.str());
    EXPECT_EQ(item->shop_minimum_spent, 0);
    // Compares two truths, so it works in both directions: equipment must have no group and a
    // consumable must have at least one.
    EXPECT_TRUE(item->item_groups.empty() == (item->kind == ContentDefinition::Kind::EQUIPMENT));
    if (family == Loose::ROADSIDE_EQUIPMENT || family == Loose::ROADSIDE_CONSUMABLE) {
      EXPECT_FALSE(item->shop_price.has_value());
      const auto& sales = family == Loose::ROADSIDE_EQUIPMENT ? ROADSIDE_EQUIPMENT_SALE : ROADSIDE_CONSUMABLE_SALE;
      // at() throws for a grade without an entry. Roadside consumables have entries for B, A and S
      // only, the grades that families() allows them.
      EXPECT_EQ(item->sale_price, sales.at(item->item_quality));
      EXPECT_FALSE(item->randomly_granted);
    } else if (family == Loose::MECHANISM_CONSUMABLE) {
      ASSERT_TRUE(item->shop_price.has_value());
      // Relies on the enum rising from D to S. C has stock 1 at stage 2 and B stock 1 at stage 3,
      // while A and S have stock 0 and stage 1.
      const bool stocked = item->item_quality <= Grade::B;
      EXPECT_EQ(item->shop_stock, stocked ? 1 : 0);
      EXPECT_EQ(item->shop_stage, item->item_quality == Grade::C ? 2 : item->item_quality == Grade::B ? 3 : 1);
      EXPECT_TRUE(item->randomly_granted);
    }
    // Not part of the chain above, because the starting items belong to the STARTING_SPECIAL
    // family, which has no branch there.
    if (std::find(STARTING_ITEMS.begin(), STARTING_ITEMS.end(), item->id.str()) != STARTING_ITEMS.end()) {
      EXPECT_FALSE(item->shop_price.has_value());
      EXPECT_EQ(item->sale_price, 5);
      EXPECT_TRUE(item->randomly_granted);
    }
  }
  struct Special {
    const char* id;
    std::optional<double> price, sale;
    int64_t stock;
    bool granted, sold;
  };
  // Items that follow no ladder, each with its own full set of values. The first two are equipment
  // and the last three make up the special consumables.
  const Special SPECIALS[] = {
      {"item.lucky_grass_shoes", 200, 50, 1, true, true},
      {"item.cursed_knight_hand", 16000, 4000, 0, false, true},
      {"item.special.star_cup", 100000, std::nullopt, 0, false, false},
      {"item.special.sprite_gift", std::nullopt, std::nullopt, 0, false, true},
      {"item.silver_cross", std::nullopt, std::nullopt, 0, true, true},
  };
  for (const Special& special : SPECIALS) {
    SCOPED_TRACE(special.id);
    const auto* item = catalog().find_as<ItemDefinition>(Id(special.id));
    ASSERT_NE(item, nullptr);
    // Optionals are compared as a whole, so nullopt demands that the price is really absent; a
    // price of 0 would fail.
    EXPECT_EQ(item->shop_price, special.price);
    EXPECT_EQ(item->sale_price, special.sale);
    EXPECT_EQ(item->shop_stock, special.stock);
    EXPECT_EQ(item->randomly_granted, special.granted);
    EXPECT_EQ(item->randomly_sold, special.sold);
  }
}

// The flags of the loose consumables: which are used on claim, which only in
// battle, which take a piece of equipment, and the one passive.
TEST(ItemCatalogAudit, LooseConsumablesCarryTheirFlags) {
  // The three lists name the exceptions, and the checks below compare in both directions: an item
  // on a list must have the flag and an item off it must not.
  const std::vector<std::string> ON_CLAIM = {"item.mechanism.lost_decade", "item.roadside.inheritance_crystal",
                                             "item.special.star_cup"};
  const std::vector<std::string> BATTLE_ONLY = {"item.mechanism.burnout_potion", "item.mechanism.mana_siphon_bottle",
                                                "item.mechanism.scapegoat", "item.mechanism.soul_exchange",
                                                "item.mechanism.time_sand"};
  const std::vector<std::string> ON_EQUIPMENT = {"item.mechanism.gluttony_potion", "item.mechanism.world_tree_amber"};
  auto in = [](const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
  };
  const auto consumables = items_where([](const std::string& id) {
    const Loose family = loose_family(id);
    return family == Loose::MECHANISM_CONSUMABLE || family == Loose::ROADSIDE_CONSUMABLE ||
           family == Loose::SPECIAL_CONSUMABLE;
  });
  // The three consumable families together: 10+4+3.
  ASSERT_EQ(consumables.size(), 17u);
  for (const ItemDefinition* item : consumables) {
    const auto& consumable = static_cast<const ConsumableDefinition&>(*item);
    const std::string id = item->id.str();
    SCOPED_TRACE(id);
    EXPECT_EQ(consumable.use_on_claim, in(ON_CLAIM, id));
    EXPECT_EQ(consumable.usable_outside_battle, !in(BATTLE_ONLY, id));
    EXPECT_TRUE(consumable.usable_in_battle);
    EXPECT_EQ(consumable.target == ConsumableDefinition::Target::EQUIPMENT, in(ON_EQUIPMENT, id));
    EXPECT_EQ(consumable.passive, id == "item.silver_cross");
    // The four roadside consumables and the sprite's gift sound like a restoration; the other
    // twelve sound like a drink.
    const bool restores = id.starts_with("item.roadside.") || id == "item.special.sprite_gift";
    EXPECT_EQ(consumable.use_sound, Id(restores ? "magic.restore" : "journey.drink"));
  }
}

// Random grants never yield the roadside items, the cursed hand, the sprite's
// gift or the cup; the starting items and the cross they may.
TEST(ItemCatalogAudit, RandomGrantsPassOverTheItemsOfOneSource) {
  // As wide as this test needs, both kinds and D to S, so a refusal can't come from the kind or
  // the grade.
  RandomItemRequest any;
  any.kinds = {ContentDefinition::Kind::EQUIPMENT, ContentDefinition::Kind::CONSUMABLE};
  any.min_quality = Grade::D;
  any.max_quality = Grade::S;
  // The same three ids have granted set to false in SPECIALS; here the request itself is tested,
  // not just the flag.
  const char* NEVER[] = {"item.cursed_knight_hand", "item.special.sprite_gift", "item.special.star_cup"};
  for (const char* id : NEVER) EXPECT_FALSE(any.matches(*catalog().find_as<ItemDefinition>(Id(id)))) << id;
  for (const ItemDefinition* item : items_where([](const std::string& id) { return id.starts_with("item.roadside."); }))
    EXPECT_FALSE(any.matches(*item)) << item->id.str();
  // Narrowed to equipment of grade D, so a match also shows that each starting item is of that
  // grade.
  RandomItemRequest d_equipment;
  d_equipment.kind = ContentDefinition::Kind::EQUIPMENT;
  d_equipment.min_quality = d_equipment.max_quality = Grade::D;
  for (const std::string& id : STARTING_ITEMS)
    EXPECT_TRUE(d_equipment.matches(*catalog().find_as<ItemDefinition>(Id(id)))) << id;
  EXPECT_TRUE(any.matches(*catalog().find_as<ItemDefinition>(Id("item.silver_cross"))));
}

// The whole catalogue: 149 pieces of equipment, 68 consumables and 140 scrolls.
TEST(ItemCatalogAudit, TheCatalogueHoldsEveryItem) {
  size_t equipment = 0, consumables = 0, scrolls = 0;
  for (const ItemDefinition* item : items_where([](const std::string&) { return true; })) {
    // The order matters: scrolls are told apart by type before the last branch, which takes
    // whatever remains as a consumable. The local counter hides the function scrolls() inside this
    // test.
    if (item->kind == ContentDefinition::Kind::EQUIPMENT)
      ++equipment;
    else if (dynamic_cast<const ScrollDefinition*>(item))
      ++scrolls;
    else
      ++consumables;
  }
  // From families(): 25+21+20+30 for the series, 19+19 for the mechanism pieces, then 7 and 8. The
  // consumables are 14+22+15+10+4+3.
  EXPECT_EQ(equipment, 149u);
  EXPECT_EQ(consumables, 68u);
  EXPECT_EQ(scrolls, 140u);
}

// Every item of the characters' starting kits, and how each arrives.
TEST(ItemCatalogAudit, TheStartingKitsCanBeBuilt) {
  struct Kit {
    const char* item;
    bool worn;
  };
  // The five worn pieces are the same as STARTING_ITEMS; the other two are ordinary potions from
  // the P series.
  for (const Kit& kit : {Kit{"item.travel_iron_sword", true}, Kit{"item.apprentice_staff", true},
                         Kit{"item.travel_short_bow", true}, Kit{"item.living_armor_shell", true},
                         Kit{"item.clockmaker_watch", true}, Kit{"P006", false}, Kit{"P001", false}}) {
    SCOPED_TRACE(kit.item);
    const auto* item = catalog().find_as<ItemDefinition>(Id(kit.item));
    ASSERT_NE(item, nullptr);
    // Compares both ways: what is worn must be equipment, and what is not worn must not be.
    EXPECT_EQ(item->kind == ContentDefinition::Kind::EQUIPMENT, kit.worn);
  }
}

}  // namespace
}  // namespace wf
