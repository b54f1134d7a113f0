/*
 * Checks that RecordReader reads typed keys from a dictionary value and gathers failures in
 * itself, so a caller can read all the keys first and ask ok(), error() or problem() once at the
 * end.
 */
#include "platform/record.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

enum class Colour { RED, GREEN, BLUE };

TEST(RecordReader, ReadsRequiredAndOptionalKeys) {
  Value record = Dict{{"n", 3}, {"r", 2}, {"s", "T01"}, {"b", true}, {"list", Array{1}}, {"e", 2}};
  RecordReader r(record);
  EXPECT_EQ(r.integer("n"), 3);
  EXPECT_EQ(r.real("r"), 2.0);  // an integer serves as a real
  EXPECT_EQ(r.id("s"), Id("T01"));
  EXPECT_TRUE(r.boolean("b"));
  EXPECT_EQ(r.array("list").size(), 1u);
  // 3 is the number of enumerators, so 2 is the last value in range.
  EXPECT_EQ(r.enumeration<Colour>("e", 3), Colour::BLUE);
  EXPECT_EQ(r.integer("absent", 9), 9);
  EXPECT_EQ(r.string("absent", "x"), "x");
  EXPECT_TRUE(r.array_or_empty("absent").empty());
  EXPECT_TRUE(r.ok());
}

TEST(RecordReader, FirstProblemIsKeptAndGivesInvalidData) {
  struct Case {
    Value record;
    std::string problem;
  };
  const Case cases[] = {
      {Value(Array()), "record is array, not a dictionary"},
      {Value(Dict{}), "missing key \"n\""},
      {Value(Dict{{"n", "3"}}), "key \"n\" is string, not int"},
      {Value(Dict{{"n", 1.5}}), "key \"n\" is real, not int"},
      {Value(Dict{{"n", 7}}), "key \"n\" is 7, outside [0, 2]"},
  };
  for (const Case& c : cases) {
    RecordReader r(c.record);
    r.integer_in("n", 0, 2);
    // This key is missing from every record, so each case has a later problem that must not
    // replace the first message.
    r.string("also_missing");
    EXPECT_EQ(r.error(), Err::INVALID_DATA);
    EXPECT_EQ(r.problem(), c.problem);
  }
  Value record = Dict{{"k", "text"}};
  RecordReader optional(record);
  // The default is returned here as well, so the value alone does not show the failure.
  EXPECT_EQ(optional.integer("k", 4), 4);
  EXPECT_FALSE(optional.ok());  // present with the wrong type still fails
}

TEST(RecordReader, WholeNumbersTakeIntegersAndTheWholePartOfReals) {
  Value record = Dict{{"i", 3}, {"r", -2.7}, {"big", 1e300}, {"s", "3"}, {"null", Value()}};
  RecordReader r(record);
  EXPECT_EQ(r.whole("i"), 3);
  // The fraction is cut toward zero: -2.7 gives -2, where rounding down would give -3.
  EXPECT_EQ(r.whole("r"), -2);
  EXPECT_EQ(r.whole("absent", 5), 5);
  EXPECT_TRUE(r.ok());
  for (const char* key : {"big", "s", "null", "absent"}) {
    SCOPED_TRACE(key);
    // A failure stays with its reader, so each key needs a new one. 1e300 fails because it exceeds
    // the 64-bit range, and "absent" because no default is given this time.
    RecordReader bad(record);
    bad.whole(key);
    EXPECT_FALSE(bad.ok());
  }
}

}  // namespace
}  // namespace wf
