/*
 * Advances a 64-bit state and scrambles its value from before the step into 32 bits, from which
 * the other draws are made.
 */
#include "platform/rng.h"

#include <utility>

namespace wf {

void Rng::seed(int64_t seed_value) {
  state_ = 0;
  next_u32();
  state_ += static_cast<uint64_t>(seed_value);
  next_u32();
}

uint32_t Rng::next_u32() {
  uint64_t old = state_;
  state_ = old * MULTIPLIER + INCREMENT;
  auto xorshifted = static_cast<uint32_t>(((old >> 18U) ^ old) >> 27U);
  auto rot = static_cast<uint32_t>(old >> 59U);
  // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
  return (xorshifted >> rot) | (xorshifted << ((32U - rot) & 31U));
}

double Rng::random_real() { return next_u32() * (1.0 / 4294967296.0); }

double Rng::random_real(double low, double high) { return low + (high - low) * random_real(); }

int64_t Rng::random_int(int64_t low, int64_t high) {
  if (low > high) std::swap(low, high);
  uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low);  // width - 1
  // For 1 to 6 the span is 5, and a draw of 2147483648 gives offset 3, hence 4.
  if (span <= 0xffffffffULL) {
    // Multiply-shift instead of modulo: one draw, no rejection loop.
    uint64_t offset = (uint64_t{next_u32()} * (span + 1)) >> 32U;
    return static_cast<int64_t>(static_cast<uint64_t>(low) + offset);
  }
  uint64_t wide = (uint64_t{next_u32()} << 32U) | next_u32();
  // For the full range span + 1 would wrap to 0.
  uint64_t offset = span == UINT64_MAX ? wide : wide % (span + 1);
  return static_cast<int64_t>(static_cast<uint64_t>(low) + offset);
}

}  // namespace wf
