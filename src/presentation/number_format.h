// The one formatter of shown numbers: whole numbers, infinities as "∞"/"−∞", and
// a process-wide compact mode that writes values from 1000000 on with 4 to 6
// digits and a unit suffix (k, m, b, t, then e15, e18, ...).
#pragma once

#include <string>
#include <string_view>

namespace wf {

class NumberFormat {
 public:
  static constexpr double COMPACT_THRESHOLD = 1000000.0;

  // Process-wide, as every panel switches together; the settings store sets it.
  static bool compact();
  static void set_compact(bool on);

  static std::string number(double value);
  // Every large plain number of a composed text rewritten by number(); the text
  // itself, unscanned, while compact mode is off.
  static std::string compact_text(std::string_view text);
  // A multiplier such as a growth factor, with up to two decimals (1.5, 1.25, 2).
  static std::string factor(double value);
  // A rate such as HP recovered a spin: below 1000 with up to two decimals
  // (0.44, 1.5, 3), from there as number().
  static std::string rate(double value);
  // The one rounding of shown whole numbers: halves away from zero.
  static double whole(double value);
};

}  // namespace wf
