#include <gtest/gtest.h>

#include "model/values/shared_stat_map.h"
#include "stats/stat_sheet.h"

namespace wf {
namespace {

StatSheet shared_reads_sheet() {
  StatSheet sheet;
  sheet.base = {{"strength", 3}};
  sheet.set_source("i00000001",
                   {ValueModifier::flat("atk", 4), ValueModifier::pool_increase("atk", 0.25, "attribute")});
  sheet.rebuild_index();
  return sheet;
}

// A handed-out map is the kept one while nothing changed, and no later change
// (the sheet's or another holder's) reaches it.
TEST(SharedStatReads, HeldMapsStayWhatTheyWereRead) {
  StatSheet sheet = shared_reads_sheet();
  const SharedStatMap held = sheet.shared_snapshot();
  const SharedStatMap increases = sheet.shared_increases();
  EXPECT_TRUE(held.same(sheet.shared_snapshot()));
  EXPECT_TRUE(increases.same(sheet.shared_increases()));
  EXPECT_TRUE(same_bits(held, sheet.snapshot()));
  EXPECT_EQ(held.get("atk"), 5);
  EXPECT_EQ(increases.get("atk"), 0.25);

  sheet.set_source("i00000002", {ValueModifier::flat("atk", 2)});
  sheet.rebuild_index();
  const SharedStatMap rebuilt = sheet.shared_snapshot();
  EXPECT_FALSE(rebuilt.same(held));
  EXPECT_EQ(rebuilt.get("atk"), 7.5);
  EXPECT_EQ(held.get("atk"), 5);

  SharedStatMap changed = held;
  changed.set("atk", 99);
  EXPECT_EQ(changed.get("atk"), 99);
  EXPECT_FALSE(changed.same(held));
  EXPECT_EQ(held.get("atk"), 5);
  EXPECT_TRUE(rebuilt.same(sheet.shared_snapshot()));
  EXPECT_EQ(held.get("strength"), 3);
}

// The joint read and the single ones share kept entries: whichever made an
// entry first, each answer is the one for its own query and term state.
TEST(SharedStatReads, JointReadsAnswerEachQueryAndTermState) {
  StatSheet sheet;
  sheet.base = {{"strength", 3}};
  sheet.set_source(
      "i00000001",
      {ValueModifier::flat("atk", 4),
       ValueModifier::pool_increase("atk", 0.5, "attribute").when({{"action_category", "magic"}})});
  sheet.rebuild_index();
  struct JointCase {
    Query query;
    double atk, increase;
  };
  const JointCase cases[] = {
      {{{"action_category", "magic"}}, 6, 0.5},
      {{{"action_category", "attack"}}, 4, 0},
      {{}, 4, 0},
      {{{"action_category", "magic"}, {"actor_id", "enemy"}}, 6, 0.5},
      {{{"actor_id", "enemy"}}, 4, 0},
  };
  // More queries than the sheet keeps, each first read alone (snapshot or
  // increases by turns), then jointly.
  for (int round = 0; round < 3; ++round) {
    for (const JointCase& c : cases) {
      const std::string text = c.query.to_record().debug_text();
      if (round % 2 == 0)
        EXPECT_EQ(sheet.shared_snapshot(c.query)->get("atk"), c.atk) << text;
      else
        EXPECT_EQ(sheet.shared_increases(c.query)->get("atk"), c.increase) << text;
      const StatSheet::SharedReads reads = sheet.shared_reads(c.query);
      EXPECT_EQ(reads.snapshot->get("atk"), c.atk) << text;
      EXPECT_EQ(reads.increases->get("atk"), c.increase) << text;
      EXPECT_EQ(reads.snapshot, sheet.shared_snapshot(c.query)) << text;
      EXPECT_EQ(reads.increases, sheet.shared_increases(c.query)) << text;
      EXPECT_EQ(reads.snapshot->get("strength"), 3 + round) << text;
    }
    sheet.grow("strength", 1);
  }
}

}  // namespace
}  // namespace wf
