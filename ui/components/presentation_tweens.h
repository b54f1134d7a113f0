// The animations of one presentation element. Made on the shared presentation
// clock when there is one, they follow the replay's rate and the defeat's
// slowdown and stand still while the clock is paused; the element steps them
// with the frame's own time from its `process`.
#pragma once

#include "toolkit/control.h"
#include "toolkit/presentation_clock.h"
#include "toolkit/tween.h"

namespace wf {

class PresentationTweens {
 public:
  ui::Tween& start(ui::PresentationClock* clock) {
    ui::Tween& tween = runner_.create();
    if (clock) clock->track(tween);
    return tween;
  }
  void step(double delta) { runner_.step(delta); }
  bool running() const { return runner_.running(); }

 private:
  ui::TweenRunner runner_;
};

inline bool is_running(const ui::WeakRef<ui::Tween>& handle) {
  const ui::Tween* tween = handle.get();
  return tween && tween->is_valid();
}

// Kills the tween the handle names, if it still runs, and forgets it.
inline void stop(ui::WeakRef<ui::Tween>& handle) {
  if (ui::Tween* tween = handle.get()) tween->kill();
  handle = {};
}

// Shows the control at `scale` about the centre of the rectangle it has at
// scale 1 with its top-left corner at `origin`.
inline void set_pivot_scale(ui::Control& control, ui::Vec2 origin, float scale) {
  control.set_scale(scale);
  control.set_position(origin + control.size() * ((1 - scale) / 2));
}

}  // namespace wf
