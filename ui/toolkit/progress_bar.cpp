/*
 * Turns a value and its range into a ratio, which sets both the width of the fill and the number
 * written over it. Setters only store and ask for a redraw or a new minimum size; the ratio is
 * worked out afresh when drawing.
 */
#include "toolkit/progress_bar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "toolkit/painter.h"
#include "toolkit/text_layout.h"
#include "toolkit/text_renderer.h"

namespace wf::ui {

void ProgressBar::set_range(double minimum, double maximum) {
  min_ = minimum;
  max_ = maximum;
  queue_redraw();
}

void ProgressBar::set_value(double value) {
  if (value == value_) return;
  value_ = value;
  queue_redraw();
}

double ProgressBar::ratio() const {
  const double span = max_ - min_;
  // The negated test also rejects a reversed range. For 20..70 a value of 30 gives 0.2; values
  // outside the range clamp to its ends, and a NaN value counts as empty.
  if (!std::isfinite(span) || !(span > 0)) return 0;
  const double r = (value_ - min_) / span;
  return std::isnan(r) ? 0 : std::clamp(r, 0.0, 1.0);
}

void ProgressBar::set_show_percentage(bool on) {
  show_percentage_ = on;
  update_minimum_size();
}

Vec2 ProgressBar::content_minimum_size() const {
  Vec2 out = theme_style("background").content.size();
  if (TextEngine* engine = text_engine(); engine && show_percentage_)
    out.y += float(engine->line_height({std::max(1, theme_font_size("font_size"))}));
  return out;
}

void ProgressBar::draw(Painter& painter) {
  const Rect own{0, 0, size().x, size().y};
  painter.style_box(own, theme_style("background"));
  // Rounded to a whole pixel so the fill ends on a sharp edge.
  const float filled = std::round(float(ratio()) * own.w);
  if (filled > 0) painter.style_box({0, 0, filled, own.h}, theme_style("fill"));
  TextEngine* engine = text_engine();
  if (!show_percentage_ || !engine) return;
  auto text = engine->layout(std::to_string(int(std::lround(ratio() * 100))) + "%",
                             {std::max(1, theme_font_size("font_size"))});
  const Color c = theme_color("font_color");
  painter.text(
      text, {std::floor((own.w - float(text->width())) / 2), std::floor((own.h - float(text->height())) / 2)},
      {{c.r, c.g, c.b, c.a}, {0, 0, 0, 0}});
}

}  // namespace wf::ui
