/*
 * Runs tables of inputs and expected texts through the number formatter and the narrative markup
 * converter. How NumberFormat::number and compact_text write a large value depends on a mode held
 * outside the call, and the tests set it by making a CompactMode object before calling them. The
 * markup tests hand each text to both format() and problem(), which have to agree on whether it is
 * well formed.
 */
#include "presentation/number_format.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/check.h"
#include "presentation/compact_mode.h"
#include "presentation/narrative_markup.h"

namespace wf {
namespace {

constexpr double INFINITE = std::numeric_limits<double>::infinity();

// One input with its expected text in compact mode and in full mode.
struct NumberCase {
  double value;
  const char* compact;
  const char* full;
};

TEST(NumberFormat, NumbersInBothModes) {
  // Rounding comes before the choice of suffix: 999999.5 becomes 1000000 and so "1000k", and
  // 999999500 would round to 1000000k and so moves on to "1000m". A value that rounds to zero
  // loses its sign, NaN reads as infinity, and negative infinity takes U+2212 where finite values
  // take the ASCII hyphen.
  const NumberCase cases[] = {
      {999999, "999999", "999999"},
      {1000000, "1000k", "1000000"},
      {1234567, "1235k", "1234567"},
      {-1234567, "-1235k", "-1234567"},
      {999999.5, "1000k", "1000000"},
      {999999499, "999999k", "999999499"},
      {999999500, "1000m", "999999500"},
      {2.5e12, "2500b", "2500000000000"},
      {1e15, "1000t", "1000000000000000"},
      {1e18, "1000e15", "1000000000000000000"},
      {12.4, "12", "12"},
      {-12.4, "-12", "-12"},
      {-0.4, "0", "0"},
      {INFINITE, "∞", "∞"},
      {-INFINITE, "\u2212∞", "\u2212∞"},
      {std::numeric_limits<double>::quiet_NaN(), "∞", "∞"},
  };
  for (const NumberCase& c : cases) {
    {
      // The inner block ends this object before the full-mode one below is made, so the two never
      // overlap.
      CompactMode mode(true);
      EXPECT_EQ(NumberFormat::number(c.value), c.compact) << c.value;
    }
    CompactMode mode(false);
    EXPECT_EQ(NumberFormat::number(c.value), c.full) << c.value;
  }
}

// Exact halves round away from zero in the shown text too, not to even.
TEST(NumberFormat, HalvesRoundAwayFromZero) {
  CompactMode mode(false);
  const std::pair<double, const char*> cases[] = {
      {0.5, "1"}, {1.5, "2"}, {2.5, "3"}, {-0.5, "-1"}, {-2.5, "-3"}};
  for (auto [value, text] : cases) EXPECT_EQ(NumberFormat::number(value), text) << value;
  // Made while the full-mode object is still alive, and the newer one decides: 2500500 is 2500.5
  // thousands, which rounds away from zero to 2501k.
  CompactMode compact(true);
  EXPECT_EQ(NumberFormat::number(2500500), "2501k");
  EXPECT_EQ(NumberFormat::number(-2500500), "-2501k");
}

TEST(NumberFormat, FactorsKeepTwoDecimals) {
  // Trailing zeros are dropped, halves round away from zero (1.125 gives 1.13), and -0.001 loses
  // its sign along with its digits.
  const std::pair<double, const char*> cases[] = {{1.5, "1.5"},    {1.25, "1.25"}, {2, "2"},  {1.125, "1.13"},
                                                  {0.333, "0.33"}, {-0.001, "0"},  {INFINITE, "∞"}};
  for (auto [value, text] : cases) EXPECT_EQ(NumberFormat::factor(value), text) << value;
}

TEST(NumberFormat, RatesKeepTheirDecimalsWhileSmall) {
  // 999.5 keeps its decimal while 1234.5 is rounded to a whole number, so the switch lies between
  // those two.
  const std::pair<double, const char*> cases[] = {{0.44, "0.44"},   {3, "3"},         {1.5, "1.5"},
                                                  {-0.25, "-0.25"}, {999.5, "999.5"}, {1234.5, "1235"},
                                                  {INFINITE, "∞"}};
  for (auto [value, text] : cases) EXPECT_EQ(NumberFormat::rate(value), text) << value;
}

TEST(NumberFormat, CompactTextRewritesOnlyLargePlainNumbers) {
  CompactMode mode(true);
  // Digits inside a closed tag stay, but an opening bracket that is never closed protects nothing.
  // A letter, underscore or # in front also blocks the rewrite. A suffix counts when no letter
  // follows it: "1234567k" is left alone, while "1234567kg" becomes "1235kkg". A fraction is taken
  // in with its number, so 1234567.5 gives 1235k without a leftover ".5".
  const std::pair<const char*, const char*> cases[] = {
      {"造成1234567点伤害", "造成1235k点伤害"},
      {"+2500000", "+2500k"},
      {"-2500000与+12", "-2500k与+12"},
      {"只有12和999999", "只有12和999999"},
      {"[color=#1234567]x[/color]", "[color=#1234567]x[/color]"},
      {"[tag 1234567]后1234567", "[tag 1234567]后1235k"},
      {"[没有闭合 1234567\n2000000", "[没有闭合 1235k\n2000k"},
      {"T1234567 a_1234567 #1234567", "T1234567 a_1234567 #1234567"},
      {"共1234567.", "共1234567."},
      {"1,234,567", "1,234,567"},
      {"1.234.567", "1.234.567"},
      {"1234567.5", "1235k"},
      {"1234567k 2500000m 3e7", "1234567k 2500000m 3e7"},
      {"1234567kg", "1235kkg"},
      {"1234567e", "1235ke"},
      {"1234567e5.", "1235ke5."},
      {"12.1234567", "12.1234567"},
  };
  for (auto [text, expected] : cases) EXPECT_EQ(NumberFormat::compact_text(text), expected) << text;
}

TEST(NumberFormat, CompactTextIsUntouchedWhenOff) {
  CompactMode mode(false);
  EXPECT_EQ(NumberFormat::compact_text("造成1234567点伤害"), "造成1234567点伤害");
}

TEST(NarrativeMarkup, TagsBecomeColoursAndOtherBracketsAreEscaped) {
  // Ready-made colour tags in the source are escaped like other unknown brackets, so a text can't
  // set its own colours. A closing bracket needs no escape once its opening one is [lb].
  const std::pair<const char*, const char*> cases[] = {
      {"平常的话", "平常的话"},
      {"拿起[item]铜镜[/item]。", "拿起[color=#8b5c16]铜镜[/color]。"},
      {"[danger]小心[item]刀[/item]！[/danger]", "[color=#982d23]小心[color=#8b5c16]刀[/color]！[/color]"},
      {"[relic]a[/relic][reward]b[/reward]", "[color=#685379]a[/color][color=#386747]b[/color]"},
      {"[color=#fff]x[/color] [", "[lb]color=#fff]x[lb]/color] [lb]"},
      {"[[item]x[/item]", "[lb][color=#8b5c16]x[/color]"},
  };
  for (auto [source, expected] : cases) {
    EXPECT_EQ(NarrativeMarkup::format(source), expected) << source;
    EXPECT_EQ(NarrativeMarkup::problem(source), "") << source;
  }
}

TEST(NarrativeMarkup, MalformedTextsFailWithTheirMessage) {
  // A closing tag has to match the innermost open one, so [/danger] fails while [item] is open.
  const std::pair<const char*, const char*> cases[] = {
      {"[danger][item]x[/danger]", "Mismatched narrative markup: [/danger]"},
      {"x[/item]", "Mismatched narrative markup: [/item]"},
      {"[reward]奖励", "Unclosed narrative markup: [reward]奖励"},
  };
  for (auto [source, message] : cases) {
    EXPECT_EQ(NarrativeMarkup::problem(source), message);
    try {
      NarrativeMarkup::format(source);
      // Reached when format() returns instead of throwing, which would otherwise let the case pass
      // unnoticed.
      ADD_FAILURE() << source;
    } catch (const CheckFailure& failure) {
      EXPECT_STREQ(failure.what(), message);
    }
  }
}

}  // namespace
}  // namespace wf
