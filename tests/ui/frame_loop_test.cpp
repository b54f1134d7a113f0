#include "toolkit/frame_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless.h"

namespace wf::ui {
namespace {

using testing::HeadlessWindow;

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
  loop.run_frame();
  log.clear();

  loop.schedule_after(0.010, [&] {
    log.push_back("timer");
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
  e = {};
  e.type = SDL_APP_WILLENTERBACKGROUND;
  w.loop->handle_event(e);
  e.type = SDL_APP_DIDENTERFOREGROUND;
  w.loop->handle_event(e);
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
  EXPECT_TRUE(FrameLoop(tree, nullptr, clock, true).is_mobile());
  EXPECT_FALSE(FrameLoop(tree, nullptr, clock, false).is_mobile());
}

}  // namespace
}  // namespace wf::ui
