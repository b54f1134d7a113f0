/*
 * Turns pointer and key events into presses and keeps the toggle state, alone or within a group.
 * gui_input tracks the hold between press and release and calls activate, which changes the state
 * through set_pressed before emitting pressed. The group holds plain pointers, so a button enters
 * itself on joining and takes itself out on leaving or on destruction.
 */
#include "toolkit/base_button.h"

#include <algorithm>

#include "toolkit/input_event.h"

namespace wf::ui {

BaseButton* ButtonGroup::pressed_button() const {
  for (BaseButton* button : buttons_)
    if (button->is_pressed()) return button;
  return nullptr;
}

BaseButton::BaseButton(std::string name) : Control(std::move(name)) {}

BaseButton::~BaseButton() {
  if (group_) std::erase(group_->buttons_, this);
}

void BaseButton::set_toggle_mode(bool on) {
  toggle_mode_ = on;
  if (!on) set_pressed(false);
}

void BaseButton::set_pressed(bool on) {
  // Only turning on needs toggle mode; turning off is let through, which set_toggle_mode relies
  // on, as it clears the flag first.
  if (on == pressed_ || (on && !toggle_mode_)) return;
  pressed_ = on;
  queue_redraw();
  // Runs over a copy of the list, since a toggled handler may join or leave the group and so
  // invalidate iterators into it.
  if (on && group_)
    for (BaseButton* other : std::vector<BaseButton*>(group_->buttons_))
      if (other != this && other->pressed_) {
        other->pressed_ = false;
        other->queue_redraw();
        other->toggled.emit(false);
      }
  toggled.emit(on);
  if (group_) group_->changed.emit(group_->pressed_button());
}

void BaseButton::set_button_group(std::shared_ptr<ButtonGroup> group) {
  if (group == group_) return;
  if (group_) std::erase(group_->buttons_, this);
  group_ = std::move(group);
  if (!group_) return;
  group_->buttons_.push_back(this);
  toggle_mode_ = true;
  // Joining a group with a button on already leaves this one off.
  if (pressed_ && group_->buttons_.size() > 1) {
    for (BaseButton* other : group_->buttons_)
      if (other != this && other->pressed_) {
        pressed_ = false;
        queue_redraw();
        toggled.emit(false);
        break;
      }
  }
}

BaseButton::DrawMode BaseButton::draw_mode() const {
  if (is_disabled_in_tree()) return DrawMode::DISABLED;
  // A held button looks pressed only while the pointer is over it, a toggled one wherever the
  // pointer is.
  if ((held_ && is_hovered()) || pressed_) return DrawMode::PRESSED;
  if (is_hovered()) return DrawMode::HOVER;
  return DrawMode::NORMAL;
}

void BaseButton::activate() {
  if (toggle_mode_) {
    if (!pressed_)
      set_pressed(true);
    else if (!group_ || group_->allows_unpress())
      set_pressed(false);
  }
  pressed.emit();
}

void BaseButton::gui_input(InputEvent& event) {
  const bool disabled = is_disabled_in_tree();
  if (event.is_left_press()) {
    event.handled = true;
    if (disabled) return;
    held_ = true;
    queue_redraw();
    button_down.emit();
  } else if (event.is_left_release()) {
    event.handled = true;
    // A release with no press held here is consumed but emits nothing.
    if (!held_) return;
    held_ = false;
    queue_redraw();
    button_up.emit();
    const bool inside = has_point(global_transform().inverse(event.position));
    if (inside && !event.cancelled && !disabled) activate();
  } else if (event.is_action("accept") && !disabled) {
    event.handled = true;
    activate();
  }
}

void BaseButton::on_disabled_changed() {
  held_ = false;
}

void BaseButton::on_exit() {
  held_ = false;
  Control::on_exit();
}

}  // namespace wf::ui
