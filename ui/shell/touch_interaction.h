// What a touch screen gets in place of hovering: a long press on a bound
// control reveals its details instead of pressing it, while a short tap still
// presses it. A control may instead take its own tap and long-press actions,
// for the mouse as for touch. Presses on bound controls are held back until
// it is known which they are, then fed to the window again as plain mouse
// events (device 0), which pass through here untouched. One press at a time.
#pragma once

#include <functional>
#include <map>

#include "platform/clock.h"
#include "toolkit/control.h"
#include "toolkit/input_event.h"

namespace wf::ui {
class FrameLoop;
}

namespace wf {

class TouchInteraction : public ui::Node {
 public:
  static constexpr double HOLD_SECONDS = 0.38;
  static constexpr float MOVE_TOLERANCE = 18.0f;  // window pixels
  // Where the pointer is put after a touch, so nothing stays hovered.
  static constexpr ui::Vec2 PARKED{-10000, -10000};

  TouchInteraction() : Node("TouchInteraction") {}
  ~TouchInteraction() override;

  // The loop whose input it feeds back into and whose timers it uses.
  void use_loop(ui::FrameLoop* loop) { loop_ = loop; }

  // A long press runs `reveal`; a tap stays an ordinary click.
  void bind_reveal(ui::Control& control, std::function<void()> reveal);
  // A tap runs `tap` and a long press `hold` (neither on a disabled button).
  void bind_actions(ui::Control& control, std::function<void()> tap, std::function<void()> hold);
  bool is_bound(const ui::Node& control) const { return targets_.count(&control) != 0; }
  // Aborts the press in progress: nothing clicks.
  void cancel();

  bool active() const { return active_; }
  bool revealing() const { return revealing_; }
  bool moving_pointer() const { return moving_pointer_; }

  // Runs at the start of every press it handles (the navigator hides the details).
  std::function<void()> on_begin;

  void input(ui::InputEvent& event) override;

 private:
  struct Binding {
    std::function<void()> reveal;
    std::function<void()> tap;
    std::function<void()> hold;
    bool native_button = true;
    ui::WeakRef<ui::Node> node;
    uint64_t exit_link = 0;
  };
  Binding& binding_for(ui::Control& control);
  void drop_binding(const ui::Node* node);
  // The control or its nearest ancestor with a binding.
  ui::Control* bound_from(ui::Node* node, bool custom_only) const;

  void press(ui::InputEvent& event);
  void release(ui::InputEvent& event);
  void follow(const ui::InputEvent& event);
  void begin(const ui::InputEvent& at, bool custom_only);
  // `point` in canvas coordinates, `window_point` the same in the window's.
  void finish(ui::Vec2 point, ui::Vec2 window_point, bool cancelled);
  void on_hold();
  bool target_takes(ui::Vec2 point) const;
  void stop_timer();
  void feed(ui::InputEvent::Kind kind, ui::Vec2 window_position, bool cancelled = false);
  void park_pointer();

  ui::FrameLoop* loop_ = nullptr;
  std::map<const ui::Node*, Binding> targets_;
  bool active_ = false;
  bool revealing_ = false;
  bool moving_pointer_ = false;
  bool touch_ = false;  // the press in progress is a touch
  ui::Vec2 lead_in_;    // window coordinates
  ui::Vec2 point_;      // window coordinates
  ui::Vec2 canvas_point_;
  ui::WeakRef<ui::Control, ui::Node> target_;
  bool deferred_press_ = false;
  bool cancelled_ = false;
  bool held_ = false;
  TimerQueue::Handle timer_ = 0;
  int feeding_ = 0;
};

}  // namespace wf
