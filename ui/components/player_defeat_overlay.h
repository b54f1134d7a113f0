// The player's death over the whole page: every presentation slows down for a
// moment, then the page burns away and stays burned until `clear` (the run's
// result opens over it). At no burn it leaves the page under it visible.
#pragma once

#include <string>

#include "components/presentation_tweens.h"
#include "platform/signal.h"
#include "toolkit/control.h"

namespace wf {

class PlayerDefeatOverlay : public ui::Control {
 public:
  static constexpr double SLOWDOWN = 0.4;
  static constexpr float BURNED = 1.2f;

  explicit PlayerDefeatOverlay(std::string name = "PlayerDefeat");

  void exhibit(ui::PresentationClock* clock);
  void clear();

  float burn_progress() const { return burn_progress_; }
  float image_aspect() const { return image_aspect_; }
  bool playing() const { return is_running(sequence_); }

  Signal<> finished;

  void process(double delta) override { tweens_.step(delta); }
  bool wants_frames() const override { return tweens_.running(); }
  void draw(ui::Painter& painter) override;

 protected:
  void on_enter() override;
  void on_exit() override;

 private:
  void fit();
  void restore_speed();

  float burn_progress_ = 0;
  float image_aspect_ = 1;
  ui::WeakRef<ui::Tween> sequence_;
  ui::PresentationClock* clock_ = nullptr;  // whose slowdown it set
  Signal<>::Connection fit_link_ = 0;
  ui::Control* fitted_to_ = nullptr;
  PresentationTweens tweens_;
};

}  // namespace wf
