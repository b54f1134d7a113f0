// One of an actor's pools (HP, MP, experience): a caption, a filled bar and
// its value, which turns into a percentage when the numbers grow too long to
// read; and, for damage still waiting to be settled, a hatched span over the
// part of the balance it will take, with a " 待结算 " note.
#pragma once

#include <string>

#include "toolkit/box_container.h"

namespace wf::ui {
class Label;
class ProgressBar;
}  // namespace wf::ui

namespace wf {

// The hatched span of pending damage, over a bar's track.
class PendingDamageOverlay : public ui::Control {
 public:
  static constexpr ui::Color FILL = ui::Color::rgb(0xfab845, 179);  // 70 %
  static constexpr ui::Color HATCH = ui::Color::rgb(0x3b2115);
  static constexpr float HATCH_STEP = 9;

  PendingDamageOverlay();

  void set_values(double current, double capacity, double debt);
  double balance() const { return balance_; }
  double maximum() const { return maximum_; }
  double pending() const { return pending_; }
  // Left and right edge of the span in own pixels; equal when nothing shows.
  struct Span {
    float left = 0, right = 0;
  };
  Span span() const;

  void draw(ui::Painter& painter) override;

 private:
  double balance_ = 0;
  double maximum_ = 1;
  double pending_ = 0;
};

class ResourceBar : public ui::VBoxContainer {
 public:
  static constexpr ui::Color TRACK = ui::Color::rgb(0x191810);
  static constexpr float TRACK_HEIGHT = 26;
  static constexpr float PENDING_INSET = 3;  // the overlay leaves this free above and below

  explicit ResourceBar(std::string name = "ResourceBar");

  // Scene data: the caption, the bar's fill, and (above 0) the digits a shown
  // number may have before the value turns into a percentage.
  void set_caption(std::string caption);
  void set_ink(ui::Color ink);
  void set_percentage_digit_limit(int digits) { digit_limit_ = digits; }
  ui::Color ink() const { return ink_; }

  void set_values(double amount, double maximum, bool unlimited = false);
  // After set_values: `amount` of pending damage against the balance.
  void set_pending(double amount, double balance, double maximum);

  bool percent_mode() const { return percent_mode_; }
  ui::Label& caption_label() const { return *caption_label_; }
  ui::ProgressBar& bar() const { return *bar_; }
  ui::Label& value() const { return *value_; }
  // Null until set_pending.
  PendingDamageOverlay* overlay() const { return overlay_; }

 private:
  ui::Label* caption_label_;
  ui::Control* track_;
  ui::ProgressBar* bar_;
  ui::Label* value_;
  PendingDamageOverlay* overlay_ = nullptr;
  std::string value_text_;  // what set_values wrote
  bool percent_mode_ = false;
  ui::Color ink_ = ui::Color::rgb(0x803f43);
  int digit_limit_ = 0;
};

}  // namespace wf
