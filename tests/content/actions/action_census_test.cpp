// The player's actions each family file must hold, against the counts their
// descriptions give: qualities, categories, computed costs, auxiliaries and
// hooks. A definition forgotten or a field left at its default is found here
// rather than in play.
#include <gtest/gtest.h>

#include <map>

#include "content/actions/actions.h"
#include "content/kit/action_row.h"
#include "fixtures/fixture_texts.h"
#include "model/definitions/definition_table.h"
#include "platform/files.h"
#include "platform/resource_root.h"

namespace wf::content {
namespace {

using ActionCategory = ActionDefinition::Category;
using ActionQuality = ContentDefinition::Quality;

struct ActionTally {
  std::map<ActionQuality, size_t> qualities;
  std::map<ActionCategory, size_t> categories;
  size_t computed_costs = 0;
  size_t react = 0;
  size_t before = 0;
  size_t fixed_block = 0;
  size_t normal_attacks = 0;
  size_t per_round = 0;
  bool operator==(const ActionTally&) const = default;
};

struct ActionFamily {
  const char* name;
  void (*add)(DefinitionTable&);
  size_t stated;
  ActionTally tally;
};

void PrintTo(const ActionTally& t, std::ostream* out) {
  *out << "qualities";
  for (const auto& [quality, count] : t.qualities) *out << " " << static_cast<int>(quality) << ":" << count;
  *out << " categories";
  for (const auto& [category, count] : t.categories)
    *out << " " << static_cast<int>(category) << ":" << count;
  *out << " costs " << t.computed_costs << " react " << t.react << " before " << t.before << " fixed block "
       << t.fixed_block << " normal " << t.normal_attacks << " per round " << t.per_round;
}

TEST(ActionCensus, EachFamilyHoldsItsActions) {
  const ActionFamily families[] = {
      {"basic",
       actions_basic::add,
       4,
       {.qualities = {{ActionQuality::R, 4}},
        .categories = {{ActionCategory::ATTACK, 1},
                       {ActionCategory::MAGIC, 1},
                       {ActionCategory::DEFENSE, 1},
                       {ActionCategory::TRICK, 1}},
        .fixed_block = 1,
        .normal_attacks = 1}},
      {"talent",
       actions_talent::add,
       11,
       {.qualities = {{ActionQuality::SR, 3}, {ActionQuality::SSR, 5}, {ActionQuality::UR, 3}},
        .categories = {{ActionCategory::ATTACK, 4},
                       {ActionCategory::MAGIC, 2},
                       {ActionCategory::DEFENSE, 2},
                       {ActionCategory::TRICK, 2},
                       {ActionCategory::AUXILIARY, 1}},
        .computed_costs = 6,
        .react = 1,
        .fixed_block = 1}},
      {"rabbit",
       actions_rabbit::add,
       14,
       {.qualities = {{ActionQuality::R, 9}, {ActionQuality::UR, 5}},
        .categories = {{ActionCategory::ATTACK, 2},
                       {ActionCategory::MAGIC, 1},
                       {ActionCategory::DEFENSE, 2},
                       {ActionCategory::TRICK, 8},
                       {ActionCategory::AUXILIARY, 1}},
        .react = 1,
        .per_round = 1}},
      {"character",
       actions_character::add,
       6,
       {.qualities =
            {{ActionQuality::R, 2}, {ActionQuality::SR, 2}, {ActionQuality::SSR, 1}, {ActionQuality::UR, 1}},
        .categories = {{ActionCategory::ATTACK, 3},
                       {ActionCategory::MAGIC, 1},
                       {ActionCategory::TRICK, 1},
                       {ActionCategory::AUXILIARY, 1}},
        .before = 1}},
      {"wd travel",
       wd_travel::add,
       12,
       {.qualities = {{ActionQuality::R, 2},
                      {ActionQuality::SR, 3},
                      {ActionQuality::SSR, 3},
                      {ActionQuality::UR, 2},
                      {ActionQuality::UR_PLUS, 2}},
        .categories = {{ActionCategory::ATTACK, 4},
                       {ActionCategory::MAGIC, 1},
                       {ActionCategory::DEFENSE, 2},
                       {ActionCategory::TRICK, 3},
                       {ActionCategory::AUXILIARY, 2}},
        .computed_costs = 1,
        .react = 2,
        .normal_attacks = 1}},
      // Fixed gold costs are priced amounts, which this count leaves out.
      {"wd gold",
       wd_gold::add,
       12,
       {.qualities = {{ActionQuality::R, 2},
                      {ActionQuality::SR, 3},
                      {ActionQuality::SSR, 3},
                      {ActionQuality::UR, 2},
                      {ActionQuality::UR_PLUS, 2}},
        .categories = {{ActionCategory::ATTACK, 4},
                       {ActionCategory::MAGIC, 2},
                       {ActionCategory::DEFENSE, 2},
                       {ActionCategory::TRICK, 1},
                       {ActionCategory::AUXILIARY, 3}},
        .computed_costs = 3,
        .react = 2,
        .before = 1}},
  };
  size_t total = 0;
  for (const ActionFamily& family : families) {
    SCOPED_TRACE(family.name);
    DefinitionTable table;
    family.add(table);
    EXPECT_EQ(table.size(), family.stated);
    ActionTally found;
    for (const std::string& name : table.names()) {
      std::unique_ptr<ContentDefinition> made = table.make(name, &fixtures::shipped_texts());
      const auto* action = dynamic_cast<const RowAction*>(made.get());
      ASSERT_NE(action, nullptr) << name;
      EXPECT_EQ(action->validate(), std::vector<std::string>{}) << name;
      EXPECT_TRUE(file_exists(resource_path(action->icon_path))) << name << ": " << action->icon_path;
      // Whoever listens while slotted listens for something.
      const bool listens = !action->listened_facts.empty() || !action->listened_phases.empty();
      if (action->listens_while_slotted || action->category == ActionCategory::AUXILIARY) {
        EXPECT_TRUE(listens) << name;
      }
      ++found.qualities[action->quality];
      ++found.categories[action->category];
      found.computed_costs += action->row().costs != nullptr || !action->row().cost.resource.empty();
      found.react += action->overrides_react();
      found.before += action->overrides_before();
      for (Id feature : action->action_features) found.fixed_block += feature == Id("fixed_block");
      found.normal_attacks += action->normal_attack;
      found.per_round += action->cooldown_per_round;
    }
    EXPECT_EQ(found, family.tally);
    total += table.size();
  }
  DefinitionTable all;
  register_actions(all);
  EXPECT_EQ(all.size(), total);
  EXPECT_EQ(total, 59u);
}

}  // namespace
}  // namespace wf::content
