// Our input events, made from SDL's or fed back by the interface itself. Pointer
// positions are in canvas coordinates, with the window position beside them.
#pragma once

#include <SDL.h>

#include <string>

#include "toolkit/geometry.h"

namespace wf::ui {

struct InputEvent {
  enum class Kind { POINTER_PRESS, POINTER_RELEASE, POINTER_MOTION, KEY, POINTER_WHEEL };

  // Device 0 is the mouse (and every event the interface feeds back); SDL's
  // touch-to-mouse emulation arrives as its own device.
  static constexpr int MOUSE_DEVICE = 0;
  static constexpr int TOUCH_EMULATION_DEVICE = 1;

  Kind kind = Kind::POINTER_MOTION;
  int device = MOUSE_DEVICE;
  int button = SDL_BUTTON_LEFT;  // pointer press and release
  int clicks = 1;                // presses in quick succession on one spot: 2 is a double click
  Vec2 position;                 // canvas coordinates
  Vec2 window_position;
  // Wheel steps: y above 0 away from the user (up), x above 0 to the right.
  Vec2 wheel;
  // A release that must not click: set only by the interface's own cancel.
  bool cancelled = false;
  bool synthetic = false;  // fed back by the interface

  SDL_Keycode key = SDLK_UNKNOWN;  // key events
  bool pressed = false;            // key down (pointer presses are their kind)
  bool echo = false;               // key repeat
  std::string action;              // the action the key is bound to, or empty

  bool handled = false;

  bool is_pointer() const { return kind != Kind::KEY; }
  bool is_left_press() const { return kind == Kind::POINTER_PRESS && button == SDL_BUTTON_LEFT; }
  bool is_left_release() const { return kind == Kind::POINTER_RELEASE && button == SDL_BUTTON_LEFT; }
  bool is_action(const std::string& name, bool down = true) const {
    return kind == Kind::KEY && action == name && pressed == down && !echo;
  }
};

}  // namespace wf::ui
