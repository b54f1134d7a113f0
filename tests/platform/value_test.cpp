#include "platform/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/check.h"
#include "platform/fingerprint.h"
#include "platform/value_codec.h"
#include "platform/value_json.h"
#include "support/round_trip.h"

namespace wf {
namespace {

TEST(Value, NumbersCompareByValueButKeepTheirType) {
  EXPECT_EQ(Value(1), Value(1.0));
  EXPECT_FALSE(identical(Value(1), Value(1.0)));
  EXPECT_TRUE(Value(3).is_int());
  EXPECT_TRUE(Value(3.0).is_real());
  EXPECT_NE(Value(1), Value(true));
  EXPECT_NE(Value("1"), Value(1));
  Value nested_int = Dict{{"a", Array{1, 2}}};
  Value nested_real = Dict{{"a", Array{1.0, 2.0}}};
  EXPECT_EQ(nested_int, nested_real);
  EXPECT_FALSE(identical(nested_int, nested_real));
}

TEST(Value, NanIsStoredAsPositiveInfinity) {
  Value v(std::nan(""));
  ASSERT_TRUE(v.is_real());
  EXPECT_TRUE(std::isinf(v.as_real()));
  EXPECT_GT(v.as_real(), 0);
  EXPECT_EQ(Value(-INFINITY).as_real(), -INFINITY);
}

TEST(Value, CopiesAreDeep) {
  Value a = Dict{{"list", Array{1, 2}}, {"inner", Dict{{"x", 1}}}};
  Value b = a;
  b["list"].as_array().push_back(3);
  b["inner"]["x"] = 2;
  EXPECT_EQ(a["list"].as_array().size(), 2u);
  EXPECT_EQ(a["inner"]["x"].as_int(), 1);
}

// A shared body behaves as a deep copy: same type, same bytes, and a write
// through either holder reaches that holder alone.
TEST(Value, SharedBodiesActAsDeepCopies) {
  const Value plain = Dict{{"list", Array{1, 2}}, {"inner", Dict{{"x", 1}}}};
  Value a = plain;
  for (auto& entry : a.as_dict()) entry.second.share();
  a.share();
  EXPECT_TRUE(a.is_shared());
  EXPECT_TRUE(a.is_dict());
  EXPECT_TRUE(a.as_dict().at("list").is_array());
  EXPECT_TRUE(identical(a, plain));
  EXPECT_EQ(hash_value(a), hash_value(plain));
  EXPECT_EQ(encode_value(a), encode_value(plain));

  Value b = a;
  b["list"].as_array().push_back(3);
  b["inner"]["x"] = 2;
  EXPECT_TRUE(identical(a, plain));
  EXPECT_EQ(b["list"].as_array().size(), 3u);
  EXPECT_EQ(b["inner"]["x"].as_int(), 2);
  EXPECT_FALSE(b.is_shared());

  // Empty parts stay plain when shared; a write through one copy still
  // reaches that copy alone.
  Value holder = Dict{{"none", Array{}}, {"blank", Dict{}}};
  for (auto& entry : holder.as_dict()) entry.second.share();
  holder.share();
  Value writer = holder;
  writer["none"].as_array().push_back(1);
  writer["blank"]["x"] = 1;
  EXPECT_TRUE(identical(holder, Value(Dict{{"none", Array{}}, {"blank", Dict{}}})));
  EXPECT_TRUE(identical(writer, Value(Dict{{"none", Array{1}}, {"blank", Dict{{"x", 1}}}})));

  // The sole holder writes in place of a copy and keeps its contents.
  Value sole = Array{1, 2};
  sole.share();
  sole.as_array().push_back(3);
  EXPECT_TRUE(identical(sole, Value(Array{1, 2, 3})));
}

// A string made from an id is held as the id, yet reads, compares, hashes and
// encodes exactly as the same text held as a string.
TEST(Value, IdStringsActAsPlainStrings) {
  const Value plain = Dict{{"kind", "value.test.kind"}, {"list", Array{"", "x"}}};
  const Value from_ids = Dict{{"kind", Id("value.test.kind")}, {"list", Array{Id(), Id("x")}}};
  const Value& kind = from_ids["kind"];
  EXPECT_EQ(kind.type(), Value::Type::STRING);
  EXPECT_FALSE(kind.is_shared());
  EXPECT_EQ(kind.as_string(), "value.test.kind");
  EXPECT_EQ(kind.as_id(), Id("value.test.kind"));
  EXPECT_EQ(plain["kind"].as_id(), kind.as_id());
  EXPECT_EQ(from_ids["list"].as_array()[0].as_string(), "");
  EXPECT_TRUE(identical(from_ids, plain));
  EXPECT_EQ(from_ids, plain);
  EXPECT_EQ(hash_value(from_ids), hash_value(plain));
  EXPECT_EQ(encode_value(from_ids), encode_value(plain));
  EXPECT_EQ(to_json_text(from_ids), to_json_text(plain));
  EXPECT_TRUE(Fingerprint().add(from_ids) == Fingerprint().add(plain));
  const Value copy = from_ids;
  EXPECT_TRUE(identical(copy, plain));
  EXPECT_NE(Value(Id("a")), Value(Id("b")));
  EXPECT_NE(Value(Id("1")), Value(1));
  EXPECT_THROW(Value(Id("a")).as_int(), CheckFailure);
}

// A value can be given a part of itself, copied or moved, of its own type or
// another: the part is taken before the old body goes.
TEST(Value, AssignsFromAPartOfItself) {
  Value a = Dict{{"inner", Dict{{"x", Array{1, "two"}}}}, {"n", 2}};
  a = a["inner"];
  EXPECT_TRUE(identical(a, Value(Dict{{"x", Array{1, "two"}}})));
  a = std::move(a["x"]);
  EXPECT_TRUE(identical(a, Value(Array{1, "two"})));
  a = std::move(a.as_array()[1]);
  EXPECT_TRUE(identical(a, Value("two")));
  Value shared = Array{Array{3}, 4};
  shared.share();
  const Value copy = shared;
  shared = shared.as_array()[0];
  EXPECT_TRUE(identical(shared, Value(Array{3})));
  EXPECT_TRUE(identical(copy, Value(Array{Array{3}, 4})));
  Value& alias = shared;
  shared = std::move(alias);
  EXPECT_TRUE(identical(shared, Value(Array{3})));
}

TEST(Dict, KeepsInsertionOrderAndSeparatesIntegerKeys) {
  Dict d;
  d.set("b", 1);
  d.set("a", 2);
  d.set(1, "int key");
  d.set("1", "string key");
  d.set("b", 3);  // replacing keeps the position
  EXPECT_EQ(keys_of(d), (std::vector<std::string>{"b", "a", "1", "1"}));
  EXPECT_EQ(d.at("b").as_int(), 3);
  EXPECT_EQ(d.at(1).as_string(), "int key");
  EXPECT_EQ(d.at("1").as_string(), "string key");
  // The empty string and zero are distinct keys too, and a key names its id.
  d.set("", "empty");
  d.set(0, "zero");
  EXPECT_EQ(d.at("").as_string(), "empty");
  EXPECT_EQ(d.at(0).as_string(), "zero");
  EXPECT_EQ(Key(Id("b")), Key("b"));
  EXPECT_EQ(Key(std::string("b")).as_id(), Id("b"));
  EXPECT_FALSE(Key(0) == Key(""));
}

TEST(Dict, LargeDictionariesStayConsistentThroughErase) {
  // Crosses the size at which lookups switch to the hash index.
  Dict d;
  for (int i = 0; i < 100; ++i) d.set("k" + std::to_string(i), i);
  EXPECT_TRUE(d.erase("k10"));
  EXPECT_FALSE(d.erase("k10"));
  d.set("k10", -1);
  EXPECT_EQ(d.entries().back().first.text(), "k10");
  for (int i = 0; i < 100; ++i) EXPECT_EQ(d.at("k" + std::to_string(i)).as_int(), i == 10 ? -1 : i);
  Dict copy = d;
  copy.set("k5", 55);
  EXPECT_EQ(d.at("k5").as_int(), 5);
  EXPECT_EQ(copy.at("k5").as_int(), 55);
  // Equality ignores order, identical() does not.
  Dict reversed;
  for (auto it = d.entries().rbegin(); it != d.entries().rend(); ++it) reversed.set(it->first, it->second);
  EXPECT_EQ(Value(d), Value(reversed));
  EXPECT_FALSE(identical(Value(d), Value(reversed)));
}

// The index answers as the linear search does: integer and string spellings
// apart, and a key appended twice found at its first position.
TEST(Dict, IndexAgreesWithLinearSearch) {
  Dict d;
  for (int i = 0; i < 40; ++i) {
    d.append(i, i);
    d.append(std::to_string(i), -i);
  }
  for (int i = 0; i <= Dict::LINEAR_LOOKUPS; ++i) EXPECT_EQ(d.at(7).as_int(), 7);  // the last builds the index
  d.append(7, 700);
  d.append("extra", 1);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(d.at(i).as_int(), i);
    EXPECT_EQ(d.at(std::to_string(i)).as_int(), -i);
  }
  EXPECT_EQ(d.at("extra").as_int(), 1);
  EXPECT_FALSE(d.contains(40));
  EXPECT_FALSE(d.contains("never.appended.key"));
}

// Before its index, a large dictionary finds a key at every place of its
// search's steps, whatever its size, and a repeated key at its first place.
TEST(Dict, LinearSearchFindsEveryPlaceOfALargeDictionary) {
  for (int size = 12; size < 20; ++size) {
    SCOPED_TRACE(size);
    Dict d;
    d.append(3, "int");
    d.append("k1", "first");
    for (int i = 2; i < size; ++i) d.append("k" + std::to_string(i), i);
    d.append("k1", "again");
    d.append("last", -1);
    EXPECT_EQ(Dict(d).at(3).as_string(), "int");
    EXPECT_EQ(Dict(d).at("k1").as_string(), "first");
    for (int i = 2; i < size; ++i) EXPECT_EQ(Dict(d).at("k" + std::to_string(i)).as_int(), i);
    EXPECT_EQ(Dict(d).at("last").as_int(), -1);
    EXPECT_FALSE(Dict(d).contains("k" + std::to_string(size)));
    EXPECT_FALSE(Dict(d).contains(4));
  }
}

// A large dictionary answers its first lookups by linear search and the rest
// by its index, alike: a key appended twice is found at its first position.
TEST(Dict, LookupsAnswerAlikeBeforeAndAfterTheIndexIsBuilt) {
  Dict d;
  for (int i = 0; i < 30; ++i) d.append("k" + std::to_string(i), i);
  d.append("k3", 300);
  const std::vector<std::pair<std::string, int64_t>> cases = {
      {"k0", 0}, {"k3", 3}, {"k29", 29}, {"absent", -1}, {"k17", 17}};
  for (int round = 0; round < 3; ++round) {
    for (const auto& [key, expected] : cases) {
      SCOPED_TRACE(key + " in round " + std::to_string(round));
      const Value* found = d.find(key);
      EXPECT_EQ(found ? found->as_int() : -1, expected);
    }
  }
}

// A written list that repeats a key reads as one set per entry: the key keeps
// its first place and takes its last value, below and above the index size.
TEST(Dict, ListWithARepeatedKeyKeepsFirstPlaceAndLastValue) {
  const Dict distinct{{"a", 1}, {1, "one"}, {"1", Dict{{"x", "owned"}}}};
  EXPECT_EQ(keys_of(distinct), (std::vector<std::string>{"a", "1", "1"}));
  EXPECT_EQ(distinct.at("1").as_dict().at("x").as_string(), "owned");

  const Dict repeated{{"a", 1}, {"b", "two"}, {"a", "three"}, {"c", 4}, {"b", 5}};
  EXPECT_EQ(keys_of(repeated), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(repeated.at("a").as_string(), "three");
  EXPECT_EQ(repeated.at("b").as_int(), 5);

  const Dict large{{"k0", 0},   {"k1", 1},   {"k2", 2},   {"k3", 3},  {"k4", 4},   {"k5", 5},
                   {"k6", 6},   {"k7", 7},   {"k8", 8},   {"k9", 9},  {"k10", 10}, {"k11", 11},
                   {"k12", 12}, {"k13", 13}, {"k14", 14}, {"k2", -2}, {"k15", 15}};
  EXPECT_EQ(large.size(), 16u);
  EXPECT_EQ(large.entries()[2].first.text(), "k2");
  EXPECT_EQ(large.at("k2").as_int(), -2);
  EXPECT_EQ(large.at("k15").as_int(), 15);
  EXPECT_FALSE(large.contains("k16"));
  const Dict large_distinct{{"k0", 0},   {"k1", 1},   {"k2", 2},   {"k3", 3}, {"k4", 4},
                            {"k5", 5},   {"k6", 6},   {"k7", 7},   {"k8", 8}, {"k9", 9},
                            {"k10", 10}, {"k11", 11}, {"k12", 12}, {0, "int"}};
  EXPECT_EQ(large_distinct.size(), 14u);
  EXPECT_EQ(large_distinct.at("k12").as_int(), 12);
  EXPECT_EQ(large_distinct.at(0).as_string(), "int");
}

TEST(Value, WrongTypeAccessIsACheckedError) {
  Value v = "text";
  EXPECT_THROW(v.as_int(), CheckFailure);
  EXPECT_THROW(Value(Dict()).as_dict().at("missing"), CheckFailure);
  try {
    v.as_array();
  } catch (const CheckFailure& failure) {
    EXPECT_STREQ(failure.what(), "Value is string, not array");
  }
  EXPECT_THROW(Key(1).as_string(), CheckFailure);
  EXPECT_THROW(Key(1).as_id(), CheckFailure);
  EXPECT_THROW(Key("1").as_int(), CheckFailure);
}

}  // namespace
}  // namespace wf
