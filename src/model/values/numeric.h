// Real-number rules that every calculation uses, so that NaN never spreads and
// zero always wins over infinity. Game values may be infinite (an unlimited mana
// balance is +inf); these keep them ordered and comparable.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace wf {

struct Numeric {
  static constexpr double MAX_FINITE = std::numeric_limits<double>::max();
  static constexpr double INF = std::numeric_limits<double>::infinity();
  // Relative tolerance of approximately_equal, with the same figure as an
  // absolute floor for values near zero.
  static constexpr double TOLERANCE = 0.00001;

  // +inf for NaN, anything else unchanged.
  static double normalized(double value) { return value != value ? INF : value; }
  // 0 when either side is 0 (so 0 x inf = 0), otherwise the normalized product.
  static double product(double value, double factor) {
    if (value == 0 || factor == 0) return 0;
    return normalized(value * factor);
  }
  // 0 for equal values (so inf - inf = 0), otherwise the normalized difference.
  static double difference(double value, double reference) {
    if (value == reference) return 0;
    return normalized(value - reference);
  }
  // 1 when maximum is infinite and value equals it, otherwise the normalized quotient.
  static double ratio(double value, double maximum) {
    if (std::isinf(maximum) && value == maximum) return 1;
    return normalized(value / maximum);
  }
  static double sum(double a, double b) { return normalized(a + b); }
  // An amount a term or a growth keeps: NaN, which no rule asks for, is 0
  // (a failed check in debug builds), never +inf; infinities stay as they are.
  static double stored(double value) { return value != value ? stored_nan() : value; }
  // The whole part of a real as an integer, held within the integers; NaN
  // counts as +inf. Callers round first when they want ceil or floor.
  static int64_t whole(double value) {
    const double truncated = std::trunc(normalized(value));
    if (truncated >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (truncated <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(truncated);
  }
  // a + b held within the integers: a count that content grows without bound
  // stops at the largest (or smallest) integer instead of wrapping around.
  static int64_t saturating_add(int64_t a, int64_t b) {
    int64_t total = 0;
    if (__builtin_add_overflow(a, b, &total))
      return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return total;
  }
  // Equal, or closer than TOLERANCE x |first| (at least TOLERANCE). Equal
  // infinities are equal; an infinity is never near a finite value.
  static bool approximately_equal(double first, double second) {
    if (first == second) return true;
    if (std::isinf(first) || std::isinf(second) || first != first || second != second) return false;
    double tolerance = std::fmax(TOLERANCE, TOLERANCE * std::fabs(first));
    return std::fabs(first - second) < tolerance;
  }
 private:
  static double stored_nan();
};

}  // namespace wf
