// The overlay that shows a check the engine has already decided, on a small
// wheel of two segments: a luck or chance check (the choice, its success
// probability, then the outcome stamped with a seal and a sound), or the
// first-move draw of a rival duel (which side acts first). Checks queue; the
// overlay stays up between them and reports `finished` after the last one
// has closed, 0.77 s after its landing (0.85 s for a first-move draw).
#pragma once

#include <SDL.h>

#include <deque>
#include <string>
#include <vector>

#include "components/presentation_tweens.h"
#include "platform/signal.h"
#include "platform/value.h"
#include "toolkit/control.h"
#include "toolkit/weak_ref.h"

namespace wf::ui {
class ImageIcons;
class Label;
class Panel;
}  // namespace wf::ui

namespace wf {

class CheckOutcomeSeal;
class WheelView;

class EventCheckOverlay : public ui::Control {
 public:
  static constexpr double DRAW_PAUSE = 0.85;
  static constexpr double CLOSING_PAUSE = 0.12;
  static constexpr ui::Vec2 FRAME_SIZE{460, 510};
  // A first-move draw has no result line under its wheel.
  static constexpr float DRAW_FRAME_HEIGHT = 420;

  EventCheckOverlay();

  ui::PresentationClock* clock = nullptr;
  ui::ImageIcons* icons = nullptr;  // the navigator's pictures; none shows without
  // The player's own wheel: a first-move draw stands over it, so the rival's
  // name and wheel, which it asks about, stay in view. None: in the middle.
  ui::WeakRef<ui::Control, ui::Node> first_move_over;

  void play(const Value& event);
  void clear();

  ui::Panel& frame() const { return *frame_; }
  ui::Label& choice() const { return *choice_; }
  WheelView& wheel() const { return *wheel_; }
  ui::Label& result() const { return *result_; }
  CheckOutcomeSeal& outcome() const { return *outcome_; }
  size_t queued() const { return queued_.size(); }
  bool closing() const { return is_running(closing_); }

  Signal<> finished;
  // {"sounds": cues, optionally "sound_channel"}, for the audio director.
  Signal<const Value&> sounds_requested;

  void process(double delta) override { tweens_.step(delta); }
  bool wants_frames() const override { return tweens_.running(); }

 protected:
  void on_resized() override;

 private:
  void next();
  void play_initiative(const Value& draw);
  void play_check();
  void on_settled();
  void settle_check();
  void close_check();
  void layout_frame();
  SDL_Texture* icon(std::string_view key) const;

  ui::Panel* frame_;
  ui::Label* choice_;
  WheelView* wheel_;
  ui::Label* result_;
  CheckOutcomeSeal* outcome_;
  std::deque<Value> queued_;
  Value current_;
  ui::Vec2 frame_origin_;
  ui::Vec2 result_origin_;
  ui::WeakRef<ui::Tween> closing_;
  std::vector<ui::WeakRef<ui::Tween>> parts_;  // the outcome's animations beside the closing
  PresentationTweens tweens_;
};

}  // namespace wf
