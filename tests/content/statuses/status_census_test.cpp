// The statuses each family file must hold: a definition forgotten, or a hook
// left out, is found here rather than in play.
#include <gtest/gtest.h>

#include "content/kit/status_row.h"
#include "content/statuses/statuses.h"
#include "fixtures/fixture_texts.h"

namespace wf::content {
namespace {

// One row of expectations for a family, and also the shape in which the test collects what it
// finds, so the two can be compared field by field. Rows are filled by position, so the order of
// the fields must match the order of the numbers in the table below.
struct Census {
  const char* family;
  void (*add)(DefinitionTable&);
  size_t statuses;
  size_t before;  // hooks overridden
  size_t react;
  size_t tick;
  size_t standing_terms;  // statuses with row terms or terms from progress
  // Defaults to zero, so a row may leave it out: "story" ends in 2, 4, which is two statuses with
  // standing terms and four icons, while "guard" ends in 10 and expects no icon.
  size_t icons = 0;       // statuses with an icon of their own, not their categories
};

TEST(StatusCensus, EachFamilyHoldsItsStatusesAndHooks) {
  const Census families[] = {
      {"common", statuses_common::add, 3, 3, 0, 0, 0},
      {"guard", statuses_guard::add, 13, 1, 4, 0, 10},
      {"weakening", statuses_weakening::add, 7, 0, 0, 2, 5},
      {"enemy", statuses_enemy::add, 4, 1, 1, 2, 1},
      {"boss", statuses_boss::add, 4, 1, 0, 0, 3},
      {"preparation", statuses_preparation::add, 16, 14, 4, 0, 0},
      {"action buffs", statuses_action_buffs::add, 5, 1, 0, 0, 3},
      {"equipment", statuses_equipment::add, 11, 2, 0, 1, 8},
      {"story", statuses_story::add, 7, 3, 3, 0, 2, 4},
      {"character", statuses_character::add, 3, 3, 2, 0, 0, 3},
      {"consumable", statuses_consumable::add, 16, 1, 0, 1, 14},
      {"mechanism", statuses_mechanism::add, 7, 3, 0, 0, 2},
      {"death", statuses_death::add, 12, 4, 0, 0, 9, 12},
      {"silver", statuses_silver::add, 5, 1, 0, 0, 3},
      {"spade_hunter", statuses_spade_hunter::add, 6, 5, 1, 0, 2, 6},
      {"ingestion", statuses_ingestion::add, 4, 0, 0, 0, 1},
      {"elite", statuses_elite::add, 7, 5, 1, 1, 2},
      {"talent_travel", statuses_talent_travel::add, 12, 2, 0, 0, 10},
      {"talent_martial", statuses_talent_martial::add, 7, 2, 1, 0, 4},
      {"talent_magic", statuses_talent_magic::add, 11, 5, 3, 0, 3},
      {"talent_echo", statuses_talent_echo::add, 14, 7, 2, 0, 5},
      {"talent_guard", statuses_talent_guard::add, 13, 7, 0, 1, 4},
  };
  size_t total = 0;
  for (const Census& family : families) {
    SCOPED_TRACE(family.family);
    // A new table for each family, so that its size is the count of that family alone.
    DefinitionTable table;
    family.add(table);
    EXPECT_EQ(table.size(), family.statuses);
    Census found{family.family, family.add, table.size(), 0, 0, 0, 0, 0};
    for (const std::string& name : table.names()) {
      std::unique_ptr<ContentDefinition> made = table.make(name, &fixtures::shipped_texts());
      const auto* status = dynamic_cast<const RowStatus*>(made.get());
      // The hook queries and the row belong to RowStatus, so a status of another type ends the
      // whole test here, before the totals are compared.
      ASSERT_NE(status, nullptr) << name;
      EXPECT_EQ(status->validate(), std::vector<std::string>{}) << name;
      EXPECT_EQ(status->id, Id(name));  // the catalog entry is the id
      // The columns overlap, as a status may count in several: "preparation" has 16 statuses but
      // expects 14 and 4 hooks, so at least two override both.
      found.before += status->overrides_before();
      found.react += status->overrides_react();
      found.tick += status->row().tick != nullptr;
      // A status with both row terms and terms from progress adds one, not two.
      found.standing_terms += !status->row().terms.empty() || status->row().from_progress.on;
      found.icons += !status->icon_path.empty();
    }
    EXPECT_EQ(found.before, family.before);
    EXPECT_EQ(found.react, family.react);
    EXPECT_EQ(found.tick, family.tick);
    EXPECT_EQ(found.standing_terms, family.standing_terms);
    EXPECT_EQ(found.icons, family.icons);
    total += table.size();
  }
  DefinitionTable all;
  register_statuses(all);
  // Compares the joint registration with the sum of the rows. A family registered but absent from
  // the rows shows here: without "common" the sum would be 184.
  EXPECT_EQ(all.size(), total);
  // Catches what the line above cannot, a family dropped from the registration and the rows alike.
  EXPECT_EQ(total, 187u);
}

}  // namespace
}  // namespace wf::content
