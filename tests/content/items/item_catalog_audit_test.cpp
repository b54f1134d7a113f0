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
#include <string>
#include <vector>

#include "content/content_catalog.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/item_definition.h"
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

bool mechanism_accessory(const std::string& id) {
  if (!id.starts_with("item.mechanism.")) return false;
  const auto* item = catalog().find_as<EquipmentDefinition>(Id(id));
  return item && item->category == ItemCategory::ACCESSORY;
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
      {"mechanism accessories", mechanism_accessory, 19, {{Grade::B, 5}, {Grade::A, 10}, {Grade::S, 4}},
       {{ItemCategory::ACCESSORY, 19}}},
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

// The mechanism ladder: B and A on one shelf from stages 2 and 3, S never
// shelved; a quarter back on sale; no spending threshold, no stat terms.
TEST(ItemCatalogAudit, MechanismAccessoriesFollowTheirLadder) {
  struct Step {
    double price;
    int64_t stock, stage;
  };
  const std::map<Grade, Step> ladder = {{Grade::B, {4800, 1, 2}}, {Grade::A, {16000, 1, 3}}, {Grade::S, {45000, 0, 1}}};
  for (const ItemDefinition* item : items_where(mechanism_accessory)) {
    SCOPED_TRACE(item->id.str());
    const Step& step = ladder.at(item->item_quality);
    EXPECT_EQ(item->shop_price, step.price);
    EXPECT_EQ(item->sale_price, std::floor(step.price / 4));
    EXPECT_EQ(item->shop_stock, step.stock);
    EXPECT_EQ(item->shop_stage, step.stage);
    EXPECT_EQ(item->shop_minimum_spent, 0);
    EXPECT_TRUE(item->randomly_granted);
    EXPECT_TRUE(item->randomly_sold);
    EXPECT_TRUE(static_cast<const EquipmentDefinition*>(item)->stat_modifiers.empty());
    EXPECT_EQ(item->description_text.size(), 1u);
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

}  // namespace
}  // namespace wf
