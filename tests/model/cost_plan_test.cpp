/*
 * Builds cost plans and checks how amounts merge, which inputs are refused and what a refusal
 * leaves behind. Plain and fractional costs add up per resource in amounts, while progress costs
 * go to a separate list keyed by source uid and key. Refusals are failed checks, whose text
 * check_message hands back for comparison.
 */
#include "model/records/cost_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/values/numeric.h"
#include "support/check_message.h"

namespace wf {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(CostPlan, AddSumsPerResourceInFirstAddedOrder) {
  CostPlan plan;
  // The two mp amounts merge to 42 in the place of the first, and a zero cost still gets its
  // entry.
  plan.add("gold", 5).add("mp", 30).add("mp", 12).add("hp", 0);
  EXPECT_TRUE(identical(Value(plan.amounts), Value(Dict{{"gold", 5.0}, {"mp", 42.0}, {"hp", 0.0}})));
  // A cost that is not a number turns into an infinite one, not a free one.
  plan.add("gold", NaN);
  EXPECT_EQ(plan.amounts.at("gold"), Value(Numeric::INF));
  EXPECT_EQ(check_message([&] { plan.add("mp", -1); }), "Negative cost of mp: -1");
  EXPECT_EQ(plan.amounts.at("mp"), Value(42.0));  // unchanged by the refused amount
}

TEST(CostPlan, FractionOfNeverGoesNegativeAndZeroBeatsInfinity) {
  struct Case {
    double balance, fraction, expected;
  };
  // A negative balance counts as 0, so -50 at 0.1 costs 0. A zero on either side wins over
  // infinity, where plain multiplication would give NaN, and a NaN on either side gives infinity.
  for (const Case& c :
       {Case{-50, 0.1, 0}, Case{Numeric::INF, 0, 0}, Case{200, 0.3, 60}, Case{NaN, 0.5, Numeric::INF},
        Case{100, NaN, Numeric::INF}, Case{0, Numeric::INF, 0}}) {
    EXPECT_EQ(CostPlan::fraction_of(c.balance, c.fraction), c.expected) << c.balance << " x " << c.fraction;
  }
  EXPECT_EQ(check_message([] { CostPlan::fraction_of(100, -0.1); }), "Negative cost fraction: -0.1");
  CostPlan plan;
  // 300 x 0.3 adds 90 and the negative balance adds 0, so the second call does not lower the
  // total.
  plan.add_fraction("hp", 300, 0.3).add_fraction("hp", -10, 0.5);
  EXPECT_DOUBLE_EQ(plan.amounts.at("hp").as_real(), 90);
}

TEST(CostPlan, ProgressCostsMergePerSourceAndKey) {
  CostPlan plan;
  plan.add_progress("i00000001", "charges", 1).add_progress("i00000001", "charges", 2);
  plan.add_progress("i00000001", "return", 1).add_progress("i00000002", "charges", 0);
  // Four calls leave three entries: the two "charges" of the first uid merge to 3, and the zero
  // cost of the second uid is kept.
  ASSERT_EQ(plan.progress_costs.size(), 3u);
  EXPECT_EQ(plan.progress_costs[0].amount, 3);
  EXPECT_EQ(plan.progress_costs[1].key, Id("return"));
  EXPECT_EQ(plan.progress_costs[2].source_uid, "i00000002");
  EXPECT_TRUE(plan.amounts.empty());

  // Unlike add, which takes NaN as infinity, progress refuses whatever is negative or not finite,
  // and the merged 3 stays as it was.
  for (double bad : {-1.0, Numeric::INF, NaN})
    EXPECT_NE(check_message([&] { plan.add_progress("i00000001", "charges", bad); }), "(no check failed)")
        << bad;
  EXPECT_EQ(plan.progress_costs[0].amount, 3);
  // A merge that would overflow keeps the cost finite by refusing.
  plan.add_progress("i00000003", "big", 1.7e308);
  EXPECT_NE(check_message([&] { plan.add_progress("i00000003", "big", 1.7e308); }), "(no check failed)");
}

TEST(ProgressCost, NeedsUidKeyAndFiniteNonNegativeAmount) {
  EXPECT_EQ(check_message([] { ProgressCost("", "charges", 1); }),
            "Invalid progress cost: '' / 'charges' / 1");
  EXPECT_EQ(check_message([] { ProgressCost("i00000001", Id(), 1); }),
            "Invalid progress cost: 'i00000001' / '' / 1");
  EXPECT_EQ(check_message([] { ProgressCost("i00000001", "charges", -2); }),
            "Invalid progress cost: 'i00000001' / 'charges' / -2");
  EXPECT_EQ(check_message([] { ProgressCost("i00000001", "charges", Numeric::INF); }),
            "Invalid progress cost: 'i00000001' / 'charges' / inf");
  ProgressCost cost("i00000001", "charges", 0);
  EXPECT_EQ(cost.amount, 0);
}

}  // namespace
}  // namespace wf
