// A bar filled from the left to where a value stands between a minimum and a
// maximum, optionally with its percentage. Theme type "ProgressBar": styles
// "background" and "fill", colour "font_color", font size "font_size".
#pragma once

#include <string>

#include "toolkit/control.h"

namespace wf::ui {

class ProgressBar : public Control {
 public:
  explicit ProgressBar(std::string name = "ProgressBar") : Control(std::move(name)) {}

  // A range without width, or of broken numbers, shows an empty bar.
  void set_range(double minimum, double maximum);
  void set_value(double value);
  double value() const { return value_; }
  double minimum() const { return min_; }
  double maximum() const { return max_; }
  // 0 empty .. 1 full.
  double ratio() const;
  void set_show_percentage(bool on);

  std::string_view theme_type() const override { return "ProgressBar"; }
  Vec2 content_minimum_size() const override;
  void draw(Painter& painter) override;

 private:
  double min_ = 0, max_ = 100, value_ = 0;
  bool show_percentage_ = false;
};

}  // namespace wf::ui
