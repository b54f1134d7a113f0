// A message with a title and one confirm button, centred over the control it is
// added to. It stops nothing else: the rest of the interface goes on and takes
// input beside it, and it stays until confirmed, then emits `confirmed` and is
// freed at the end of the frame. Theme type "MessageBox" (a PanelContainer).
#pragma once

#include <string>

#include "toolkit/container.h"

namespace wf::ui {

class Button;
class Label;

class MessageBox : public PanelContainer {
 public:
  static constexpr float TEXT_WIDTH = 460;

  MessageBox(std::string title, std::string message, std::string confirm_text = "确定",
             std::string name = "MessageBox");

  void set_title(std::string title);
  void set_message(std::string message);
  Label* title_label() const { return title_; }
  Label* message_label() const { return message_; }
  Button* confirm_button() const { return confirm_; }
  // As if the button were pressed.
  void confirm();

  std::string_view theme_type() const override { return "MessageBox"; }
  std::string_view theme_base_type() const override { return "PanelContainer"; }

  Signal<> confirmed;

 protected:
  void on_enter() override;
  void on_exit() override;
  void on_theme_changed() override;

 private:
  void centre();

  Label* title_;
  Label* message_;
  Button* confirm_;
  Control* followed_ = nullptr;
  Signal<>::Connection follow_link_ = 0;
  bool done_ = false;
};

}  // namespace wf::ui
