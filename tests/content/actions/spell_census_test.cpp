// The spell series block by block: the actions each file holds, their
// qualities, categories, computed costs and auxiliaries, so a definition
// forgotten or a field mistyped is found here rather than in play.
#include <gtest/gtest.h>

#include <array>

#include "content/actions/spell_actions.h"
#include "content/kit/action_row.h"
#include "fixtures/fixture_texts.h"
#include "platform/files.h"
#include "platform/resource_root.h"

namespace wf::content {
namespace {

using SpellQuality = ContentDefinition::Quality;
using SpellCategory = ActionDefinition::Category;

struct SpellBlock {
  const char* block;
  void (*add)(DefinitionTable&);
  std::array<size_t, 5> qualities;   // R, SR, SSR, UR, UR_PLUS
  std::array<size_t, 5> categories;  // ATTACK, MAGIC, DEFENSE, TRICK, AUXILIARY
  size_t computed;                   // costs beyond the static MP cost
  std::vector<Id> sounds;            // the actions with a sound profile
};

TEST(SpellCensus, EachBlockHoldsItsActions) {
  const SpellBlock blocks[] = {
      {"first", spell_first::add, {3, 4, 3, 1, 0}, {0, 9, 0, 0, 2}, 2, {"SP001", "SP003", "SP009", "SP011"}},
      {"second", spell_second::add, {0, 3, 6, 2, 0}, {0, 9, 0, 2, 0}, 6, {"SP012", "SP015", "SP016"}},
  };
  size_t total = 0;
  for (const SpellBlock& block : blocks) {
    SCOPED_TRACE(block.block);
    DefinitionTable table;
    block.add(table);
    SpellBlock found{block.block, block.add, {}, {}, 0, {}};
    for (const std::string& name : table.names()) {
      std::unique_ptr<ContentDefinition> made = table.make(name, &fixtures::shipped_texts());
      const auto* action = dynamic_cast<const RowAction*>(made.get());
      ASSERT_NE(action, nullptr) << name;
      EXPECT_EQ(action->validate(), std::vector<std::string>{}) << name;
      EXPECT_TRUE(name.starts_with("SP")) << name;
      EXPECT_TRUE(file_exists(resource_path(action->icon_path))) << name << ": " << action->icon_path;
      ++found.qualities[static_cast<size_t>(action->quality)];
      ++found.categories[static_cast<size_t>(action->category)];
      const ActionRow& row = action->row();
      found.computed += row.costs != nullptr || !row.cost.resource.empty() || !row.priced.resource.empty();
      if (!action->sound_profile.empty()) found.sounds.emplace_back(name);
      EXPECT_FALSE(action->normal_attack) << name;
      // Auxiliaries act through their hooks alone.
      if (action->category == SpellCategory::AUXILIARY) {
        EXPECT_TRUE(row.steps.empty()) << name;
        EXPECT_NE(row.react, nullptr) << name;
        EXPECT_EQ(action->listened_facts.size(), 1u) << name;
      }
    }
    EXPECT_EQ(found.qualities, block.qualities);
    EXPECT_EQ(found.categories, block.categories);
    EXPECT_EQ(found.computed, block.computed);
    EXPECT_EQ(found.sounds, block.sounds);
    total += table.size();
  }
  DefinitionTable all;
  register_spell_actions(all);
  EXPECT_EQ(all.size(), total);
  EXPECT_EQ(total, 22u);
}

}  // namespace
}  // namespace wf::content
