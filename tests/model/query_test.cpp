#include "model/records/query.h"

#include <gtest/gtest.h>

#include <string>

namespace wf {
namespace {

// get() scans in blocks of four: every position of every length, and a miss,
// find their own value.
TEST(QueryLookup, GetFindsEveryPositionOfEveryLength) {
  for (int length = 0; length <= 9; ++length) {
    Query query;
    for (int i = 0; i < length; ++i) query.append(Id("q_key_" + std::to_string(i)), i);
    for (int i = 0; i < length; ++i)
      EXPECT_TRUE(identical(query.get(Id("q_key_" + std::to_string(i))), Value(i))) << length << " " << i;
    EXPECT_TRUE(query.get(Id("q_key_" + std::to_string(length))).is_null()) << length;
  }
}

}  // namespace
}  // namespace wf
