/*
 * Checks the settings text format both ways: typed values set in an IniConfig, written by to_text
 * or save, and read back by parse or load. Strict parsing refuses a malformed text as a whole,
 * while salvage keeps the good lines and reports the numbers of the others. Values and keys that
 * could not be read back are refused when they are set.
 */
#include "platform/ini_config.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/check.h"
#include "test_dir.h"

namespace wf {
namespace {

TEST(IniConfig, TypedValuesRoundTripInOrder) {
  IniConfig config;
  config.set("audio", "volume", 0.8);
  config.set("audio", "muted", false);
  config.set("display", "compact_numbers", true);
  config.set("milestones", "runs", 3);
  config.set("milestones", "name", "旅人 \"甲\"\n");
  // Set after two other sections, yet written under the existing [audio]. The real 1.0 keeps its
  // decimal point, as "1" would read back as an integer.
  config.set("audio", "gain", 1.0);
  config.set("audio", "floor", -INFINITY);
  std::string text = config.to_text();
  EXPECT_EQ(text,
            "[audio]\nvolume=0.8\nmuted=false\ngain=1.0\nfloor=-inf\n\n"
            "[display]\ncompact_numbers=true\n\n"
            "[milestones]\nruns=3\nname=\"旅人 \\\"甲\\\"\\n\"\n");
  IniConfig back;
  ASSERT_EQ(back.parse(text), Err::OK);
  EXPECT_TRUE(back.get("audio", "gain").is_real());
  EXPECT_TRUE(back.get("milestones", "runs").is_int());
  EXPECT_EQ(back.get("milestones", "name").as_string(), "旅人 \"甲\"\n");
  EXPECT_EQ(back.to_text(), text);
  EXPECT_EQ(back.get("audio", "missing", 5).as_int(), 5);
  EXPECT_EQ(back.keys("audio"), (std::vector<std::string>{"volume", "muted", "gain", "floor"}));
}

TEST(IniConfig, MalformedTextIsRefusedAndLeavesContent) {
  IniConfig config;
  config.set("a", "k", 1);
  for (const char* bad : {"[open\n", "novalue\n", "k=\"unterminated\n", "k=12abc\n", "k=\"bad\\q\"\n",
                          "=1\n", "k=\n"}) {
    EXPECT_EQ(config.parse(bad), Err::PARSE_ERROR) << bad;
  }
  // The value from before the seven failed parses is still there.
  EXPECT_EQ(config.get("a", "k").as_int(), 1);
  // A key ahead of any header belongs to the section named "", and the blanks around a key and its
  // value are dropped.
  ASSERT_EQ(config.parse("; comment\n# other\nloose=1\n[s]\n  key = \"v\"  \n"), Err::OK);
  EXPECT_EQ(config.get("", "loose").as_int(), 1);
  EXPECT_EQ(config.get("s", "key").as_string(), "v");
  // An array has no form in this format, so set throws at once rather than leaving it to the save.
  EXPECT_THROW(config.set("s", "list", Value(Array())), CheckFailure);
}

TEST(IniConfig, SalvageKeepsEveryLineThatParses) {
  IniConfig config;
  std::vector<size_t> skipped;
  const char* text =
      "[audio]\nvolume=0.5\nmuted=maybe\nnovalue\n"
      "[display\ncompact_numbers=true\n"  // a lost header takes its keys along
      "[display]\ninitial_hints=false\n";
  EXPECT_EQ(config.salvage(text, skipped), Err::PARSE_ERROR);
  EXPECT_EQ(skipped, (std::vector<size_t>{3, 4, 5, 6}));
  EXPECT_EQ(config.get("audio", "volume").as_real(), 0.5);
  EXPECT_FALSE(config.has_key("audio", "muted"));
  EXPECT_FALSE(config.has_key("display", "compact_numbers"));
  EXPECT_FALSE(config.get("display", "initial_hints").as_bool());
  EXPECT_EQ(config.salvage("[a]\nk=1\n", skipped), Err::OK);
  // The list still held four entries from the first call, so salvage must empty it.
  EXPECT_TRUE(skipped.empty());
  EXPECT_EQ(config.keys("a"), std::vector<std::string>{"k"});
}

// Such keys would be written as comment lines and vanish on the next load.
TEST(IniConfig, KeysThatReadAsCommentsAreRefused) {
  IniConfig config;
  for (const char* key : {"#volume", ";volume"}) {
    EXPECT_THROW(config.set("audio", key, 1), CheckFailure) << key;
    EXPECT_THROW(config.set("", key, 1), CheckFailure) << key;
  }
  // A refused set must not leave an empty section behind.
  EXPECT_TRUE(config.sections().empty());
  config.set("#audio", "vol#ume;", 1);  // a header or the middle of a key cannot read as a comment
  IniConfig back;
  ASSERT_EQ(back.parse(config.to_text()), Err::OK);
  EXPECT_EQ(back.get("#audio", "vol#ume;").as_int(), 1);
}

TEST(IniConfig, SavesAndLoadsFiles) {
  TestDir dir;
  IniConfig config;
  config.set("display", "initial_hints", true);
  ASSERT_EQ(config.save(dir.file("settings.cfg")), Err::OK);
  IniConfig back;
  EXPECT_EQ(back.load(dir.file("absent.cfg")), Err::FILE_NOT_FOUND);
  ASSERT_EQ(back.load(dir.file("settings.cfg")), Err::OK);
  EXPECT_TRUE(back.get("display", "initial_hints").as_bool());
}

}  // namespace
}  // namespace wf
