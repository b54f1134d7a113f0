/*
 * Checks that beginning one clock unit returns its new count and leaves another at zero, and that
 * the record keeps seven counters.
 */
#include "model/values/game_clock.h"

#include <gtest/gtest.h>

#include "support/round_trip.h"

namespace wf {
namespace {

TEST(GameClock, CountsAndRecord) {
  GameClock clock;
  EXPECT_EQ(clock.begin(GameClock::Unit::SPIN), 1);
  EXPECT_EQ(clock.begin(GameClock::Unit::SPIN), 2);
  EXPECT_EQ(clock.current(GameClock::Unit::RUN), 0);
  EXPECT_EQ(GameClock().to_record().debug_text(), R"({"0":0,"1":0,"2":0,"3":0,"4":0,"5":0,"6":0})");
  EXPECT_TRUE(round_trips(clock));
  Value bad = clock.to_record();
  // A record lacking one counter is refused, not filled in with zero.
  bad.as_dict().erase("6");
  GameClock out;
  EXPECT_EQ(GameClock::from_record(bad, out), Err::INVALID_DATA);
  EXPECT_EQ(static_cast<int>(GameClock::Unit::ENEMY_ACTION), 3);  // stored ordinal
}

}  // namespace
}  // namespace wf
