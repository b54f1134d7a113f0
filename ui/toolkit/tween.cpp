/*
 * Eases values from 0 to 1 and runs tweens as queues of steps. Steps are appended by chained calls
 * and played in order by `Tween::step`, where a step lasting zero seconds completes as soon as it
 * is reached. The runner owns the tweens, steps them once a frame and then drops those no longer
 * valid.
 */
#include "toolkit/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "toolkit/node.h"

namespace wf::ui {

namespace {
constexpr double BACK = 1.70158;  // the overshoot of about a tenth

// Dips to about -0.1 near t = 0.42 before rising to 1.
double back_in(double t) {
  return t * t * ((BACK + 1) * t - BACK);
}

double elastic_out(double t) {
  // The formula gives about 1.0005 at t = 1, so the ends are returned as they are.
  if (t <= 0 || t >= 1) return t;
  return std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * (2 * std::numbers::pi / 3)) + 1;
}

// The in-out form of a curve: its in-half, then its mirror.
template <class In>
double in_out(In in, double t) {
  return t < 0.5 ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}
}  // namespace

double ease(Ease curve, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto quad = [](double x) { return x * x; };
  auto quart = [](double x) { return x * x * x * x; };
  auto elastic_in = [](double x) { return 1 - elastic_out(1 - x); };
  switch (curve) {
    case Ease::LINEAR:
      return t;
    case Ease::SINE_IN_OUT:
      return (1 - std::cos(std::numbers::pi * t)) / 2;
    case Ease::QUAD_IN:
      return quad(t);
    case Ease::QUAD_OUT:
      return 1 - quad(1 - t);
    case Ease::QUAD_IN_OUT:
      return in_out(quad, t);
    case Ease::QUART_IN:
      return quart(t);
    case Ease::QUART_OUT:
      return 1 - quart(1 - t);
    case Ease::QUART_IN_OUT:
      return in_out(quart, t);
    case Ease::BACK_IN:
      return back_in(t);
    case Ease::BACK_OUT:
      return 1 - back_in(1 - t);
    case Ease::BACK_IN_OUT:
      return in_out(back_in, t);
    case Ease::ELASTIC_IN:
      return elastic_in(t);
    case Ease::ELASTIC_OUT:
      return elastic_out(t);
    case Ease::ELASTIC_IN_OUT:
      return in_out(elastic_in, t);
  }
  return t;
}

Tween& Tween::property(std::function<double()> get, std::function<void(double)> set, double to,
                       double seconds, Ease curve) {
  Step s;
  s.seconds = std::max(0.0, seconds);
  s.get = std::move(get);
  s.set = std::move(set);
  s.to = to;
  s.curve = curve;
  steps_.push_back(std::move(s));
  return *this;
}

Tween& Tween::property(float* target, double to, double seconds, Ease curve) {
  return property([target] { return double(*target); }, [target](double v) { *target = float(v); }, to,
                  seconds, curve);
}

Tween& Tween::wait(double seconds) {
  Step s;
  s.seconds = std::max(0.0, seconds);
  steps_.push_back(std::move(s));
  return *this;
}

Tween& Tween::callback(std::function<void()> call) {
  Step s;
  s.call = std::move(call);
  steps_.push_back(std::move(s));
  return *this;
}

Tween& Tween::bind(Node* node) {
  // Kept apart from `node_`, whose empty handle alone could not tell a node that has gone from one
  // never bound.
  bound_ = node != nullptr;
  node_ = node ? node->ref() : WeakRef<Node>{};
  return *this;
}

bool Tween::step(double delta) {
  if (bound_ && !node_) killed_ = true;
  if (!is_valid()) return false;
  if (paused_ || (bound_ && !node_->can_process())) return true;
  double left = std::max(0.0, delta * speed_scale_);
  elapsed_ += left;
  while (current_ < steps_.size()) {
    Step& s = steps_[current_];
    if (!s.started) {
      s.started = true;
      // Read only now, so a step picks up where the one before it left the value.
      if (s.get) s.from = s.get();
    }
    // Time a step does not need passes on: 0.5 s over waits of 0.2 and 1 leaves 0.3 for the
    // second.
    double take = std::min(left, s.seconds - in_step_);
    in_step_ += take;
    left -= take;
    // The end sets `to` exactly, and a step of zero seconds never divides by zero.
    if (s.set)
      s.set(in_step_ >= s.seconds ? s.to : s.from + (s.to - s.from) * ease(s.curve, in_step_ / s.seconds));
    if (in_step_ < s.seconds) return true;
    // Copied, and the position moved on first, since the callback may append steps and so move the
    // one `s` refers to.
    std::function<void()> call = s.call;
    ++current_;
    in_step_ = 0;
    if (call) call();
    // A callback may kill or pause the tween it belongs to.
    if (!is_valid()) return false;
    if (paused_) return true;
  }
  finished_ = true;
  finished.emit();
  return false;
}

Tween& TweenRunner::create() {
  tweens_.push_back(std::make_unique<Tween>());
  return *tweens_.back();
}

bool TweenRunner::running() const {
  return std::any_of(tweens_.begin(), tweens_.end(), [](const auto& t) { return t->is_running(); });
}

void TweenRunner::step(double delta) {
  size_t count = tweens_.size();
  // By index up to the old count: a callback may create tweens and grow the vector.
  for (size_t i = 0; i < count; ++i) tweens_[i]->step(delta);
  std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return !t->is_valid(); });
}

}  // namespace wf::ui
