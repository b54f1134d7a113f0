#include "platform/rng.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wf {
namespace {

// These sequences are what saves and replays were recorded with: a change here
// invalidates every stored run.
TEST(Rng, GoldenSequences) {
  // Step and output function are the reference PCG32 XSH-RR (checked once against
  // the reference outputs for its own seeding); the increment here is fixed.
  Rng rng(42);
  std::vector<uint32_t> draws;
  for (int i = 0; i < 4; ++i) draws.push_back(rng.next_u32());
  EXPECT_EQ(draws, (std::vector<uint32_t>{3270867926u, 1795671209u, 1924641435u, 1143034755u}));
  EXPECT_EQ(rng.state(), -2630844314150214264LL);

  Rng reals(7);
  EXPECT_EQ(reals.random_real(), 0.29650168656371534);
  EXPECT_EQ(reals.random_real(), 0.97819196339696646);

  Rng ints(-5);
  std::vector<int64_t> picks;
  for (int i = 0; i < 8; ++i) picks.push_back(ints.random_int(1, 6));
  EXPECT_EQ(picks, (std::vector<int64_t>{3, 5, 5, 1, 5, 2, 6, 4}));
}

TEST(Rng, StateRoundTripsThroughDecimalText) {
  Rng a(123456789);
  a.next_u32();
  std::string text = std::to_string(a.state());  // as a checkpoint writes it
  Rng b;
  b.set_state(std::stoll(text));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.next_u32(), b.next_u32());
}

TEST(Rng, RangesAndDrawCounts) {
  Rng rng(1);
  for (int i = 0; i < 2000; ++i) {
    double r = rng.random_real();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    int64_t n = rng.random_int(-3, 3);
    ASSERT_GE(n, -3);
    ASSERT_LE(n, 3);
  }
  // The number of draws is part of a replay: pin it per call.
  struct Case {
    int64_t low, high;
    int draws;
  };
  for (Case c : {Case{5, 5, 1}, Case{6, 2, 1}, Case{0, 0xffffffffLL, 1}, Case{0, 1LL << 40, 2}}) {
    Rng counted(9), reference(9);
    counted.random_int(c.low, c.high);
    for (int i = 0; i < c.draws; ++i) reference.next_u32();
    EXPECT_EQ(counted.state(), reference.state()) << c.low << ".." << c.high;
  }
  Rng real_draw(9), reference(9);
  real_draw.random_real(2.0, 3.0);
  reference.next_u32();
  EXPECT_EQ(real_draw, reference);
}

TEST(Rng, ExtremeRangesStayInside) {
  Rng rng(3);
  int64_t lo = std::numeric_limits<int64_t>::min(), hi = std::numeric_limits<int64_t>::max();
  for (int i = 0; i < 100; ++i) {
    int64_t n = rng.random_int(lo, hi);
    (void)n;  // any value is inside; the point is no overflow trap under UBSan
    int64_t m = rng.random_int(hi - 1, hi);
    ASSERT_TRUE(m == hi - 1 || m == hi);
  }
}

}  // namespace
}  // namespace wf
