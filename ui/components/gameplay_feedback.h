// The layer over the journey page that plays the presentation events of a
// settled command one after another: short texts float up at the player's or
// the enemy's place, damage shakes the player's portrait or flashes the
// enemy's picture, timed events wait their interval, and every event is
// announced as it is reached, so the page can start wheels, checks and
// defeats in step with the texts and hold the layer while they play.
//
// Timed events (the notices, "sound", "event_check", "wheel", the defeats,
// revivals and phase changes) float nothing and delay the next event by
// their "interval". Text events ("action", "action_failed", "miss", "life",
// "search", "damage", "loss", "recovery", "attribute") each float one label;
// the layer goes on at once and the labels enter one by one, spaced by their
// "interval". The layer takes no pointer input.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "components/presentation_tweens.h"
#include "platform/rng.h"
#include "platform/signal.h"
#include "platform/value.h"
#include "toolkit/control.h"

namespace wf::ui {
class Label;
}

namespace wf {

class GameplayFeedback : public ui::Control {
 public:
  static constexpr double TEXT_INTERVAL = 0.04;
  static constexpr float RISE = 58;
  static constexpr float EDGE = 12;
  static constexpr float JITTER = 20;

  GameplayFeedback();
  ~GameplayFeedback() override;

  ui::PresentationClock* clock = nullptr;

  // Queues the events; the first step runs on the next frame. The targets and
  // anchors ("player", "enemy") replace the earlier ones, also for no events.
  void play(const Array& events, const std::map<std::string, ui::Control*>& targets,
            const std::map<std::string, ui::Control*>& anchors);
  void hold();
  void resume();
  void clear();
  bool is_playing() const;
  bool draining() const { return draining_; }
  bool held() const { return held_; }
  size_t queued() const { return queued_.size(); }
  // Labels entering or in the air.
  std::vector<ui::Label*> labels() const;
  // For tests: a fixed seed instead of the random one taken on entering.
  void seed_presentation(int64_t seed);

  static bool is_text_kind(Id kind);

  Signal<const Value&> event_started;
  Signal<> queue_emptied;
  Signal<> finished;

  void process(double delta) override;
  bool wants_frames() const override { return tweens_.running(); }

 protected:
  void on_enter() override;

 private:
  struct Waiting {
    Value event;
    ui::Rect anchor;
  };

  void schedule_step(double seconds);
  void run_steps();
  void resume_steps();
  void queue_done();
  void finish_test();
  void play_text();
  void float_away(ui::Label* label, ui::Vec2 origin);
  ui::Label* make_label(const Value& event, const ui::Rect& anchor, ui::Vec2* origin);
  void shake(ui::Control& target);
  ui::Control* element(const std::map<std::string, ui::WeakRef<ui::Control, ui::Node>>& of,
                       const Value& event) const;

  std::deque<Value> queued_;
  ui::WeakRef<ui::Tween> sequence_;
  std::deque<Waiting> queued_text_;
  ui::WeakRef<ui::Tween> text_sequence_;
  struct Motion {
    ui::WeakRef<ui::Label, ui::Node> label;
    ui::WeakRef<ui::Tween> tween;  // the rise, which ends the label
    ui::WeakRef<ui::Tween> fade;
  };
  std::vector<Motion> motions_;
  struct Shake {
    ui::WeakRef<ui::Control, ui::Node> target;
    ui::Vec2 origin;
    ui::WeakRef<ui::Tween> tween;
  };
  std::vector<Shake> shakes_;
  std::map<std::string, ui::WeakRef<ui::Control, ui::Node>> targets_;
  std::map<std::string, ui::WeakRef<ui::Control, ui::Node>> anchors_;
  bool held_ = false;
  bool draining_ = false;
  uint64_t generation_ = 0;  // bumped by clear
  Rng presentation_rng_;
  bool fixed_seed_ = false;
  PresentationTweens tweens_;
};

}  // namespace wf
