/*
 * Runs the interface frame by frame: it delivers notices and events, fires timers, advances nodes
 * and tweens, and then draws if something may have changed. Flags carry reasons to draw from event
 * handling, and from one frame to the next. Between frames run() either paces itself to about 60 a
 * second or, without a frame limit and with nothing pending, sleeps until an event or timer.
 */
#include "toolkit/frame_loop.h"

#include <algorithm>
#include <cmath>

#include "toolkit/canvas_window.h"

namespace wf::ui {

FrameLoop::FrameLoop(SceneTree& tree, CanvasWindow* window, const Clock& clock, bool is_mobile)
    : tree_(tree), window_(window), clock_(clock), is_mobile_(is_mobile), input_(tree) {
  if (window_) {
    input_.set_placement(window_->placement());
    size_link_ = window_->size_changed.connect([this] { input_.set_placement(window_->placement()); });
  }
}

FrameLoop::~FrameLoop() {
  // Sent first, while the loop's members still exist for the listeners. The window's link must go
  // too, since its callback captures this loop.
  ending.emit();
  if (window_) window_->size_changed.disconnect(size_link_);
}

TimerQueue::Handle FrameLoop::schedule_after(double seconds, std::function<void()> callback) {
  // Negative and non-finite delays become 0, so they are due at once; 1.5 seconds becomes
  // 1,500,000 microseconds.
  int64_t in = std::isfinite(seconds) ? int64_t(std::llround(std::max(0.0, seconds) * 1e6)) : 0;
  return tree_.timers().schedule(clock_.now_usec() + in, std::move(callback));
}

void FrameLoop::handle_event(const SDL_Event& event) {
  events_since_frame_ = true;
  switch (event.type) {
    case SDL_QUIT:
      quit_ = true;
      return;
    case SDL_APP_WILLENTERBACKGROUND:
      notified.emit(AppNotice::PAUSED);
      return;
    case SDL_APP_DIDENTERFOREGROUND:
      notified.emit(AppNotice::RESUMED);
      return;
    case SDL_WINDOWEVENT:
      // Minimising is only a size of 0 here: on a desktop the system's own
      // pause is the one that suspends.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) notified.emit(AppNotice::FOCUS_LOST);
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) notified.emit(AppNotice::FOCUS_GAINED);
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) input_.pointer_left();
      if (window_) window_->handle_window_event(event);
      return;
    default:
      break;
  }
  if (std::optional<InputEvent> ours = input_.translate(event)) input_.dispatch(*ours);
}

namespace {
constexpr int64_t FRAME_USEC = 16'667;
constexpr int64_t LONGEST_SLEEP_USEC = 250'000;
}  // namespace

void FrameLoop::run_frame() {
  int64_t now = clock_.now_usec();
  // The first frame has no predecessor and gets 0; a stall of 2 seconds counts as 0.25.
  double delta = last_frame_usec_ < 0 ? 0.0 : std::min(0.25, double(now - last_frame_usec_) / 1e6);
  // What starts on the input that woke the loop starts from its beginning.
  if (slept_) delta = std::min(delta, FRAME_USEC / 1e6);
  slept_ = false;
  last_frame_usec_ = now;

  std::vector<AppNotice> posted;
  // Swapped out before delivery, so a notice posted by a listener waits for the next frame and
  // cannot disturb this loop.
  posted.swap(posted_);
  for (AppNotice notice : posted) notified.emit(notice);
  if (SDL_WasInit(SDL_INIT_EVENTS)) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle_event(event);
  }

  const bool timers_fired = tree_.timers().poll(now) > 0;
  // Read before the step, so the step that finishes the last tween is still drawn.
  const bool tweening = tweens_.running();
  tree_.process_nodes(delta);
  tweens_.step(delta);
  tree_.flush_deferred();

  const bool wants = tree_.frames_wanted() || tweening;
  const bool draw =
      tree_.redraw_requested() || events_since_frame_ || timers_fired || wants || wanted_frames_;
  wanted_frames_ = wants;
  events_since_frame_ = false;
  drew_last_ = draw && window_;
  if (!drew_last_) return;
  // Done before rendering, so that a redraw requested while drawing is left for the next frame.
  tree_.redraw_done();
  ++frames_drawn_;
  window_->render(tree_);
  window_->present();
}

bool FrameLoop::busy() const {
  return wanted_frames_ || tweens_.running() || tree_.redraw_requested() || !posted_.empty();
}

int64_t FrameLoop::idle_wait_usec(int64_t now_usec) const {
  const int64_t due = tree_.timers().next_due_usec();
  // A negative time means no timer is waiting. An overdue timer clamps to 0, and wait_for_event
  // then returns without sleeping.
  if (due < 0) return LONGEST_SLEEP_USEC;
  return std::clamp<int64_t>(due - now_usec, 0, LONGEST_SLEEP_USEC);
}

void FrameLoop::wait_for_event(int64_t usec) {
  if (usec <= 0) return;
  slept_ = true;
  if (!SDL_WasInit(SDL_INIT_EVENTS)) {
    SDL_Delay(uint32_t((usec + 999) / 1000));
    return;
  }
  SDL_Event event;
  // Rounded up, so a timer is never woken for a millisecond early.
  if (SDL_WaitEventTimeout(&event, int((usec + 999) / 1000))) handle_event(event);
}

void FrameLoop::run(uint64_t max_frames) {
  for (uint64_t frames = 0; !quit_ && (max_frames == 0 || frames < max_frames); ++frames) {
    // Pacing goes by the steady clock, whatever clock supplies the frame's delta.
    int64_t start = SteadyClock::instance().now_usec();
    run_frame();
    if (max_frames != 0 && frames + 1 == max_frames) break;  // nothing follows the last
    if (max_frames == 0 && !busy()) {
      wait_for_event(idle_wait_usec(clock_.now_usec()));
      continue;
    }
    // About 60 frames a second; a vsynced present has waited most of it already.
    int64_t spent = SteadyClock::instance().now_usec() - start;
    // Whole milliseconds, rounded down: 4,667 spent leaves 12,000, a delay of 12.
    if (spent < FRAME_USEC) SDL_Delay(uint32_t((FRAME_USEC - spent) / 1000));
  }
}

}  // namespace wf::ui
