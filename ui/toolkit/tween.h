// Animations as sequences of steps: property changes over a duration with an
// easing, waits and callbacks. A tween runs at its speed scale, can be paused and
// killed, and tells when it has finished; others hold weak handles to it, since
// the runner that steps it also deletes it once it is over.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/signal.h"
#include "toolkit/weak_ref.h"

namespace wf::ui {

class Node;

// The usual curves from 0 at t = 0 to 1 at t = 1. BACK overshoots (and pulls
// back before it starts), ELASTIC springs about its end.
enum class Ease {
  LINEAR,
  SINE_IN_OUT,
  QUAD_IN,
  QUAD_OUT,
  QUAD_IN_OUT,
  QUART_IN,
  QUART_OUT,
  QUART_IN_OUT,
  BACK_IN,
  BACK_OUT,
  BACK_IN_OUT,
  ELASTIC_IN,
  ELASTIC_OUT,
  ELASTIC_IN_OUT,
};
double ease(Ease curve, double t);

class Tween {
 public:
  Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  // From the value `get` reads when the step starts to `to`.
  Tween& property(std::function<double()> get, std::function<void(double)> set, double to, double seconds,
                  Ease curve = Ease::SINE_IN_OUT);
  Tween& property(float* target, double to, double seconds, Ease curve = Ease::SINE_IN_OUT);
  Tween& wait(double seconds);
  Tween& callback(std::function<void()> call);
  // The tween dies with the node, and stands still while the node may not process.
  Tween& bind(Node* node);

  void set_speed_scale(double scale) { speed_scale_ = scale; }
  double speed_scale() const { return speed_scale_; }
  void pause() { paused_ = true; }
  void play() { paused_ = false; }
  bool is_paused() const { return paused_; }
  void kill() { killed_ = true; }
  // Neither killed nor finished: something to control.
  bool is_valid() const { return !killed_ && !finished_; }
  bool is_running() const { return is_valid() && !paused_; }
  double elapsed() const { return elapsed_; }  // animation time it has run

  // Advances by `delta` seconds of the frame; false once it is over.
  bool step(double delta);

  WeakRef<Tween> ref() { return WeakRef<Tween>(lifeline_.cell()); }

  Signal<> finished;

 private:
  struct Step {
    double seconds = 0;
    std::function<double()> get;
    std::function<void(double)> set;
    double to = 0;
    Ease curve = Ease::LINEAR;
    std::function<void()> call;
    double from = 0;
    bool started = false;
  };
  std::vector<Step> steps_;
  size_t current_ = 0;
  double in_step_ = 0;
  double elapsed_ = 0;
  double speed_scale_ = 1;
  bool paused_ = false;
  bool killed_ = false;
  bool finished_ = false;
  bool bound_ = false;
  WeakRef<Node> node_;
  Lifeline<Tween> lifeline_{this};
};

// Owns and steps the tweens of the frame; deletes each once it is over.
class TweenRunner {
 public:
  Tween& create();
  // Tweens made during the step start in the next one.
  void step(double delta);
  size_t size() const { return tweens_.size(); }
  // Some tween moves: neither over nor paused.
  bool running() const;

 private:
  std::vector<std::unique_ptr<Tween>> tweens_;
};

}  // namespace wf::ui
