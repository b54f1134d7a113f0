// The combat series block by block: the actions each file holds, their
// qualities and categories, the costs they compute and the auxiliaries, so a
// definition forgotten or a field mistyped is found here rather than in play.
#include <gtest/gtest.h>

#include <array>

#include "content/actions/combat_actions.h"
#include "content/kit/action_row.h"
#include "fixtures/fixture_texts.h"

namespace wf::content {
namespace {

using Quality = ContentDefinition::Quality;
using Category = ActionDefinition::Category;

struct CombatBlock {
  const char* block;
  void (*add)(DefinitionTable&);
  std::array<size_t, 5> qualities;   // R, SR, SSR, UR, UR_PLUS
  std::array<size_t, 5> categories;  // ATTACK, MAGIC, DEFENSE, TRICK, AUXILIARY
  size_t computed;                   // costs beyond the static MP cost
  size_t normal_attacks;
};

TEST(CombatCensus, EachBlockHoldsItsActions) {
  const CombatBlock blocks[] = {
      {"opening", combat_opening::add, {5, 0, 0, 0, 5}, {4, 3, 2, 1, 0}, 2, 2},
      {"martial", combat_martial::add, {1, 2, 2, 2, 1}, {5, 0, 0, 1, 2}, 0, 0},
      {"magic", combat_magic::add, {1, 3, 2, 1, 1}, {0, 6, 1, 0, 1}, 6, 0},
      {"guard", combat_guard::add, {1, 2, 2, 2, 1}, {3, 0, 3, 1, 1}, 2, 0},
      {"blood", combat_blood::add, {1, 2, 3, 2, 1}, {3, 0, 2, 2, 2}, 2, 1},
      {"critical", combat_critical::add, {1, 3, 2, 2, 1}, {2, 2, 1, 1, 3}, 0, 0},
  };
  size_t total = 0;
  for (const CombatBlock& block : blocks) {
    SCOPED_TRACE(block.block);
    DefinitionTable table;
    block.add(table);
    CombatBlock found{block.block, block.add, {}, {}, 0, 0};
    for (const std::string& name : table.names()) {
      std::unique_ptr<ContentDefinition> made = table.make(name, &fixtures::shipped_texts());
      const auto* action = dynamic_cast<const RowAction*>(made.get());
      ASSERT_NE(action, nullptr) << name;
      EXPECT_EQ(action->validate(), std::vector<std::string>{}) << name;
      EXPECT_TRUE(name.starts_with("CB")) << name;
      EXPECT_FALSE(action->icon_path.empty()) << name;
      ++found.qualities[static_cast<size_t>(action->quality)];
      ++found.categories[static_cast<size_t>(action->category)];
      const ActionRow& row = action->row();
      found.computed += row.costs != nullptr || !row.cost.resource.empty() || !row.priced.resource.empty();
      found.normal_attacks += action->normal_attack;
      // Auxiliaries act through their hooks alone.
      if (action->category == Category::AUXILIARY) {
        EXPECT_TRUE(row.steps.empty()) << name;
        EXPECT_NE(row.react, nullptr) << name;
      }
    }
    EXPECT_EQ(found.qualities, block.qualities);
    EXPECT_EQ(found.categories, block.categories);
    EXPECT_EQ(found.computed, block.computed);
    EXPECT_EQ(found.normal_attacks, block.normal_attacks);
    total += table.size();
  }
  DefinitionTable all;
  register_combat_actions(all);
  EXPECT_EQ(all.size(), total);
  EXPECT_EQ(total, 52u);
}

}  // namespace
}  // namespace wf::content
