// The one time base of the animations that show what happened in a run: they
// play at the replay's rate times a slowdown, and stand still while the replay is
// paused or the application is in the background. The clock holds its tweens
// weakly and never keeps one alive.
#pragma once

#include <vector>

#include "toolkit/tween.h"

namespace wf::ui {

class PresentationClock {
 public:
  PresentationClock() = default;
  ~PresentationClock();
  PresentationClock(const PresentationClock&) = delete;
  PresentationClock& operator=(const PresentationClock&) = delete;

  void configure(double rate, bool stopped);
  void set_slowdown(double value);
  void set_suspended(bool value);
  // Follows the tween from now on and gives it the current state at once.
  Tween& track(Tween& tween);
  // Seconds of presentation in `seconds` of the frame.
  double delta(double seconds) const;

  double rate() const { return rate_; }
  bool paused() const { return paused_; }
  bool suspended() const { return suspended_; }
  double slowdown() const { return slowdown_; }
  bool stopped() const { return paused_ || suspended_; }
  size_t tracked_count() const { return tracked_.size(); }

 private:
  struct Tracked {
    WeakRef<Tween> tween;
    Signal<>::Connection on_finished;
  };
  void reapply();
  void apply(Tween& tween) const;

  double rate_ = 1.0;
  bool paused_ = false;
  bool suspended_ = false;
  double slowdown_ = 1.0;
  std::vector<Tracked> tracked_;
};

}  // namespace wf::ui
