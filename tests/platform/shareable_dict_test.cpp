#include "platform/shareable_dict.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <utility>
#include <vector>

namespace wf {
namespace {

Dict made() {
  return Dict{{"a", 1}, {"inner", Dict{{"x", 2}}}};
}

// A value handed out keeps what it was handed out with, whatever is written
// afterwards, and the next one handed out holds the write.
TEST(ShareableDict, WritesAfterHandingOutLeaveTheHandedOutValueAsItWas) {
  using Write = std::function<void(ShareableDict&)>;
  const std::vector<std::tuple<const char*, Write, Dict>> cases = {
      {"a key replaced", [](ShareableDict& d) { d.set("a", 5); }, Dict{{"a", 5}, {"inner", Dict{{"x", 2}}}}},
      {"a key added", [](ShareableDict& d) { d.set("b", 3); },
       Dict{{"a", 1}, {"inner", Dict{{"x", 2}}}, {"b", 3}}},
      {"a key appended", [](ShareableDict& d) { d.append("b", 3); },
       Dict{{"a", 1}, {"inner", Dict{{"x", 2}}}, {"b", 3}}},
      {"an inner write", [](ShareableDict& d) { d.edit()["inner"]["x"] = 7; },
       Dict{{"a", 1}, {"inner", Dict{{"x", 7}}}}},
      {"cleared and refilled",
       [](ShareableDict& d) {
         d.clear();
         d.reserve(2);
         d.append("c", 4);
       },
       Dict{{"c", 4}}},
      {"replaced whole", [](ShareableDict& d) { d = Dict{{"z", 9}}; }, Dict{{"z", 9}}},
  };
  for (const auto& [name, write, after] : cases) {
    SCOPED_TRACE(name);
    ShareableDict dict(made());
    const Value out = dict.shared();
    EXPECT_EQ(&out.as_dict(), &dict.get()) << "handed out as the body it stands in";
    write(dict);
    EXPECT_TRUE(identical(out, Value(made())));
    EXPECT_TRUE(identical(dict.shared(), Value(after)));
  }
}

// Copies are separate dictionaries, and a moved-from one is empty, never
// without a body, whether its body was shared or not.
TEST(ShareableDict, CopiesAreSeparateAndMovedFromOnesAreEmpty) {
  for (const bool handed_out : {false, true}) {
    SCOPED_TRACE(handed_out ? "handed out" : "plain");
    ShareableDict source(made());
    Value out;
    if (handed_out) out = source.shared();
    ShareableDict copy = source;
    copy.set("a", 2);
    EXPECT_EQ(source.at("a"), Value(1));
    ShareableDict moved = std::move(source);
    EXPECT_TRUE(source.empty());  // NOLINT: reading a moved-from one is what is tested
    source.set("fresh", 1);
    EXPECT_TRUE(identical(Value(source.get()), Value(Dict{{"fresh", 1}})));
    ShareableDict assigned;
    assigned = std::move(moved);
    EXPECT_TRUE(moved.empty());  // NOLINT
    EXPECT_TRUE(identical(Value(assigned.get()), Value(made())));
  }
}

}  // namespace
}  // namespace wf
