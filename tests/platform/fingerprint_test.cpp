/*
 * Checks that equal values give equal fingerprints and that values differing in type, order,
 * boundaries or length do not.
 */
#include "platform/fingerprint.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

Fingerprint of(const Value& v) { return Fingerprint().add(v); }

TEST(Fingerprint, SeparatesWhatRecordsKeepApart) {
  EXPECT_EQ(of(Dict{{"a", Array{1, "x"}}}), of(Dict{{"a", Array{1, "x"}}}));
  // Each pair is easy to confuse: the arrays both join to "abc", the keys 1 and "1" print alike,
  // and the two dictionaries differ just in key order.
  const std::pair<Value, Value> different[] = {
      {Value(1), Value(1.0)},
      {Value(Dict{{"a", 1}, {"b", 2}}), Value(Dict{{"b", 2}, {"a", 1}})},
      {Value(Array{"ab", "c"}), Value(Array{"a", "bc"})},
      {Value(Dict{{1, 0}}), Value(Dict{{"1", 0}})},
      {Value(Array{}), Value(Dict{})},
      {Value(""), Value()},
      {Value(std::string(8, 'x')), Value(std::string(9, 'x'))},
  };
  for (const auto& [a, b] : different) EXPECT_FALSE(of(a) == of(b)) << a.debug_text() << " vs " << b.debug_text();
  EXPECT_FALSE(Fingerprint().add(int64_t{1}).add(int64_t{2}) == Fingerprint().add(int64_t{2}).add(int64_t{1}));
}

}  // namespace
}  // namespace wf
