/*
 * Checks a clock that tests move by hand and a timer queue whose poll() is given the time and runs
 * what is due.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <string>

namespace wf {
namespace {

TEST(ManualClock, MovesOnlyWhenToldOrPerRead) {
  ManualClock clock(100);
  EXPECT_EQ(clock.now_usec(), 100);
  clock.advance(50);
  EXPECT_EQ(clock.now_usec(), 150);
  // The step is applied after a read, so the next read still gives 150 and the one after it 160.
  clock.set_step(10);
  EXPECT_EQ(clock.now_usec(), 150);
  EXPECT_EQ(clock.now_usec(), 160);
  EXPECT_GE(SteadyClock::instance().now_usec(), 0);
}

TEST(TimerQueue, FiresDueTimersInOrderAndToleratesChangesFromCallbacks) {
  TimerQueue timers;
  std::string log;
  timers.schedule(20, [&] { log += "b"; });
  auto cancelled = timers.schedule(15, [&] { log += "x"; });
  timers.schedule(10, [&] {
    log += "a";
    timers.schedule(10, [&] { log += "n"; });  // due now: runs in this poll, after a
  });
  timers.schedule(20, [&] { log += "c"; });  // same due time: scheduling order
  EXPECT_TRUE(timers.cancel(cancelled));
  EXPECT_FALSE(timers.cancel(cancelled));
  EXPECT_EQ(timers.poll(5), 0);
  // The count includes n, scheduled during this poll, but not the cancelled x.
  EXPECT_EQ(timers.poll(20), 4);
  EXPECT_EQ(log, "anbc");
  EXPECT_EQ(timers.size(), 0u);
}

}  // namespace
}  // namespace wf
