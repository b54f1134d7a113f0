// The run's seedable generator: PCG32 (XSH-RR output, 64-bit state, one fixed
// increment). Saves and replays store its state, so the algorithm and every
// mapping from draws to values below are frozen; golden tests pin them.
// Each call draws a fixed number of 32-bit outputs, documented per call, because
// the number of draws is part of what a replay reproduces.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wf {

class Rng {
 public:
  static constexpr uint64_t MULTIPLIER = 6364136223846793005ULL;
  static constexpr uint64_t INCREMENT = 1442695040888963407ULL;

  Rng() { seed(0); }
  explicit Rng(int64_t seed_value) { seed(seed_value); }

  // The reference seeding: state 0, one step, add the seed, one step.
  void seed(int64_t seed_value);

  // The raw state as a signed integer, as a checkpoint stores it.
  int64_t state() const { return static_cast<int64_t>(state_); }
  void set_state(int64_t state) { state_ = static_cast<uint64_t>(state); }

  // One draw.
  uint32_t next_u32();
  // One draw: a real in [0, 1) with 32-bit resolution.
  double random_real();
  // One draw: a real in [low, high).
  double random_real(double low, double high);
  // One draw when the span fits in 32 bits, otherwise two; the bounds may come in
  // either order and both are included.
  int64_t random_int(int64_t low, int64_t high);
  // One draw: a position in a list of count entries (count above 0), the same
  // draw as random_int(0, count - 1).
  size_t random_index(size_t count) {
    return static_cast<size_t>(random_int(0, static_cast<int64_t>(count) - 1));
  }

  friend bool operator==(const Rng&, const Rng&) = default;

 private:
  uint64_t state_ = 0;
};

}  // namespace wf
