// A message with a title and one confirm button, centred over everything and
// gone when confirmed. It blocks only the pointer over itself: nothing else
// waits for it, neither the modal stack nor the modal flow.
#pragma once

#include <string>

#include "shell/plain_controls.h"
#include "toolkit/image_button.h"

namespace wf {

class AlertBox : public ui::Control {
 public:
  static constexpr ui::Vec2 SIZE{560, 240};

  AlertBox(std::string title, std::string message);

  const std::string& title() const { return title_->text(); }
  const std::string& message() const { return message_->text(); }
  ui::ImageButton& confirm_button() { return *confirm_; }
  void draw(ui::Painter& painter) override;

 private:
  PlainLabel* title_;
  PlainLabel* message_;
  ui::ImageButton* confirm_;
};

}  // namespace wf
