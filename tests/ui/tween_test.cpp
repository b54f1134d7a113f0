/*
 * Drives tweens by hand: tests create them on a local TweenRunner, advance them with fixed
 * arguments to step and read the plain floats they animate, so nothing waits on real time. The
 * runner owns the tweens and deletes them inside step, so a test that must ask about one
 * afterwards holds a WeakRef. A PresentationClock only sets speed and pause on the tweens it
 * tracks; the runner still advances them.
 */
#include "toolkit/tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/node.h"
#include "toolkit/presentation_clock.h"
#include "toolkit/scene_tree.h"

namespace wf::ui {
namespace {

TEST(Tween, EasesAPropertyThenRunsWaitsAndCallbacksInOrder) {
  TweenRunner runner;
  float x = 10;
  std::vector<std::string> log;
  Tween& t = runner.create();
  t.property(&x, 20, 1.0).wait(0.5).callback([&] { log.push_back("done at " + std::to_string(int(x))); });
  int finished = 0;
  t.finished.connect([&] { ++finished; });
  WeakRef<Tween> handle = t.ref();

  // Quarters are exact in binary, so the four steps add up to exactly 1.5 and the wait of 0.5
  // after the change of 1.0 ends on the last one.
  runner.step(0.25);
  EXPECT_NEAR(x, 10 + 10 * ease(Ease::SINE_IN_OUT, 0.25), 1e-4);
  EXPECT_LT(x, 12.5f);  // slow start
  runner.step(0.25);
  EXPECT_NEAR(x, 15, 1e-4);
  runner.step(0.75);  // through the end of the change and into the wait
  EXPECT_EQ(x, 20);
  EXPECT_TRUE(log.empty());
  runner.step(0.25);
  EXPECT_EQ(log, (std::vector<std::string>{"done at 20"}));
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(handle);  // the runner let it go
  EXPECT_EQ(runner.size(), 0u);
}

TEST(Tween, SpeedScalePauseAndKill) {
  TweenRunner runner;
  float a = 0, b = 0;
  Tween& fast = runner.create().property(&a, 1, 1.0, Ease::LINEAR);
  Tween& killed = runner.create().property(&b, 1, 1.0, Ease::LINEAR);
  fast.set_speed_scale(2);
  fast.pause();
  // Paused, fast takes nothing from this step while b moves to 0.1. The next step adds 0.1 x 2 to
  // a and 0.1 to b, so both stand at 0.2.
  runner.step(0.1);
  EXPECT_EQ(a, 0);
  fast.play();
  runner.step(0.1);
  EXPECT_NEAR(a, 0.2, 1e-6);
  EXPECT_NEAR(b, 0.2, 1e-6);
  WeakRef<Tween> gone = killed.ref();
  int finished = 0;
  killed.finished.connect([&] { ++finished; });
  killed.kill();
  // The reference may still be read after kill because the deletion comes with the next step,
  // which neither moves b nor fires finished.
  EXPECT_FALSE(killed.is_valid());
  runner.step(0.1);
  EXPECT_NEAR(b, 0.2, 1e-6);
  EXPECT_FALSE(gone);
  EXPECT_EQ(finished, 0);
}

TEST(Tween, DiesWithItsNodeAndWaitsWhileTheNodeMayNotProcess) {
  SceneTree tree;
  TweenRunner runner;
  Node* node = tree.root().make_child<Node>("Animated");
  float x = 0;
  WeakRef<Tween> t = runner.create().property(&x, 1, 1.0, Ease::LINEAR).bind(node).ref();
  tree.set_paused(true);
  runner.step(0.5);
  EXPECT_EQ(x, 0);
  tree.set_paused(false);
  // The half second spent paused is not made up: x reaches 0.5, not 1.
  runner.step(0.5);
  EXPECT_NEAR(x, 0.5, 1e-6);
  node->queue_free();
  // The queued node goes in this tree step; the runner then finds it gone and drops the tween
  // without advancing it, or x would be 0.6.
  tree.step(0, 0);
  runner.step(0.1);
  EXPECT_FALSE(t);
  EXPECT_NEAR(x, 0.5, 1e-6);
}

TEST(PresentationClock, RunsTrackedTweensAtRateTimesSlowdown) {
  TweenRunner runner;
  PresentationClock clock;
  clock.configure(4.0, false);
  clock.set_slowdown(0.4);
  float x = 0;
  Tween& t = clock.track(runner.create().property(&x, 10, 10.0, Ease::LINEAR));
  // 4.0 x 0.4 = 1.6, and 10 over 10 seconds is 1 per second, so one second moves x to 1.6.
  EXPECT_NEAR(t.speed_scale(), 1.6, 1e-12);
  runner.step(1.0);
  EXPECT_NEAR(x, 1.6, 1e-5);
  EXPECT_NEAR(clock.delta(0.016), 0.016 * 1.6, 1e-12);
  clock.configure(2.0, false);
  clock.set_slowdown(1.0);
  EXPECT_NEAR(clock.delta(0.016), 0.032, 1e-12);
  clock.set_suspended(true);
  EXPECT_EQ(clock.delta(0.016), 0.0);
}

TEST(PresentationClock, ATweenTrackedWhilePausedWaitsForPlayback) {
  TweenRunner runner;
  PresentationClock clock;
  clock.configure(1.0, true);
  float x = 0;
  clock.track(runner.create().property(&x, 1, 1.0, Ease::LINEAR));
  runner.step(0.5);
  EXPECT_EQ(x, 0);
  clock.configure(1.0, false);
  runner.step(0.5);
  EXPECT_NEAR(x, 0.5, 1e-6);
}

TEST(PresentationClock, BackFromTheBackgroundOnlyWhatTheReplayDidNotPauseResumes) {
  TweenRunner runner;
  PresentationClock replay_clock, other_clock;
  replay_clock.configure(1.0, true);  // the replay is paused
  float r = 0, o = 0;
  Tween& paused_by_replay = replay_clock.track(runner.create().property(&r, 1, 1.0, Ease::LINEAR));
  Tween& running = other_clock.track(runner.create().property(&o, 1, 1.0, Ease::LINEAR));
  // Suspension is a second reason to pause beside the replay's own, so lifting it must resume only
  // the tween whose clock has no other.
  for (PresentationClock* c : {&replay_clock, &other_clock}) c->set_suspended(true);
  EXPECT_TRUE(paused_by_replay.is_paused());
  EXPECT_TRUE(running.is_paused());
  runner.step(0.5);
  EXPECT_EQ(o, 0);
  for (PresentationClock* c : {&replay_clock, &other_clock}) c->set_suspended(false);
  EXPECT_TRUE(paused_by_replay.is_paused());
  EXPECT_FALSE(running.is_paused());
  runner.step(0.5);
  EXPECT_EQ(r, 0);
  EXPECT_NEAR(o, 0.5, 1e-6);
}

TEST(PresentationClock, DropsKilledAndFinishedTweensAndNeverTouchesThemAgain) {
  TweenRunner runner;
  PresentationClock clock;
  float x = 0;
  Tween& killed = clock.track(runner.create().property(&x, 1, 1.0));
  clock.track(runner.create().wait(0.1));
  EXPECT_EQ(clock.tracked_count(), 2u);
  killed.kill();
  clock.set_slowdown(0.5);  // the next change of state drops it
  EXPECT_EQ(clock.tracked_count(), 1u);
  EXPECT_EQ(killed.speed_scale(), 1.0);
  // The wait of 0.1 now runs at half speed: a step of 0.4 gives it 0.2, enough to finish.
  runner.step(0.4);  // the killed one is deleted, the other finishes
  EXPECT_EQ(clock.tracked_count(), 0u);
  clock.configure(3.0, true);  // must not reach the deleted tweens
  EXPECT_EQ(clock.tracked_count(), 0u);
  {
    PresentationClock short_lived;
    short_lived.track(runner.create().wait(1.0));
  }
  runner.step(2.0);  // finishing after its clock is gone is harmless
  EXPECT_EQ(runner.size(), 0u);
}

}  // namespace
}  // namespace wf::ui
