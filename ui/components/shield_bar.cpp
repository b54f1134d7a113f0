/*
 * Shows shield amount and blockable hits on one bar with a text over it. set_values hides or shows
 * the inner visual_, not the control itself, which goes on reporting its minimum height;
 * on_resized stretches visual_ and both its children over the full size.
 */
#include "components/shield_bar.h"

#include <algorithm>
#include <cmath>

#include "model/values/numeric.h"
#include "platform/printf_format.h"
#include "presentation/journey_display.h"
#include "toolkit/label.h"
#include "toolkit/progress_bar.h"
#include "toolkit/theme.h"

namespace wf {

ShieldBar::ShieldBar(std::string name) : Control(std::move(name)) {
  set_mouse_filter(ui::MouseFilter::IGNORE);
  visual_ = make_child<ui::Control>("Visual");
  visual_->set_mouse_filter(ui::MouseFilter::IGNORE);
  bar_ = visual_->make_child<ui::ProgressBar>("Bar");
  value_ = visual_->make_child<ui::Label>("", "Value");
  value_->set_theme_type_variation("BarValue");
  value_->set_horizontal_alignment(ui::HAlign::CENTER);
  value_->set_vertical_alignment(ui::VAlign::CENTER);
  value_->set_overrun(ui::TextOverrun::ELLIPSIS);
  visual_->set_visible(false);
  ui::StyleBox back, fill;
  back.fill = ui::Color::rgb(0x191810);
  fill.fill = INK;
  bar_->add_style_override("background", back);
  bar_->add_style_override("fill", fill);
}

void ShieldBar::on_resized() {
  const ui::Rect whole{0, 0, size().x, size().y};
  visual_->set_rect(whole);
  bar_->set_rect(whole);
  value_->set_rect(whole);
}

void ShieldBar::set_values(double amount, int64_t hits, double reference) {
  amount = Numeric::normalized(amount);
  visual_->set_visible(amount > 0 || hits > 0);
  // Taking the amount in as well keeps the bar from overflowing: 150 against a reference of 100 is
  // scaled to 150 and fills it, while 30 fills 30 %. The 1 guards against a zero reference.
  const double scale = std::max({1.0, Numeric::normalized(reference), amount});
  bar_->set_range(0, std::isfinite(scale) ? scale : 1);
  if (amount > 0)
    bar_->set_value(std::isfinite(scale) ? amount : Numeric::ratio(amount, scale));
  else
    bar_->set_value(hits > 0 ? bar_->maximum() : 0);
  std::string text = amount > 0 ? JourneyDisplay::number(amount) : std::string();
  if (hits > 0) text += (text.empty() ? "" : "，") + printf_format("可抵挡%d次", hits);
  value_->set_text(text);
}

}  // namespace wf
