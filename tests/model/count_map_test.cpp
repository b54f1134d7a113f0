#include "model/values/count_map.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace wf {
namespace {

// Counts are the same whatever order their ids were first counted in, and
// differ by any one count, id or size, before or after the orders part.
TEST(CountMap, SameCountsIgnoreOrderButNoCount) {
  const CountMap held{{"a", 1}, {"b", 2}, {"c", 3}};
  const std::vector<std::tuple<const char*, CountMap, bool>> cases = {
      {"the same order", CountMap{{"a", 1}, {"b", 2}, {"c", 3}}, true},
      {"another order", CountMap{{"c", 3}, {"a", 1}, {"b", 2}}, true},
      {"the tail swapped", CountMap{{"a", 1}, {"c", 3}, {"b", 2}}, true},
      {"a count in the shared head", CountMap{{"a", 2}, {"b", 2}, {"c", 3}}, false},
      {"a count after the orders part", CountMap{{"a", 1}, {"c", 4}, {"b", 2}}, false},
      {"another id", CountMap{{"a", 1}, {"b", 2}, {"d", 3}}, false},
      {"another id out of order", CountMap{{"d", 3}, {"a", 1}, {"b", 2}}, false},
      {"one fewer", CountMap{{"a", 1}, {"b", 2}}, false},
      {"empty", CountMap{}, false},
  };
  for (const auto& [name, other, same] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(held.same_counts(other), same);
    EXPECT_EQ(other.same_counts(held), same);
  }
  EXPECT_TRUE(CountMap().same_counts(CountMap()));
}

}  // namespace
}  // namespace wf
