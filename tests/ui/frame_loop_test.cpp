/*
 * Steps a FrameLoop with a clock moved by hand and checks what a frame runs, in which order, when
 * it draws and how long it may sleep. Tests of order and lifetime give the loop a bare tree and no
 * window; those about events, drawing and sleeping use a HeadlessWindow, which brings its own
 * clock, tree and loop. Callbacks and the Recorder node write into a log or list that the test
 * then compares.
 */
#include "toolkit/frame_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "headless.h"
#include "toolkit/control.h"
#include "toolkit/tween.h"

namespace wf::ui {
namespace {

using testing::HeadlessWindow;

// Borrows the log, which must be alive whenever the node is processed. The delta comes in seconds
// and is cut to whole milliseconds.
struct Recorder : Node {
  Recorder(std::vector<std::string>& log) : Node("Recorder"), log(log) {}
  void process(double delta) override { log.push_back("process " + std::to_string(int(delta * 1000))); }
  std::vector<std::string>& log;
};

TEST(FrameLoop, RunsNoticesTimersProcessingTweensAndDeferredWorkInThatOrder) {
  ManualClock clock(1'000'000);
  SceneTree tree;
  FrameLoop loop(tree, nullptr, clock, false);
  std::vector<std::string> log;
  tree.root().make_child<Recorder>(log);
  loop.notified.connect([&](AppNotice n) { log.push_back(n == AppNotice::PAUSED ? "paused" : "other"); });
  // Run and then cleared, so the log compared below holds the second frame alone.
  loop.run_frame();
  log.clear();

  // Delays are in seconds. The frame comes 16 ms later, so this one is due and the one of 0.050 is
  // not, which is why "late timer" is missing from the expected log.
  loop.schedule_after(0.010, [&] {
    log.push_back("timer");
    // Queued from inside the timer, yet it runs in the same frame, after processing and tweens.
    tree.call_deferred([&] { log.push_back("deferred"); });
  });
  loop.schedule_after(0.050, [&] { log.push_back("late timer"); });
  loop.tweens().create().callback([&] { log.push_back("tween"); });
  loop.post_notice(AppNotice::PAUSED);
  EXPECT_TRUE(log.empty());  // notices wait for the frame
  clock.advance(16'000);
  loop.run_frame();
  EXPECT_EQ(log, (std::vector<std::string>{"paused", "timer", "process 16", "tween", "deferred"}));
}

TEST(FrameLoop, AFreedNodeIsGoneInTheNextFrame) {
  ManualClock clock;
  SceneTree tree;
  FrameLoop loop(tree, nullptr, clock, false);
  std::vector<std::string> log;
  auto* node = tree.root().make_child<Recorder>(log);
  // The raw pointer dangles once the frame has run, so the weak handle is what tells whether the
  // node still exists.
  WeakRef<Node> handle = node->ref();
  node->queue_free();
  EXPECT_TRUE(handle);  // still there for the rest of this frame
  EXPECT_EQ(tree.root().find("Recorder"), node);
  loop.run_frame();
  EXPECT_FALSE(handle);
  EXPECT_EQ(tree.root().find("Recorder"), nullptr);
  EXPECT_TRUE(log.empty());  // queued for deletion: it did not process again
}

TEST(FrameLoop, SystemEventsBecomeNoticesAndAMinimisedWindowIsNotAPause) {
  HeadlessWindow w(1600, 900);
  std::vector<AppNotice> notices;
  w.loop->notified.connect([&](AppNotice n) { notices.push_back(n); });
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(w.window->window());
  for (uint8_t kind : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_GAINED}) {
    e.window.event = kind;
    w.loop->handle_event(e);
  }
  // Clears the window fields, so nothing of the earlier event is left in the shared union.
  e = {};
  e.type = SDL_APP_WILLENTERBACKGROUND;
  w.loop->handle_event(e);
  e.type = SDL_APP_DIDENTERFOREGROUND;
  w.loop->handle_event(e);
  // Three window events gave two notices, as minimising adds none. No frame was run: handle_event
  // delivers at once, unlike post_notice, which waits for the frame.
  EXPECT_EQ(notices, (std::vector<AppNotice>{AppNotice::FOCUS_LOST, AppNotice::FOCUS_GAINED,
                                             AppNotice::PAUSED, AppNotice::RESUMED}));
  EXPECT_FALSE(w.tree.is_paused());
  e.type = SDL_QUIT;
  w.loop->handle_event(e);
  EXPECT_TRUE(w.loop->quit_requested());
}

TEST(FrameLoop, TellsTheInterfaceWhetherItRunsOnAPhone) {
  ManualClock clock;
  SceneTree tree;
  // The constructor's last argument decides, not the platform the test runs on.
  EXPECT_TRUE(FrameLoop(tree, nullptr, clock, true).is_mobile());
  EXPECT_FALSE(FrameLoop(tree, nullptr, clock, false).is_mobile());
}

// A control that counts its draws and, while told to, wants frames.
struct Counted : Control {
  Counted() : Control("Counted") { set_rect({10, 10, 50, 50}); }
  void draw(Painter&) override { ++draws; }
  bool wants_frames() const override { return animating; }
  int draws = 0;
  bool animating = false;
};

TEST(FrameLoop, DrawsAFrameOnlyWhenSomethingChangedOrAnimates) {
  HeadlessWindow w;
  auto* counted = w.canvas().make_child<Counted>();
  // One step of 16 ms; the result says whether that frame was drawn.
  auto frame = [&] {
    w.clock.advance(16'000);
    w.loop->run_frame();
    return w.loop->drew_last_frame();
  };
  EXPECT_TRUE(frame());  // the first
  EXPECT_FALSE(frame());
  EXPECT_FALSE(frame());
  // The two quiet frames did not call draw at all.
  EXPECT_EQ(counted->draws, 1);
  EXPECT_FALSE(w.loop->busy());

  struct Case {
    const char* change;
    std::function<void()> make;
  } cases[] = {
      {"a moved control",
       [&] {
         counted->set_position({20, 20});
       }},
      {"a redraw asked for", [&] { counted->queue_redraw(); }},
      {"a new node", [&] { w.canvas().make_child<Control>("New"); }},
      {"an event",
       [&] {
         // Handed to the loop directly, not through SDL's queue. The event is otherwise zero, and
         // its arrival alone earns a frame.
         SDL_Event e{};
         e.type = SDL_MOUSEMOTION;
         w.loop->handle_event(e);
       }},
      {"a timer due", [&] { w.loop->schedule_after(0.01, [] {}); }},
  };
  // A change is good for one drawn frame and then quiet, so no case can pass on what the one
  // before it left over.
  for (const Case& c : cases) {
    c.make();
    EXPECT_TRUE(frame()) << c.change;
    EXPECT_FALSE(frame()) << c.change;
  }

  // An animation draws every frame it runs, and once after.
  float x = 0;
  // 0.05 s takes four steps of 16 ms, since three reach just 48. The loop below ends at the first
  // frame not drawn, so a tween that never finished would hang the test.
  w.loop->tweens().create().property(&x, 1.0, 0.05, Ease::LINEAR);
  const uint64_t before = w.loop->frames_drawn();
  int frames = 0;
  while (frame()) ++frames;
  EXPECT_GE(frames, 4);
  EXPECT_EQ(w.loop->frames_drawn() - before, uint64_t(frames));
  EXPECT_EQ(x, 1.0f);
  // Set with no redraw asked for, so wants_frames alone must bring the next frames.
  counted->animating = true;
  EXPECT_TRUE(frame());
  EXPECT_TRUE(w.loop->busy());
  EXPECT_TRUE(frame());
  counted->animating = false;
  EXPECT_TRUE(frame());  // its last change shows
  EXPECT_FALSE(frame());
  EXPECT_FALSE(w.loop->busy());
}

TEST(FrameLoop, AnIdleLoopSleepsUntilInputOrItsNextTimer) {
  HeadlessWindow w;
  std::vector<std::string> log;
  w.tree.root().make_child<Recorder>(log);
  // The Recorder in the tree does not shorten the wait, though it is processed when a frame runs.
  EXPECT_EQ(w.loop->idle_wait_usec(w.clock.now_usec()), 250'000);  // nothing due: a safety net
  w.loop->schedule_after(0.040, [] {});
  EXPECT_EQ(w.loop->idle_wait_usec(w.clock.now_usec()), 40'000);
  // 20 ms past due gives 0, not a negative wait.
  EXPECT_EQ(w.loop->idle_wait_usec(w.clock.now_usec() + 60'000), 0);  // overdue

  w.loop->run_frame();
  log.clear();
  // Input ends the sleep and is handled at once; what it starts starts from its
  // beginning, not five seconds in.
  w.clock.advance(5'000'000);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // Queued before the wait, so the call finds it there and does not sleep out its limit.
  SDL_PushEvent(&quit);
  w.loop->wait_for_event(10'000'000);
  EXPECT_TRUE(w.loop->quit_requested());
  w.loop->run_frame();
  // Five seconds went by on the clock, but the step is that of a usual frame; the log cuts
  // fractions, so anything from 16 to just under 17 ms reads as 16.
  EXPECT_EQ(log, std::vector<std::string>{"process 16"});
}

}  // namespace
}  // namespace wf::ui
