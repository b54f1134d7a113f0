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
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/item_definition.h"
#include "model/definitions/scroll_definition.h"
#include "platform/resource_root.h"

namespace wf {
namespace {

using Grade = ItemQuality;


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

std::vector<const ItemDefinition*> items_where(const std::function<bool(const std::string&)>& in_family) {
  std::vector<const ItemDefinition*> out;
  for (Id id : catalog().ids())
    if (const auto* item = catalog().find_as<ItemDefinition>(id); item && in_family(id.str())) out.push_back(item);
  return out;
}

bool numbered_series(const std::string& id, std::string_view prefix) {
  return id.size() == prefix.size() + 3 && id.starts_with(prefix) &&
         std::all_of(id.begin() + static_cast<long>(prefix.size()), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The series equipment's shelf by grade: stock, stage and spending; the
// price by grade and category.
struct SeriesStep {
  int64_t stock, stage;
  double spent;
  std::vector<double> weapon, armor, accessory;
};
const SeriesStep SERIES_LADDER[] = {
    {1, 1, 0, {220, 230}, {200, 210}, {190, 200}},
    {1, 2, 0, {920, 970, 1010}, {840, 880}, {760, 800, 840}},
    {1, 3, 0, {3390}, {3080}, {2800, 2940, 3080}},
    {0, 4, 5000, {12650, 13200}, {11500}, {11500}},
    {0, 6, 20000, {49500}, {45000}, {45000}},
};

struct Family {
  const char* name;
  std::function<bool(const std::string&)> member;
  size_t count;
  std::map<Grade, size_t> grades;
  std::map<ItemCategory, size_t> categories;
  bool pending = false;
};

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
  };
  return all;
}

template <class Key>
std::map<Key, size_t> count_by(const std::vector<const ItemDefinition*>& items,
                               const std::function<Key(const ItemDefinition&)>& key) {
  std::map<Key, size_t> counts;
  for (const ItemDefinition* item : items) ++counts[key(*item)];
  return counts;
}

TEST(ItemCatalogAudit, FamiliesHoldTheirCountsGradesAndCategories) {
  for (const Family& family : families()) {
    SCOPED_TRACE(family.name);
    const std::vector<const ItemDefinition*> items = items_where(family.member);
    if (family.pending && items.empty()) continue;
    EXPECT_EQ(items.size(), family.count);
    EXPECT_EQ(count_by<Grade>(items, [](const ItemDefinition& i) { return i.item_quality; }), family.grades);
    EXPECT_EQ(count_by<ItemCategory>(items, [](const ItemDefinition& i) { return i.category; }), family.categories);
  }
}

bool series_equipment(const std::string& id) {
  for (const char* prefix : {"GC", "GR", "GW", "GUA", "GUD", "GUW"})
    if (numbered_series(id, prefix)) return true;
  return false;
}

TEST(ItemCatalogAudit, SeriesEquipmentFollowsItsLadder) {
  for (const ItemDefinition* item : items_where(series_equipment)) {
    SCOPED_TRACE(item->id.str());
    const SeriesStep& step = SERIES_LADDER[static_cast<size_t>(item->item_quality)];
    EXPECT_EQ(item->shop_stock, step.stock);
    EXPECT_EQ(item->shop_stage, step.stage);
    EXPECT_EQ(item->shop_minimum_spent, step.spent);
    ASSERT_TRUE(item->shop_price.has_value());
    const std::vector<double>& prices = item->category == ItemCategory::WEAPON  ? step.weapon
                                        : item->category == ItemCategory::ARMOR ? step.armor
                                                                            : step.accessory;
    EXPECT_NE(std::find(prices.begin(), prices.end(), *item->shop_price), prices.end()) << *item->shop_price;
    EXPECT_TRUE(item->randomly_granted);
    EXPECT_TRUE(item->randomly_sold);
    EXPECT_TRUE(item->item_groups.empty());
  }
}

// Sale is a quarter of the price, floored, wherever both are set.
TEST(ItemCatalogAudit, SalePriceIsAQuarterOfThePrice) {
  for (const ItemDefinition* item : items_where([](const std::string&) { return true; })) {
    if (!item->shop_price || !item->sale_price) continue;
    EXPECT_EQ(*item->sale_price, std::floor(*item->shop_price / 4)) << item->id.str();
  }
}

// One to eight lines, "1. " to "n. ", and the icon file is there.
TEST(ItemCatalogAudit, LinesAreNumberedAndIconsExist) {
  for (const ItemDefinition* item : items_where([](const std::string&) { return true; })) {
    SCOPED_TRACE(item->id.str());
    EXPECT_FALSE(item->display_name.empty());
    const std::vector<std::string>& lines = item->description_text;
    EXPECT_GE(lines.size(), 1u);
    EXPECT_LE(lines.size(), 8u);
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_TRUE(lines[i].starts_with(std::to_string(i + 1) + ". ")) << lines[i];
      // A scope without words shows as key=value: every one must have its words.
      EXPECT_EQ(lines[i].find('='), std::string::npos) << lines[i];
    }
    EXPECT_TRUE(item->icon_path.starts_with("assets/ui/icons/")) << item->icon_path;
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
const std::map<ContentDefinition::Quality, ScrollStep> SCROLL_LADDER = {
    {ContentDefinition::Quality::R, {Grade::D, 120, 30, 1, 1}},
    {ContentDefinition::Quality::SR, {Grade::C, 600, 150, 1, 2}},
    {ContentDefinition::Quality::SSR, {Grade::B, 1800, 450, 1, 3}},
    {ContentDefinition::Quality::UR, {Grade::A, 7200, 1800, 0, 4}},
};

std::vector<const ScrollDefinition*> scrolls() {
  std::vector<const ScrollDefinition*> out;
  for (Id id : catalog().ids())
    if (const auto* scroll = catalog().find_as<ScrollDefinition>(id)) out.push_back(scroll);
  return out;
}

TEST(ItemCatalogAudit, ScrollsFollowTheQualityOfTheActionTheyTeach) {
  ASSERT_EQ(scrolls().size(), 140u);
  for (const ScrollDefinition* scroll : scrolls()) {
    SCOPED_TRACE(scroll->id.str());
    const auto* action = catalog().find_as<ActionDefinition>(scroll->learned_action);
    ASSERT_NE(action, nullptr) << scroll->learned_action.str();
    auto step = SCROLL_LADDER.find(action->quality);
    ASSERT_NE(step, SCROLL_LADDER.end()) << quality_name(action->quality);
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
    EXPECT_EQ(scroll->display_name, name + "卷轴");
    const std::string line =
        scroll->id == Id("scroll.mana_shield") ? "1. 习得" + name + "。" : "1. 习得「" + name + "」。";
    EXPECT_EQ(scroll->description_text, std::vector<std::string>{line});
  }
}

// The five action series: A00, CB001 and so on.
std::string action_series(const std::string& id) {
  for (const char* series : {"A", "CB", "RT", "SP", "WD"}) {
    const size_t digits = std::string_view(series) == "A" ? 2 : 3;
    if (id.size() == std::string_view(series).size() + digits && id.starts_with(series) &&
        std::all_of(id.end() - static_cast<long>(digits), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return series;
  }
  return "";
}

TEST(ItemCatalogAudit, EveryActionBelowUrHasOneScrollAndCb020Two) {
  std::map<Id, std::vector<std::string>> taught;  // action, its scrolls
  std::map<std::string, size_t> named_by_series;
  for (const ScrollDefinition* scroll : scrolls()) {
    taught[scroll->learned_action].push_back(scroll->id.str());
    const std::string& id = scroll->id.str();
    if (id.starts_with("scroll.") && id != "scroll.mana_shield") {
      EXPECT_EQ(id, "scroll." + scroll->learned_action.str());
      ++named_by_series[action_series(scroll->learned_action.str())];
    }
  }
  EXPECT_EQ(named_by_series, (std::map<std::string, size_t>{{"A", 7}, {"CB", 30}, {"RT", 39}, {"SP", 22}, {"WD", 29}}));
  std::sort(taught[Id("CB020")].begin(), taught[Id("CB020")].end());
  EXPECT_EQ(taught[Id("CB020")], (std::vector<std::string>{"S009", "scroll.CB020"}));
  EXPECT_EQ(taught[Id("action.mana_shield")], std::vector<std::string>{"scroll.mana_shield"});
  const std::set<std::string> without = {
      "A06",   "A11",   "A13",   "CB002", "CB004", "CB006", "CB008", "CB010", "CB016", "CB017", "CB018", "CB025",
      "CB026", "CB032", "CB033", "CB034", "CB041", "CB042", "CB043", "CB050", "CB051", "CB052", "RT002", "RT004",
      "RT006", "RT008", "RT010", "RT018", "RT019", "RT027", "RT028", "RT035", "RT036", "RT037", "RT045", "RT046",
      "RT047", "RT055", "RT056", "RT057", "WD009", "WD010", "WD011", "WD012", "WD021", "WD022", "WD023", "WD024",
      "WD033", "WD034", "WD035", "WD036", "WD045", "WD046", "WD047", "WD048"};
  ASSERT_EQ(without.size(), 56u);
  std::set<std::string> found_without;
  for (const ContentDefinition* entry : catalog().by_kind(ContentDefinition::Kind::ACTION)) {
    const std::string& id = entry->id.str();
    const size_t count = taught.contains(entry->id) ? taught[entry->id].size() : 0;
    if (action_series(id).empty()) {
      EXPECT_EQ(count, id == "action.mana_shield" ? 1u : 0u) << id;
      continue;
    }
    using Quality = ContentDefinition::Quality;
    if (count == 0) {
      found_without.insert(id);
      EXPECT_TRUE(entry->quality == Quality::UR || entry->quality == Quality::UR_PLUS) << id;
    } else {
      EXPECT_EQ(count, id == "CB020" ? 2u : 1u) << id;
      EXPECT_LE(entry->quality, Quality::UR) << id;
    }
  }
  EXPECT_EQ(found_without, without);
}

// No two items share a name, scrolls (named after their actions) included.
TEST(ItemCatalogAudit, EachItemHasANameOfItsOwn) {
  std::map<std::string, std::string> seen;
  for (const ItemDefinition* item : items_where([](const std::string&) { return true; })) {
    const auto [held, fresh] = seen.emplace(item->display_name, item->id.str());
    EXPECT_TRUE(fresh) << item->id.str() << " and " << held->second << " are both " << item->display_name;
  }
}

}  // namespace
}  // namespace wf
