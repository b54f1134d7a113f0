/*
 * Answers the parent button's pointer and size signals with a short change of the button's own
 * scale and a redrawn shadow. changed picks the target and restarts the timing, process moves the
 * scale there, and depth reads the button's state at the moment of drawing. Under a parent that is
 * not a button it stays idle.
 */
#include "components/press_depth.h"

#include <algorithm>

#include "toolkit/base_button.h"
#include "toolkit/painter.h"
#include "toolkit/tween.h"

namespace wf {

PressDepth::PressDepth(std::string name) : Control(std::move(name)) {
  set_mouse_filter(ui::MouseFilter::IGNORE);
}

void PressDepth::on_enter() {
  Control::on_enter();
  button_ = dynamic_cast<ui::BaseButton*>(parent());
  if (!button_) return;
  for (Signal<>* signal :
       {&button_->mouse_entered, &button_->mouse_exited, &button_->button_down, &button_->button_up})
    links_.emplace_back(signal, signal->connect([this] { changed(); }));
  links_.emplace_back(&button_->item_rect_changed,
                      button_->item_rect_changed.connect([this] { follow_button(); }));
  follow_button();
  changed();
}

void PressDepth::on_exit() {
  // The links capture this object, so they are cut while the button is still known.
  for (auto& [signal, link] : links_) signal->disconnect(link);
  links_.clear();
  button_ = nullptr;
  Control::on_exit();
}

void PressDepth::follow_button() {
  const ui::Vec2 own = button_->size();
  set_rect({0, 0, own.x, own.y});
  // The pivot depends on the size and is renewed with it; the button then scales about its centre.
  button_->set_pivot_offset(own * 0.5f);
}

float PressDepth::depth() const {
  if (!button_ || button_->is_disabled_in_tree() || button_->is_held()) return 0;
  return button_->is_hovered() ? HOVER_DEPTH : REST_DEPTH;
}

void PressDepth::changed() {
  if (!button_ || !is_visible()) return;
  queue_redraw();
  if (button_->is_disabled_in_tree()) {
    to_ = 1;
    // Counts as finished, which also stops an animation under way from moving the scale again.
    elapsed_ = SECONDS;
    button_->set_scale(1);
    return;
  }
  // Starting from the present scale avoids a jump when a press interrupts the hover: from 1.01,
  // say, straight towards 0.985.
  from_ = button_->scale();
  to_ = button_->is_held() ? PRESSED_SCALE : button_->is_hovered() ? HOVER_SCALE : 1.f;
  elapsed_ = 0;
}

void PressDepth::process(double delta) {
  if (!button_ || !animating()) return;
  elapsed_ = std::min(SECONDS, elapsed_ + delta);
  const double t = ui::ease(ui::Ease::SINE_IN_OUT, elapsed_ / SECONDS);
  button_->set_scale(float(from_ + (to_ - from_) * t));
}

void PressDepth::draw(ui::Painter& painter) {
  const float d = depth();
  if (d <= 0) return;
  // The parts of the offset box that the button does not cover: along its
  // right edge and its bottom edge.
  const ui::Vec2 own = size();
  // For a 100 by 40 button at depth 4, this strip covers x 100 to 104 and y 4 to 44, and the next
  // one x 4 to 100 and y 40 to 44. They meet without overlapping.
  painter.fill_rect({own.x, d, d, own.y}, SHADOW);
  painter.fill_rect({d, own.y, own.x - d, d}, SHADOW);
}

}  // namespace wf
