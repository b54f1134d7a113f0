// A horizontal slider: a value between a minimum and a maximum, in steps, set by
// pressing or dragging along the track or by the mouse wheel. Theme type
// "Slider": styles "track" and "track_fill", colours "grabber_color",
// "grabber_hover_color", "grabber_border_color", constants "grabber_radius" and
// "track_height".
#pragma once

#include <string>

#include "platform/signal.h"
#include "toolkit/control.h"

namespace wf::ui {

class Slider : public Control {
 public:
  explicit Slider(std::string name = "Slider");

  // A range whose ends are swapped is put in order; one without width holds one value.
  void set_range(double minimum, double maximum);
  // 0: any value; otherwise values are minimum + a whole number of steps.
  void set_step(double step);
  // Clamped and snapped; a value that is not a number is ignored.
  void set_value(double value);
  double value() const { return value_; }
  double minimum() const { return min_; }
  double maximum() const { return max_; }
  double step() const { return step_; }
  // Where the value stands, 0 at the minimum to 1 at the maximum.
  double ratio() const;
  bool is_dragging() const { return dragging_; }

  std::string_view theme_type() const override { return "Slider"; }
  Vec2 content_minimum_size() const override;
  void gui_input(InputEvent& event) override;
  void draw(Painter& painter) override;

  Signal<double> value_changed;
  Signal<> drag_started;
  Signal<bool> drag_ended;  // whether the drag changed the value

 private:
  double value_at(float x) const;

  double min_ = 0, max_ = 1, step_ = 0, value_ = 0;
  bool dragging_ = false;
  double value_at_drag_ = 0;
};

}  // namespace wf::ui
