/*
 * Sorts each press it takes over a bound control into a tap, a long press or neither. begin moves
 * the pointer, looks up the control and starts the hold timer; after that on_hold and finish
 * compete, and held_ and cancelled_ see to it that a hold or a large move rules out the tap. A
 * press with no bound target is passed on at once and its release follows. Whatever is sent back
 * goes through feed, whose counter makes input ignore it. Target and timer callback use weak
 * references, so either object may vanish during a press.
 */
#include "shell/touch_interaction.h"

#include <cmath>

#include "toolkit/frame_loop.h"

namespace wf {
namespace {

using ui::Control;
using ui::InputEvent;
using ui::Node;
using ui::Vec2;

float distance(Vec2 a, Vec2 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// A node whose subtree was switched off (the page under a modal) takes nothing.
bool processes(const Node& node) {
  if (!node.can_process()) return false;
  for (const Node* at = &node; at; at = at->parent())
    if (!at->is_processing()) return false;
  return true;
}

bool disabled_button(const Control* control) {
  return control && control->is_disabled_in_tree();
}

}  // namespace

TouchInteraction::~TouchInteraction() {
  stop_timer();
  // Bound controls may outlive this node: their exit must not reach it.
  for (auto& [node, binding] : targets_)
    if (Node* alive = binding.node.get()) alive->exiting.disconnect(binding.exit_link);
}

TouchInteraction::Binding& TouchInteraction::binding_for(Control& control) {
  auto [it, fresh] = targets_.try_emplace(&control);
  // The exit link is made for a new entry alone, so binding a control again adds no second
  // connection.
  if (fresh) {
    it->second.node = control.ref();
    const Node* key = &control;
    it->second.exit_link = control.exiting.connect([this, key] { drop_binding(key); });
  }
  return it->second;
}

void TouchInteraction::bind_reveal(Control& control, std::function<void()> reveal) {
  Binding& binding = binding_for(control);
  binding.reveal = std::move(reveal);
  binding.tap = nullptr;
  binding.hold = nullptr;
  binding.native_button = true;
}

void TouchInteraction::bind_actions(Control& control, std::function<void()> tap, std::function<void()> hold) {
  // Creates the entry that at() relies on. `tap` is copied here because it is moved from below.
  bind_reveal(control, tap);
  Binding& binding = targets_.at(&control);
  binding.tap = std::move(tap);
  binding.hold = std::move(hold);
  binding.native_button = false;
}

void TouchInteraction::drop_binding(const Node* node) {
  auto it = targets_.find(node);
  if (it == targets_.end()) return;
  if (Node* alive = it->second.node.get()) alive->exiting.disconnect(it->second.exit_link);
  targets_.erase(it);
  // The control left during its own press. active_ and deferred_press_ stay set, so the coming
  // release is still consumed but clicks nothing.
  if (target_.get() == node) {
    stop_timer();
    cancelled_ = true;
    target_ = {};
  }
}

Control* TouchInteraction::bound_from(Node* node, bool custom_only) const {
  // With custom_only, reveal bindings are passed over and the climb continues, so an outer control
  // with its own actions can still be found.
  for (Node* at = node; at; at = at->parent()) {
    auto it = targets_.find(at);
    // A binding stands for its node only: a control freed outside the tree
    // leaves its entry, and a new node may come at the same address.
    if (it == targets_.end() || it->second.node.get() != at || (custom_only && it->second.native_button))
      continue;
    if (auto* control = dynamic_cast<Control*>(at)) return control;
  }
  return nullptr;
}

void TouchInteraction::input(InputEvent& event) {
  // What this layer feeds back goes on to the controls untouched.
  if (feeding_ > 0 || !loop_ || !event.is_pointer()) return;
  if (event.is_left_press()) {
    press(event);
  } else if (event.is_left_release() && active_) {
    release(event);
  } else if (event.kind == InputEvent::Kind::POINTER_MOTION && active_) {
    follow(event);
  }
}

void TouchInteraction::follow(const InputEvent& event) {
  point_ = event.window_position;
  canvas_point_ = event.position;
  // Measured from where the press began, and final: moving back does not revive the press. A move
  // of 12 right and 12 down is about 17 and still counts as a tap; 13 and 13 is about 18.4 and
  // cancels.
  if (distance(point_, lead_in_) > MOVE_TOLERANCE) {
    stop_timer();
    cancelled_ = true;
  }
}

void TouchInteraction::press(InputEvent& event) {
  const bool mouse = event.device != InputEvent::TOUCH_EMULATION_DEVICE;
  // A mouse press is taken only over a control with its own actions; elsewhere it stays unhandled
  // and goes its usual way.
  if (mouse && !bound_from(loop_->input().control_at(event.position), true)) return;
  if (active_) cancel();  // one press at a time
  begin(event, mouse);
  if (!deferred_press_) feed(InputEvent::Kind::POINTER_PRESS, event.window_position);
  event.handled = true;
}

void TouchInteraction::release(InputEvent& event) {
  // The release point counts as a move too, so a jump just before lifting also cancels the tap.
  follow(event);
  // Read before finish, which clears deferred_press_.
  const bool passed = !deferred_press_;
  const bool after_touch = touch_;
  finish(event.position, event.window_position, event.cancelled);
  if (passed) feed(InputEvent::Kind::POINTER_RELEASE, event.window_position, event.cancelled);
  if (after_touch) park_pointer();
  event.handled = true;
}

void TouchInteraction::begin(const InputEvent& at, bool custom_only) {
  active_ = true;
  revealing_ = cancelled_ = held_ = false;
  touch_ = at.device == InputEvent::TOUCH_EMULATION_DEVICE;
  lead_in_ = point_ = at.window_position;
  canvas_point_ = at.position;
  if (on_begin) on_begin();
  // The control under the finger becomes the hovered one.
  feed(InputEvent::Kind::POINTER_MOTION, at.window_position);
  // Has to come after the motion fed above, which updates what is hovered.
  Control* target = bound_from(loop_->input().hovered(), custom_only);
  target_ = target ? target->ref<Control>() : ui::WeakRef<Control, Node>{};
  deferred_press_ = target != nullptr;
  if (deferred_press_) {
    ui::WeakRef<TouchInteraction, Node> self = ref<TouchInteraction>();
    timer_ = loop_->schedule_after(HOLD_SECONDS, [self] {
      if (TouchInteraction* touch = self.get()) touch->on_hold();
    });
  }
}

bool TouchInteraction::target_takes(Vec2 point) const {
  const Control* target = target_.get();
  return target && target->is_inside_tree() && processes(*target) &&
         target->has_point(target->global_transform().inverse(point));
}

void TouchInteraction::on_hold() {
  // The timer has fired, so its handle is forgotten and stop_timer has nothing to cancel.
  timer_ = 0;
  if (cancelled_ || !target_takes(canvas_point_)) return;
  auto it = targets_.find(target_.get());
  if (it == targets_.end()) return;
  // Set before the action and even when a disabled button skips it, so the release after a long
  // press never turns into a tap.
  held_ = revealing_ = true;
  // A copy: the action may rebind or free the control.
  const Binding binding = it->second;
  if (binding.native_button) {
    if (binding.reveal) binding.reveal();
  } else if (binding.hold && !disabled_button(target_.get())) {
    binding.hold();
  }
}

void TouchInteraction::finish(Vec2 point, Vec2 window_point, bool cancelled) {
  stop_timer();
  // A release after 0.2 s over the target is due; after 0.5 s on_hold has normally set held_, and
  // it is not.
  bool due = deferred_press_ && !cancelled && !cancelled_ && !held_ && target_takes(point);
  Binding binding;
  if (auto it = targets_.find(target_.get()); due && it != targets_.end()) {
    binding = it->second;
    if (!binding.native_button && disabled_button(target_.get())) due = false;
  } else {
    due = false;
  }
  // The press is closed before any action runs, so an action that calls cancel() finds nothing in
  // progress.
  active_ = revealing_ = deferred_press_ = false;
  target_ = {};
  if (!due) return;
  if (binding.native_button) {
    // An ordinary click on the control, as the mouse would make it.
    feed(InputEvent::Kind::POINTER_PRESS, window_point);
    feed(InputEvent::Kind::POINTER_RELEASE, window_point);
  } else if (binding.tap) {
    binding.tap();
  }
}

void TouchInteraction::cancel() {
  if (!active_) return;
  if (!deferred_press_) {
    // The press reached a control: release it where nothing clicks.
    feed(InputEvent::Kind::POINTER_MOTION, PARKED);
    feed(InputEvent::Kind::POINTER_RELEASE, PARKED, true);
  }
  // Passing true means no tap is due: finish just stops the timer and clears the state.
  finish(canvas_point_, point_, true);
}

void TouchInteraction::stop_timer() {
  if (timer_ && loop_) loop_->tree().timers().cancel(timer_);
  timer_ = 0;
}

void TouchInteraction::feed(InputEvent::Kind kind, Vec2 window_position, bool cancelled) {
  if (!loop_) return;
  InputEvent event;
  event.kind = kind;
  event.device = InputEvent::MOUSE_DEVICE;
  event.button = kind == InputEvent::Kind::POINTER_MOTION ? 0 : SDL_BUTTON_LEFT;
  event.window_position = window_position;
  event.cancelled = cancelled;
  // A count rather than a flag, so a feed nested inside another does not end the outer one's
  // exemption in input.
  ++feeding_;
  loop_->input().feed(event);
  --feeding_;
}

void TouchInteraction::park_pointer() {
  // Set just while the parking motion is delivered, so that a reader of moving_pointer() can tell
  // it from a real move.
  moving_pointer_ = true;
  feed(InputEvent::Kind::POINTER_MOTION, PARKED);
  moving_pointer_ = false;
}

}  // namespace wf
