/*
 * Checks printf_format by running the same format and arguments through fmt::sprintf and comparing
 * the texts. Literal texts are used for the calls without arguments, with fifteen of them, and
 * with a type that has its own formatter.
 */
#include "platform/printf_format.h"

#include <fmt/format.h>
#include <fmt/printf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

struct Tagged {
  int n;
};

}  // namespace

// A specialization must stand outside wf and ahead of the first call that formats a Tagged.
template <>
struct fmt::formatter<Tagged> : fmt::formatter<int> {
  auto format(Tagged t, format_context& ctx) const -> decltype(ctx.out()) {
    return fmt::format_to(ctx.out(), "<{}>", t.n);
  }
};

namespace wf {
namespace {

// fmt's own printf is the reference: the packed route must write the same text
// for every argument kind the code passes.
TEST(PrintfFormat, WritesWhatFmtSprintfWrites) {
  const std::string text = "旅人";
  const std::string_view view = "view";
  const int64_t big = -1234567890123;
  EXPECT_EQ(printf_format("i%08d", 42), fmt::sprintf("i%08d", 42));
  // A plain %d must take a 64-bit value without cutting it, and print a uint8_t as a number, not a
  // character.
  EXPECT_EQ(printf_format("%d/%d", big, uint8_t{7}), fmt::sprintf("%d/%d", big, uint8_t{7}));
  EXPECT_EQ(printf_format("%.2f|%.0f|%g|%.1f", 2.345, 7.5, 1e-7, -0.05),
            fmt::sprintf("%.2f|%.0f|%g|%.1f", 2.345, 7.5, 1e-7, -0.05));
  EXPECT_EQ(printf_format("%s:%s:%s", text, view, "c"), fmt::sprintf("%s:%s:%s", text, view, "c"));
  EXPECT_EQ(printf_format("%c%x%5s%-4d|%%", 'a', 255u, "ab", 3),
            fmt::sprintf("%c%x%5s%-4d|%%", 'a', 255u, "ab", 3));
  EXPECT_EQ(printf_format("%d %s", true, false), fmt::sprintf("%d %s", true, false));
  // Even with no arguments the format is processed, so %% becomes one percent sign.
  EXPECT_EQ(printf_format("no arguments 100%%"), "no arguments 100%");
  EXPECT_EQ(
      printf_format("%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
      "123456789101112131415");
}

TEST(PrintfFormat, WritesAFormattedTypeAsItsFormatterDoes) {
  EXPECT_EQ(printf_format("[%s] [%d]", Tagged{3}, 9), "[<3>] [9]");
}

TEST(PrintfFormat, RefusesABadFormatAsFmtDoes) {
  // One argument too few, then a real under %s: both throw instead of writing something.
  EXPECT_THROW(printf_format("%d %d", 1), fmt::format_error);
  EXPECT_THROW(printf_format("%s", 1.5), fmt::format_error);
}

}  // namespace
}  // namespace wf
