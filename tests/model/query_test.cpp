#include "model/records/query.h"

#include <gtest/gtest.h>

#include <string>

namespace wf {
namespace {

Id query_test_key(int i) {
  return Id("q_key_" + std::to_string(i));
}

// get() and set() scan in blocks of four: every position of every length, and
// a miss, find their own entry; set replaces in place or appends.
TEST(QueryLookup, GetAndSetFindEveryPositionOfEveryLength) {
  for (int length = 0; length <= 9; ++length) {
    Query query;
    for (int i = 0; i < length; ++i) query.append(query_test_key(i), i);
    for (int i = 0; i < length; ++i)
      EXPECT_TRUE(identical(query.get(query_test_key(i)), Value(i))) << length << " " << i;
    EXPECT_TRUE(query.get(query_test_key(length)).is_null()) << length;
    for (int i = 0; i <= length; ++i) query.set(query_test_key(i), -i);
    ASSERT_EQ(query.size(), static_cast<size_t>(length + 1));
    for (int i = 0; i <= length; ++i) {
      EXPECT_EQ(query.entries()[i].first, query_test_key(i)) << length << " " << i;
      EXPECT_TRUE(identical(query.entries()[i].second, Value(-i))) << length << " " << i;
    }
  }
}

}  // namespace
}  // namespace wf
