// One thread, one frame at a time: events (application notices and window
// changes among them), input, timers, processing in tree order with the tweens,
// deferred calls and frees, drawing and present. Without a window the same loop
// runs headless, for tests, with input and notices fed by hand.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>

#include "platform/clock.h"
#include "platform/signal.h"
#include "toolkit/input_dispatcher.h"
#include "toolkit/scene_tree.h"
#include "toolkit/tween.h"

namespace wf::ui {

class CanvasWindow;

// What the system tells the application about itself.
enum class AppNotice { PAUSED, RESUMED, FOCUS_LOST, FOCUS_GAINED };

class FrameLoop {
 public:
  // `window` may be null (headless); `is_mobile` is what the interface is told
  // about the system, so tests can be a phone.
  FrameLoop(SceneTree& tree, CanvasWindow* window, const Clock& clock, bool is_mobile);
  ~FrameLoop();
  FrameLoop(const FrameLoop&) = delete;
  FrameLoop& operator=(const FrameLoop&) = delete;

  SceneTree& tree() { return tree_; }
  CanvasWindow* window() const { return window_; }
  InputDispatcher& input() { return input_; }
  TweenRunner& tweens() { return tweens_; }
  bool is_mobile() const { return is_mobile_; }
  int64_t now_usec() const { return clock_.now_usec(); }
  // A one-shot timer on the tree's queue, `seconds` from now.
  TimerQueue::Handle schedule_after(double seconds, std::function<void()> callback);

  // Queued, delivered at the start of the next frame like the system's own.
  void post_notice(AppNotice notice) { posted_.push_back(notice); }
  // Handles one SDL event as the frame would.
  void handle_event(const SDL_Event& event);

  // One frame; the delta is the clock's time since the previous frame, at most
  // a quarter second.
  void run_frame();
  // Frames until the window is closed, or `max_frames` (0: no limit).
  void run(uint64_t max_frames = 0);
  bool quit_requested() const { return quit_; }
  void request_quit() { quit_ = true; }

  Signal<AppNotice> notified;
  // Emitted as the loop goes: listeners that outlive it (the tree's nodes do)
  // forget it instead of disconnecting from freed memory.
  Signal<> ending;

 private:
  SceneTree& tree_;
  CanvasWindow* window_;
  const Clock& clock_;
  bool is_mobile_;
  InputDispatcher input_;
  TweenRunner tweens_;
  std::vector<AppNotice> posted_;
  Signal<>::Connection size_link_ = 0;
  int64_t last_frame_usec_ = -1;
  bool quit_ = false;
};

}  // namespace wf::ui
