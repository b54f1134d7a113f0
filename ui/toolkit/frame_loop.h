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
  // a quarter second (one frame's time after the loop slept). The frame is drawn
  // only when something may look different: a redraw was asked for, an event or
  // a timer came, or a node wants frames (so animations draw at every frame).
  void run_frame();
  // Frames until the window is closed, or `max_frames` (0: no limit). With no
  // limit, a loop with nothing to do sleeps until input or its next timer.
  void run(uint64_t max_frames = 0);
  // Whether the last frame was drawn, and how many were.
  bool drew_last_frame() const { return drew_last_; }
  uint64_t frames_drawn() const { return frames_drawn_; }
  // Whether the next frame has work without an event: a node wants frames, a
  // tween runs, or a redraw is pending.
  bool busy() const;
  // How long an idle loop may sleep from `now`: until the next timer, at most
  // a quarter second (a safety net against a wake-up nobody asked for).
  int64_t idle_wait_usec(int64_t now_usec) const;
  // Sleeps until an event arrives (handled at once) or `usec` pass.
  void wait_for_event(int64_t usec);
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
  bool events_since_frame_ = false;
  bool slept_ = false;
  bool wanted_frames_ = false;  // in the previous frame: its change is drawn once more
  bool drew_last_ = false;
  uint64_t frames_drawn_ = 0;
};

}  // namespace wf::ui
