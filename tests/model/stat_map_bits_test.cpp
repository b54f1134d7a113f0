/*
 * Checks that same_bits accepts two StatMaps when their ids, the order of these and the bits of
 * each value agree, whichever map comes first.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "model/values/stat_map.h"

namespace wf {
namespace {

TEST(StatMapBits, SameIdsInOrderWithTheSameBitsOfEveryValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Zero and NaN are where bits and == disagree: 0.0 == -0.0 although the sign bits differ, and
  // NaN != NaN although the bits match.
  const StatMap base{{"atk", 3}, {"def", 0.0}, {"luck", nan}};
  struct Case {
    std::string name;
    StatMap other;
    bool same;
  };
  const std::vector<Case> cases = {
      {"a copy, NaN matching itself", base, true},
      {"a zero of the other sign", {{"atk", 3}, {"def", -0.0}, {"luck", nan}}, false},
      {"another value", {{"atk", 4}, {"def", 0.0}, {"luck", nan}}, false},
      {"another id", {{"atk", 3}, {"hp", 0.0}, {"luck", nan}}, false},
      {"another order", {{"def", 0.0}, {"atk", 3}, {"luck", nan}}, false},
      {"one entry fewer", {{"atk", 3}, {"def", 0.0}}, false},
      {"empty", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(same_bits(base, c.other), c.same);
    EXPECT_EQ(same_bits(c.other, base), c.same);
  }
  EXPECT_TRUE(same_bits(StatMap(), StatMap()));
}

}  // namespace
}  // namespace wf
