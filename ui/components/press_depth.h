// Gives the button it is placed under a drop shadow and a slight scale: a
// little larger and deeper while hovered, pressed down flat while held, plain
// while disabled. The shadow is drawn where the offset box shows beside the
// button, since a child draws over its parent.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "toolkit/control.h"

namespace wf::ui {
class BaseButton;
}

namespace wf {

class PressDepth : public ui::Control {
 public:
  static constexpr ui::Color SHADOW = ui::Color::rgb(0x13120d);
  static constexpr double SECONDS = 0.08;
  static constexpr float PRESSED_SCALE = 0.985f;
  static constexpr float HOVER_SCALE = 1.025f;
  static constexpr float HOVER_DEPTH = 6;
  static constexpr float REST_DEPTH = 4;

  explicit PressDepth(std::string name = "PressDepth");

  // The shadow's offset now; 0 for a disabled or held button.
  float depth() const;
  // The scale the button is moving to.
  float target_scale() const { return to_; }
  bool animating() const { return elapsed_ < SECONDS; }

  void process(double delta) override;
  bool wants_frames() const override { return button_ && animating(); }
  void draw(ui::Painter& painter) override;

 protected:
  void on_enter() override;
  void on_exit() override;
  void on_disabled_changed() override { changed(); }

 private:
  void changed();
  void follow_button();

  ui::BaseButton* button_ = nullptr;
  std::vector<std::pair<Signal<>*, uint64_t>> links_;
  float from_ = 1, to_ = 1;
  double elapsed_ = SECONDS;
};

}  // namespace wf
