/*
 * Keeps a clamped, snapped number and maps it to and from a grabber on a track. Range changes,
 * step changes, presses, drags and the wheel all go through set_value, the one place that stores
 * the value and announces it. value_at and draw share one geometry: the grabber's centre runs from
 * one radius inside the left edge to one radius inside the right.
 */
#include "toolkit/slider.h"

#include <algorithm>
#include <cmath>

#include "toolkit/input_event.h"
#include "toolkit/painter.h"
#include "toolkit/vector_picture.h"

namespace wf::ui {

Slider::Slider(std::string name) : Control(std::move(name)) {}

void Slider::set_range(double minimum, double maximum) {
  if (!std::isfinite(minimum) || !std::isfinite(maximum)) return;
  if (minimum > maximum) std::swap(minimum, maximum);
  min_ = minimum;
  max_ = maximum;
  // Applied again under the new bounds, so a value left outside them moves to the nearer end and
  // is announced.
  set_value(value_);
}

void Slider::set_step(double step) {
  step_ = std::isfinite(step) && step > 0 ? step : 0;
  set_value(value_);
}

void Slider::set_value(double value) {
  if (std::isnan(value)) return;
  value = std::clamp(value, min_, max_);
  // Steps count from the minimum, and the cap keeps rounding up inside the range: with 0 to 10 in
  // steps of 4, 9 gives 8, while 10 rounds to 12 and is cut to 10.
  if (step_ > 0) value = std::min(max_, min_ + std::round((value - min_) / step_) * step_);
  // A drag that stays within one step ends here, without a signal or a redraw.
  if (value == value_) return;
  value_ = value;
  queue_redraw();
  value_changed.emit(value_);
}

double Slider::ratio() const {
  return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
}

Vec2 Slider::content_minimum_size() const {
  const float r = theme_constant("grabber_radius");
  return {4 * r, std::max(2 * r + 2, theme_constant("track_height"))};
}

double Slider::value_at(float x) const {
  const float r = theme_constant("grabber_radius");
  // At width 120 and radius 10 the travel is 100, so x = 35 is a quarter of the range. The floor
  // of 1 avoids dividing by zero in a narrow box.
  const float travel = std::max(1.f, size().x - 2 * r);
  return min_ + double(std::clamp((x - r) / travel, 0.f, 1.f)) * (max_ - min_);
}

void Slider::gui_input(InputEvent& event) {
  if (!event.is_pointer()) return;
  const bool disabled = is_disabled_in_tree();
  const Vec2 at = global_transform().inverse(event.position);
  if (event.is_left_press()) {
    event.handled = true;
    if (disabled) return;
    dragging_ = true;
    // Taken before the press moves the value, so a plain click that changes it also reports true
    // in drag_ended.
    value_at_drag_ = value_;
    drag_started.emit();
    set_value(value_at(at.x));
  } else if (event.kind == InputEvent::Kind::POINTER_MOTION && dragging_) {
    event.handled = true;
    set_value(value_at(at.x));
  } else if (event.is_left_release() && dragging_) {
    event.handled = true;
    dragging_ = false;
    queue_redraw();
    drag_ended.emit(value_ != value_at_drag_);
  } else if (event.kind == InputEvent::Kind::POINTER_WHEEL && !disabled) {
    event.handled = true;
    const double step = step_ > 0 ? step_ : (max_ - min_) / 20;
    set_value(value_ + step * double(event.wheel.y));
  }
}

void Slider::draw(Painter& painter) {
  const float r = theme_constant("grabber_radius");
  const float track_h = theme_constant("track_height");
  const float mid = size().y / 2;
  const Rect track{r / 2, std::round(mid - track_h / 2), std::max(0.f, size().x - r), track_h};
  const float x = r + float(ratio()) * std::max(0.f, size().x - 2 * r);
  const float before = painter.opacity();
  if (is_disabled_in_tree()) painter.set_opacity(before / 2);
  painter.style_box(track, theme_style("track"));
  if (x > track.x) painter.style_box({track.x, track.y, x - track.x, track.h}, theme_style("track_fill"));
  VectorPicture grabber;
  const Color border = theme_color("grabber_border_color");
  grabber.circle({x, mid}, r, border);
  grabber.circle({x, mid}, r - 2,
                 theme_color(is_hovered() || dragging_ ? "grabber_hover_color" : "grabber_color"));
  grabber.circle({x, mid}, std::max(1.f, r / 4), border);
  painter.picture(grabber);
  painter.set_opacity(before);
}

}  // namespace wf::ui
