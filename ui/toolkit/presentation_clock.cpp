/*
 * Keeps a list of tweens in step with one rate, slowdown and stop state. Each setter stores its
 * value and pushes the combined state to every live tween, while a finished tween takes itself off
 * the list.
 */
#include "toolkit/presentation_clock.h"

#include <algorithm>

namespace wf::ui {

PresentationClock::~PresentationClock() {
  // The finished handlers capture this clock, so tweens that outlive it must be disconnected.
  for (Tracked& t : tracked_)
    if (Tween* tween = t.tween.get()) tween->finished.disconnect(t.on_finished);
}

void PresentationClock::configure(double rate, bool stopped) {
  rate_ = rate;
  paused_ = stopped;
  reapply();
}

void PresentationClock::set_slowdown(double value) {
  slowdown_ = value;
  reapply();
}

void PresentationClock::set_suspended(bool value) {
  suspended_ = value;
  reapply();
}

void PresentationClock::apply(Tween& tween) const {
  tween.set_speed_scale(rate_ * slowdown_);
  if (stopped()) {
    tween.pause();
  } else {
    tween.play();
  }
}

void PresentationClock::reapply() {
  // Dead entries go first, because the loop below dereferences every handle.
  std::erase_if(tracked_, [](const Tracked& t) { return !t.tween || !t.tween->is_valid(); });
  for (Tracked& t : tracked_) apply(*t.tween.get());
}

Tween& PresentationClock::track(Tween& tween) {
  WeakRef<Tween> handle = tween.ref();
  Signal<>::Connection link = tween.finished.connect([this, handle] {
    auto it =
        std::find_if(tracked_.begin(), tracked_.end(), [&](const Tracked& t) { return t.tween == handle; });
    if (it != tracked_.end()) tracked_.erase(it);
  });
  tracked_.push_back({handle, link});
  apply(tween);
  return tween;
}

double PresentationClock::delta(double seconds) const {
  // At rate 2 and slowdown 0.5, a frame of 0.016 seconds counts as 0.016.
  return stopped() ? 0.0 : seconds * rate_ * slowdown_;
}

}  // namespace wf::ui
