// Where input goes: SDL events become our events, keys are named through the
// action map, and each event visits the nodes' `input`, the control under the
// pointer (or the focus owner for keys) and the nodes' `unhandled_input`, until
// one marks it handled. Events the interface feeds back re-enter the same
// dispatch, at once, from inside whatever handler feeds them.
#pragma once

#include <SDL.h>

#include <map>
#include <optional>
#include <string>

#include "toolkit/control.h"
#include "toolkit/input_event.h"
#include "toolkit/landscape_layout.h"

namespace wf::ui {

class SceneTree;

class ActionMap {
 public:
  ActionMap();  // Escape is "cancel", Return and keypad Enter are "accept"
  void bind(SDL_Keycode key, std::string action) { actions_[key] = std::move(action); }
  void unbind(SDL_Keycode key) { actions_.erase(key); }
  std::string action_for(SDL_Keycode key) const;

 private:
  std::map<SDL_Keycode, std::string> actions_;
};

class InputDispatcher {
 public:
  explicit InputDispatcher(SceneTree& tree) : tree_(tree) {}

  ActionMap& actions() { return actions_; }
  // Window-to-canvas mapping; with an empty canvas pointer events are dropped.
  void set_placement(const CanvasPlacement& placement) { placement_ = placement; }
  const CanvasPlacement& placement() const { return placement_; }

  // Our event for an SDL event, or nothing for events that are not input (or
  // pointer events while the canvas has no size).
  std::optional<InputEvent> translate(const SDL_Event& event) const;
  // Delivers an event; returns whether something handled it.
  bool dispatch(InputEvent& event);
  // A synthetic event from the interface: placed from its window position and
  // dispatched at once, re-entering a dispatch in progress.
  bool feed(InputEvent event);
  // The pointer left the window: nothing stays hovered.
  void pointer_left();

  Control* hovered() const;
  Control* focus_owner() const;
  void grab_focus(Control* control);
  void release_focus();
  // The topmost control that takes the pointer at a canvas position.
  Control* control_at(Vec2 canvas_position) const;

 private:
  void update_hover(Control* now);
  bool deliver_gui(InputEvent& event);

  SceneTree& tree_;
  ActionMap actions_;
  CanvasPlacement placement_{{0, 0, LandscapeLayout::DESIGN_SIZE.x, LandscapeLayout::DESIGN_SIZE.y}};
  WeakRef<Control, Node> hovered_;
  WeakRef<Control, Node> focus_;
  WeakRef<Control, Node> pointer_capture_;  // the control a press went to, until release
  int buttons_down_ = 0;
};

}  // namespace wf::ui
