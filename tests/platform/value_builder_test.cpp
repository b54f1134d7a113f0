/*
 * Drives ValueBuilder and ValueWriter through the same calls and expects the encoding of the built
 * value to equal the bytes written directly. The call sequence is a template over the output, so
 * the two cannot drift apart. A second test breaks declared counts and nesting and expects
 * CheckFailure.
 */
#include "platform/value_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/check.h"
#include "platform/value_codec.h"

namespace wf {
namespace {

// One record writer with every kind of call, run into both outputs.
template <class Out>
void write_sample(Out& out) {
  // Counts only the keys of this level, name through last; the array under 7 declares its own 2
  // items.
  out.dict(9);
  out.field("name", std::string("旅人"));
  out.field("id", Id("T1"));
  out.field("count", int64_t{-25});
  out.field("ratio", std::nan(""));  // stored as +infinity
  out.field("on", true);
  out.list("ids", std::vector<Id>{"a", "b"});
  out.field("progress", Dict{{"timer", Dict{{"unit", 1}}}, {3, Array{1.5, nullptr}}});
  out.key(7);
  out.array(2);
  out.dict(0);
  out.end();
  out.put(std::numeric_limits<int64_t>::min());
  out.end();
  out.key("last");
  out.put("text");
  out.end();
}

TEST(ValueBuilder, WritesTheValueWhoseEncodingTheWriterWrites) {
  ValueBuilder builder;
  write_sample(builder);
  const Value built = builder.take();
  EXPECT_EQ(built["ratio"].as_real(), INFINITY);
  EXPECT_EQ(built[7].as_array()[1].as_int(), std::numeric_limits<int64_t>::min());

  Bytes written;
  {
    ValueWriter writer(written, 4);  // a hint far too small: the writer grows
    write_sample(writer);
    EXPECT_EQ(writer.size(), encode_value(built).size());
  }
  EXPECT_EQ(written, encode_value(built));
}

TEST(ValueBuilder, AContainerMustHoldWhatItsHeadDeclared) {
  ValueBuilder fewer;
  fewer.dict(2);
  fewer.field("a", 1);
  EXPECT_THROW(fewer.end(), CheckFailure);

  ValueBuilder more;
  more.array(1);
  more.put(1);
  more.put(2);
  // The surplus put is accepted; 2 items against a declared 1 are caught only when the array ends.
  EXPECT_THROW(more.end(), CheckFailure);

  ValueBuilder open;
  open.dict(0);
  // The declared count of 0 is met, yet take still refuses a container that was not ended.
  EXPECT_THROW(open.take(), CheckFailure);

  ValueBuilder loose;
  loose.array(1);
  EXPECT_THROW(loose.field("a", 1), CheckFailure);
}

}  // namespace
}  // namespace wf
