/*
 * Checks parse_json and to_json_text against each other: types, key order and exact text survive,
 * and bad input gives PARSE_ERROR. Cases without a faithful JSON form, such as integer keys and
 * infinities, are pinned by the text they are written as.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/value_json.h"
#include "support/round_trip.h"

namespace wf {
namespace {

TEST(Json, ReadsTypesAndKeepsKeyOrder) {
  JsonResult r = parse_json(R"({"z": 1, "a": 2.5, "m": [true, null, "文本"], "n": -3, "big": 1e3})");
  ASSERT_EQ(r.error, Err::OK) << r.message;
  const Dict& d = r.value.as_dict();
  EXPECT_EQ(keys_of(d), (std::vector<std::string>{"z", "a", "m", "n", "big"}));
  EXPECT_TRUE(d.at("z").is_int());
  EXPECT_TRUE(d.at("a").is_real());
  // An exponent makes a number real even when its value is whole.
  EXPECT_TRUE(d.at("big").is_real());
  EXPECT_EQ(d.at("m").as_array()[2].as_string(), "文本");
  EXPECT_EQ(d.at("n").as_int(), -3);
}

TEST(Json, WritesWhatItReads) {
  Value v = Dict{{"b", Array{1, 2.0, -0.5, "q\"uote\n"}}, {"a", Dict{{"x", false}}}, {7, nullptr}};
  std::string text = to_json_text(v);
  EXPECT_EQ(text, R"({"b":[1,2.0,-0.5,"q\"uote\n"],"a":{"x":false},"7":null})");
  JsonResult back = parse_json(text);
  ASSERT_EQ(back.error, Err::OK);
  EXPECT_TRUE(back.value["b"].as_array()[1].is_real());
  // The texts are compared, not the values, because the integer key 7 is written as "7" and comes
  // back as a string.
  EXPECT_EQ(to_json_text(back.value), text);
  EXPECT_EQ(to_json_text(Value(Dict{{"k", Array{1}}}), "\t"), "{\n\t\"k\": [\n\t\t1\n\t]\n}");
}

TEST(Json, RefusesMalformedAndTooDeepInput) {
  // 1e999 is well formed but too large for a double, and is refused rather than read as infinity.
  for (const char* bad : {"", "{", "[1,]", "{\"a\" 1}", "nul", "[1] 2", "1e999"}) {
    EXPECT_EQ(parse_json(bad).error, Err::PARSE_ERROR) << bad;
  }
  // The limit is inclusive: MAX_JSON_DEPTH nested arrays parse, one more does not.
  std::string deep(MAX_JSON_DEPTH + 1, '[');
  deep += std::string(MAX_JSON_DEPTH + 1, ']');
  EXPECT_EQ(parse_json(deep).error, Err::PARSE_ERROR);
  std::string ok(MAX_JSON_DEPTH, '[');
  ok += std::string(MAX_JSON_DEPTH, ']');
  EXPECT_EQ(parse_json(ok).error, Err::OK);
}

// A second entry would silently replace the first, so it is refused by name,
// at the byte where the parser stood.
TEST(Json, RefusesDuplicateKeys) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The position is the byte offset just past the second key's closing quote. In the last text 名
  // takes three bytes, which gives 16 rather than 12.
  for (const Case& c : {
           Case{R"({"profile": "production", "profile": "dev"})", R"(at byte 35: duplicate key "profile")"},
           Case{R"([{"a": {"b": 1, "b": 2}}])", R"(at byte 19: duplicate key "b")"},
           Case{R"({"名": 1, "名": 2})", R"(at byte 16: duplicate key "名")"},
       }) {
    JsonResult r = parse_json(c.text);
    EXPECT_EQ(r.error, Err::PARSE_ERROR) << c.text;
    EXPECT_EQ(r.message, c.message) << c.text;
  }
  // The same key in different objects, and keys equal only when unescaped.
  EXPECT_EQ(parse_json(R"({"a": {"a": 1}, "b": [{"a": 1}, {"a": 2}]})").error, Err::OK);
  EXPECT_EQ(parse_json(R"({"a": 1, "\u0061": 2})").error, Err::PARSE_ERROR);
}

TEST(Json, InfinityHasNoJsonFormAndIsWrittenAsNull) {
  EXPECT_EQ(to_json_text(Value(Array{INFINITY, -INFINITY})), "[null,null]");
}

}  // namespace
}  // namespace wf
