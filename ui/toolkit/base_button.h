// What every button shares: it presses on a left release over it after a left
// press on it (never on a release the interface cancelled), or on the "accept"
// key while it has the focus; it looks normal, hovered, pressed or disabled. In
// toggle mode a press turns it on or off; buttons of one ButtonGroup are
// exclusive, pressing one turns the others off. A disabled button (or one under
// a disabled control) still takes the pointer but does nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/signal.h"
#include "toolkit/control.h"

namespace wf::ui {

class BaseButton;

class ButtonGroup {
 public:
  // The one button of the group that is on, if any.
  BaseButton* pressed_button() const;
  const std::vector<BaseButton*>& buttons() const { return buttons_; }
  // Whether pressing the button that is on turns it off (leaving none on).
  void set_allow_unpress(bool on) { allow_unpress_ = on; }
  bool allows_unpress() const { return allow_unpress_; }

  Signal<BaseButton*> changed;  // the button that is on now, or null

 private:
  friend class BaseButton;
  std::vector<BaseButton*> buttons_;
  bool allow_unpress_ = false;
};

class BaseButton : public Control {
 public:
  enum class DrawMode { NORMAL, HOVER, PRESSED, DISABLED };

  explicit BaseButton(std::string name = "BaseButton");
  ~BaseButton() override;

  void set_toggle_mode(bool on);
  bool toggle_mode() const { return toggle_mode_; }
  // The toggle state; setting it tells `toggled` (not `pressed`) when it changes.
  void set_pressed(bool on);
  bool is_pressed() const { return pressed_; }
  void set_button_group(std::shared_ptr<ButtonGroup> group);
  const std::shared_ptr<ButtonGroup>& button_group() const { return group_; }

  bool is_held() const { return held_; }
  DrawMode draw_mode() const;

  void gui_input(InputEvent& event) override;

  Signal<> pressed;
  Signal<bool> toggled;
  Signal<> button_down;
  Signal<> button_up;

 protected:
  void on_disabled_changed() override;
  void on_exit() override;

 private:
  void activate();

  bool toggle_mode_ = false;
  bool pressed_ = false;
  bool held_ = false;
  std::shared_ptr<ButtonGroup> group_;
};

}  // namespace wf::ui
