/*
 * Translates SDL events into canvas events and routes them through the scene. Each event is
 * offered first to the nodes' general input, then to the controls, then to the nodes again as
 * unhandled input, and stops as soon as one handles it. Pointer events go to the topmost control
 * under the pointer or the one that captured the press; keys go to the focused control. Targets
 * are held weakly, since handlers may free nodes.
 */
#include "toolkit/input_dispatcher.h"

#include <algorithm>

#include "toolkit/scene_tree.h"

namespace wf::ui {

ActionMap::ActionMap() {
  bind(SDLK_ESCAPE, "cancel");
  bind(SDLK_RETURN, "accept");
  bind(SDLK_KP_ENTER, "accept");
}

std::string ActionMap::action_for(SDL_Keycode key) const {
  auto it = actions_.find(key);
  return it == actions_.end() ? std::string{} : it->second;
}

std::optional<InputEvent> InputDispatcher::translate(const SDL_Event& sdl) const {
  InputEvent event;
  // Fills in both positions; false means the point has no place on the canvas, and the whole event
  // is dropped.
  auto place = [&](int x, int y, uint32_t which) -> bool {
    event.device = which == SDL_TOUCH_MOUSEID ? InputEvent::TOUCH_EMULATION_DEVICE : InputEvent::MOUSE_DEVICE;
    event.window_position = {float(x), float(y)};
    std::optional<Vec2> canvas = placement_.to_canvas(event.window_position);
    if (!canvas) return false;
    event.position = *canvas;
    return true;
  };
  switch (sdl.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      event.kind = sdl.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::POINTER_PRESS
                                                   : InputEvent::Kind::POINTER_RELEASE;
      event.button = sdl.button.button;
      event.clicks = std::max<int>(1, sdl.button.clicks);
      if (!place(sdl.button.x, sdl.button.y, sdl.button.which)) return std::nullopt;
      return event;
    case SDL_MOUSEMOTION:
      event.kind = InputEvent::Kind::POINTER_MOTION;
      event.button = 0;
      if (!place(sdl.motion.x, sdl.motion.y, sdl.motion.which)) return std::nullopt;
      return event;
    case SDL_MOUSEWHEEL: {
      event.kind = InputEvent::Kind::POINTER_WHEEL;
      event.button = 0;
      const float flip = sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
      // A flipped wheel reports reversed values, so they are negated back to the usual direction.
      event.wheel = Vec2{sdl.wheel.preciseX, sdl.wheel.preciseY} * flip;
      // The wheel goes where the pointer is.
      if (!place(sdl.wheel.mouseX, sdl.wheel.mouseY, sdl.wheel.which)) return std::nullopt;
      return event;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      event.kind = InputEvent::Kind::KEY;
      event.key = sdl.key.keysym.sym;
      event.pressed = sdl.type == SDL_KEYDOWN;
      event.echo = sdl.key.repeat != 0;
      event.action = actions_.action_for(event.key);
      return event;
    default:
      return std::nullopt;
  }
}

namespace {

// Nodes that may take input now, last in tree order first.
std::vector<WeakRef<Node>> input_order(Node& root) {
  std::vector<WeakRef<Node>> order;
  auto walk = [&](auto& self, Node* node) -> void {
    // Children go before their parent and later siblings before earlier ones: a root with A and B,
    // and C under B, gives C, B, A, root.
    for (size_t i = node->child_count(); i-- > 0;) self(self, node->child(i));
    order.push_back(node->ref());
  };
  walk(walk, &root);
  return order;
}

bool takes_input(const Node* node) {
  return node && node->is_inside_tree() && !node->is_queued_for_deletion() && node->can_process();
}

bool takes_pointer(const Control* control) {
  return takes_input(control) && control->mouse_filter() != MouseFilter::IGNORE &&
         !control->draws_in_window() && control->is_visible_in_tree();
}

// What a clipping control above cuts away cannot be pointed at either.
bool clipped_away(const Control* control, Vec2 canvas_position) {
  // Starts at the parent, as the caller has already tested the control's own shape. Every clipping
  // ancestor is tested in its own coordinates, so scaled ones work too.
  for (const Node* at = control->parent(); at; at = at->parent()) {
    auto* above = dynamic_cast<const Control*>(at);
    if (!above || !(above->clips_contents() || above->is_draw_cached())) continue;
    const Vec2 local = above->global_transform().inverse(canvas_position);
    if (!Rect{0, 0, above->size().x, above->size().y}.contains(local)) return true;
  }
  return false;
}

}  // namespace

Control* InputDispatcher::control_at(Vec2 canvas_position) const {
  std::vector<Node*> order = nodes_in_draw_order(tree_.root());
  // Walks the draw order backwards, so what is drawn last, on top, is found first. Controls that
  // ignore the pointer are passed over and let those beneath be found.
  for (size_t i = order.size(); i-- > 0;) {
    auto* control = dynamic_cast<Control*>(order[i]);
    if (!control || !takes_pointer(control)) continue;
    if (control->has_point(control->global_transform().inverse(canvas_position)) &&
        !clipped_away(control, canvas_position))
      return control;
  }
  return nullptr;
}

Control* InputDispatcher::hovered() const {
  Control* c = hovered_.get();
  // A control can outlive its removal from the tree; it then no longer counts as hovered.
  return c && c->is_inside_tree() ? c : nullptr;
}

Control* InputDispatcher::focus_owner() const {
  Control* c = focus_.get();
  return c && c->is_inside_tree() ? c : nullptr;
}

void InputDispatcher::grab_focus(Control* control) {
  Control* old = focus_owner();
  if (old == control) return;
  // Replaced before the signals go out, so a handler that asks for the focus owner already sees
  // the new one.
  focus_ = control ? control->ref<Control>() : WeakRef<Control, Node>{};
  if (old) {
    old->focused_ = false;
    old->queue_redraw();
    old->focus_exited.emit();
  }
  if (control) {
    control->focused_ = true;
    control->queue_redraw();
    control->focus_entered.emit();
  }
}

void InputDispatcher::release_focus() {
  grab_focus(nullptr);
}

void InputDispatcher::update_hover(Control* now) {
  Control* old = hovered();
  if (old == now) return;
  hovered_ = now ? now->ref<Control>() : WeakRef<Control, Node>{};
  if (old) {
    old->hovered_ = false;
    old->queue_redraw();
    old->mouse_exited.emit();
  }
  // The exit handler may have freed the new control or moved the hover elsewhere; the weak
  // reference is compared first, so a freed control is not touched.
  if (now && hovered_.get() == now) {
    now->hovered_ = true;
    now->queue_redraw();
    now->mouse_entered.emit();
  }
}

void InputDispatcher::pointer_left() {
  update_hover(nullptr);
}

bool InputDispatcher::deliver_gui(InputEvent& event) {
  Control* target = nullptr;
  if (event.is_pointer()) {
    Control* under = control_at(event.position);
    if (event.kind == InputEvent::Kind::POINTER_MOTION || event.kind == InputEvent::Kind::POINTER_PRESS)
      update_hover(under);
    Control* captured = pointer_capture_.get();
    // While a button is down the capturing control gets motion and release wherever the pointer
    // is; the wheel still goes to what lies under it.
    target =
        captured && takes_input(captured) && event.kind != InputEvent::Kind::POINTER_WHEEL ? captured : under;
    if (event.kind == InputEvent::Kind::POINTER_PRESS) {
      // Only the first button sets the capture. Left down on A, then right down over B, both reach
      // A, and the capture ends when the second of them is released.
      if (buttons_down_++ == 0) pointer_capture_ = under ? under->ref<Control>() : WeakRef<Control, Node>{};
      target = pointer_capture_.get() ? pointer_capture_.get() : under;
    } else if (event.kind == InputEvent::Kind::POINTER_RELEASE) {
      // The target was chosen above, so the last release still reaches the capturing control. The
      // test for zero keeps a release without a press from taking the count below it.
      if (buttons_down_ > 0 && --buttons_down_ == 0) pointer_capture_ = {};
    }
  } else {
    target = focus_owner();
  }
  // Pointer events stop at a STOP control; keys climb the controls above the focus.
  for (Control* at = target; at && !event.handled; at = at->parent_control()) {
    if (!takes_input(at)) break;
    if (event.is_pointer() && at->mouse_filter() == MouseFilter::IGNORE) continue;
    WeakRef<Control, Node> alive = at->ref<Control>();
    at->gui_input(event);
    // If the handler freed the control, asking it for its filter or parent would read freed
    // memory.
    if (event.handled || !alive) break;
    if (event.is_pointer() && at->mouse_filter() == MouseFilter::STOP) {
      event.handled = true;
      break;
    }
  }
  return event.handled;
}

bool InputDispatcher::dispatch(InputEvent& event) {
  for (const WeakRef<Node>& node : input_order(tree_.root())) {
    if (event.handled) return true;
    if (takes_input(node.get())) node->input(event);
  }
  if (event.handled || deliver_gui(event)) return true;
  // Collected afresh, because the handlers so far may have added or removed nodes.
  for (const WeakRef<Node>& node : input_order(tree_.root())) {
    if (event.handled) return true;
    if (takes_input(node.get())) node->unhandled_input(event);
  }
  return event.handled;
}

bool InputDispatcher::feed(InputEvent event) {
  event.synthetic = true;
  // Cleared so that an event already handled once can be fed again; dispatch would otherwise
  // return at its first check.
  event.handled = false;
  if (event.is_pointer()) {
    // The interface feeds positions far outside the window to park the pointer;
    // with an empty canvas they map to nothing and the event goes nowhere.
    std::optional<Vec2> canvas = placement_.to_canvas(event.window_position);
    if (!canvas) return false;
    // The position is derived from the window position, so one set by the caller is overwritten.
    event.position = *canvas;
  }
  return dispatch(event);
}

}  // namespace wf::ui
