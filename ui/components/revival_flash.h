// A warm flash with two widening rings over the player's portrait when the
// player revives; hidden except while it plays.
#pragma once

#include <string>

#include "components/presentation_tweens.h"
#include "toolkit/control.h"

namespace wf {

class RevivalFlash : public ui::Control {
 public:
  static constexpr double SECONDS = 0.72;

  explicit RevivalFlash(std::string name = "Revival");

  void exhibit(ui::PresentationClock& clock);
  void clear();
  float progress() const { return progress_; }

  void process(double delta) override { tweens_.step(delta); }
  bool wants_frames() const override { return tweens_.running(); }
  void draw(ui::Painter& painter) override;

 private:
  float progress_ = 1;
  ui::WeakRef<ui::Tween> sequence_;
  PresentationTweens tweens_;
};

}  // namespace wf
