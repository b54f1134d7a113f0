// An actor's shield amount and the hits its barriers still block, as a bar
// scaled against the actor's HP maximum; hidden while there is neither.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/control.h"

namespace wf::ui {
class Label;
class ProgressBar;
}  // namespace wf::ui

namespace wf {

class ShieldBar : public ui::Control {
 public:
  static constexpr ui::Color INK = ui::Color::rgb(0x56707a);
  static constexpr float HEIGHT = 26;

  explicit ShieldBar(std::string name = "ShieldBar");

  // `reference` is what the bar is scaled against (the actor's HP maximum).
  void set_values(double amount, int64_t hits, double reference);

  ui::Control& visual() const { return *visual_; }
  ui::ProgressBar& bar() const { return *bar_; }
  ui::Label& value() const { return *value_; }

  ui::Vec2 content_minimum_size() const override { return {0, HEIGHT}; }

 protected:
  void on_resized() override;

 private:
  ui::Control* visual_;
  ui::ProgressBar* bar_;
  ui::Label* value_;
};

}  // namespace wf
