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

}  // namespace
}  // namespace wf
