/*
 * Lays a caption beside a track that stacks a progress bar, an optional overlay and a value label.
 * set_values decides the text, the display mode and the bar's range, and keeps the text in
 * value_text_; set_pending builds on that text and mode, so it has to follow each set_values that
 * changes them. The overlay is made on the first set_pending and stays from then on, drawing
 * nothing while no damage is pending.
 */
#include "components/resource_bar.h"

#include <algorithm>
#include <cmath>

#include "model/values/numeric.h"
#include "presentation/journey_display.h"
#include "presentation/number_format.h"
#include "toolkit/label.h"
#include "toolkit/painter.h"
#include "toolkit/progress_bar.h"
#include "toolkit/theme.h"

namespace wf {
namespace {

constexpr float CAPTION_WIDTH = 52;

// Counts digits alone, so signs, points, separators and unit characters do not use up the limit.
int digit_count(const std::string& text) {
  return int(std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

ui::StyleBox flat(ui::Color fill) {
  ui::StyleBox style;
  style.fill = fill;
  return style;
}

// The bar's track: the bar and its value fill it, the pending overlay lies
// between them and leaves a little of the bar showing above and below.
class TrackBox : public ui::Control {
 public:
  TrackBox() : Control("Track") {
    set_mouse_filter(ui::MouseFilter::IGNORE);
    set_h_size_flags(ui::SIZE_EXPAND_FILL);
    set_custom_minimum_size({0, ResourceBar::TRACK_HEIGHT});
  }
  void on_resized() override {
    const ui::Rect whole{0, 0, size().x, size().y};
    for (size_t i = 0; i < child_count(); ++i) {
      auto* part = dynamic_cast<ui::Control*>(child(i));
      if (!part) continue;
      // The overlay is told apart by its type, not its place among the children. On a track 26
      // high it runs from 3 to 23; the max keeps its height from going negative on a very low
      // track.
      const bool overlay = dynamic_cast<PendingDamageOverlay*>(part) != nullptr;
      part->set_rect(overlay ? ui::Rect{0, ResourceBar::PENDING_INSET, whole.w,
                                        std::max(0.f, whole.h - 2 * ResourceBar::PENDING_INSET)}
                             : whole);
    }
  }
};

}  // namespace

PendingDamageOverlay::PendingDamageOverlay() : Control("PendingDamage") {
  set_mouse_filter(ui::MouseFilter::IGNORE);
}

void PendingDamageOverlay::set_values(double current, double capacity, double debt) {
  balance_ = current;
  // At least 1, so span never divides by zero or by a negative capacity.
  maximum_ = std::max(1.0, capacity);
  pending_ = debt;
  queue_redraw();
}

// With balance 80, maximum 100, pending 30 and a width of 200, the span runs from 50 % to 80 %,
// that is from 100 to 160. Pending damage above the balance is clamped at the left edge, so the
// span then covers the whole filled part.
PendingDamageOverlay::Span PendingDamageOverlay::span() const {
  // Written as a negation so that NaN also yields the empty span.
  if (!(pending_ > 0)) return {};
  const auto at = [this](double value) {
    return float(std::clamp(Numeric::ratio(value, maximum_), 0.0, 1.0)) * size().x;
  };
  return {at(Numeric::difference(balance_, pending_)), at(balance_)};
}

void PendingDamageOverlay::draw(ui::Painter& painter) {
  const Span s = span();
  if (!(s.right > s.left)) return;
  const float h = size().y;
  painter.fill_rect({s.left, 0, s.right - s.left, h}, FILL);
  // In a span from 0 to 30 with height 20 the strokes start at 0, 9, 18 and 27; the last has a run
  // of 3 and ends at (30, 17), which keeps the slope at 45 degrees.
  for (float x = s.left; x < s.right; x += HATCH_STEP) {
    // From the bottom at x up to the top at x + h, cut at the span's right edge.
    const float run = std::min(h, s.right - x);
    painter.line({x, h}, {x + run, h - run}, HATCH, 2);
  }
}

ResourceBar::ResourceBar(std::string name) : VBoxContainer(std::move(name)) {
  set_mouse_filter(ui::MouseFilter::IGNORE);
  auto* line = make_child<ui::HBoxContainer>("Line");
  line->set_mouse_filter(ui::MouseFilter::IGNORE);
  caption_label_ = line->make_child<ui::Label>("", "Caption");
  caption_label_->set_theme_type_variation("BarCaption");
  caption_label_->set_custom_minimum_size({CAPTION_WIDTH, 0});
  caption_label_->set_v_size_flags(ui::SIZE_SHRINK_CENTER);
  track_ = line->make_child<TrackBox>();
  // The bar is made before the value so that the value is painted over it; set_pending relies on
  // this order when it puts the overlay at index 1.
  bar_ = track_->make_child<ui::ProgressBar>("Bar");
  value_ = track_->make_child<ui::Label>("", "Value");
  value_->set_theme_type_variation("BarValue");
  value_->set_horizontal_alignment(ui::HAlign::CENTER);
  value_->set_vertical_alignment(ui::VAlign::CENTER);
  value_->set_overrun(ui::TextOverrun::ELLIPSIS);
  bar_->add_style_override("background", flat(TRACK));
  set_caption("HP");
  set_ink(ink_);
}

void ResourceBar::set_caption(std::string caption) {
  caption_label_->set_text(std::move(caption));
}

void ResourceBar::set_ink(ui::Color ink) {
  ink_ = ink;
  bar_->add_style_override("fill", flat(ink));
}

void ResourceBar::set_values(double amount, double maximum, bool unlimited) {
  amount = JourneyDisplay::shown_balance(Numeric::normalized(amount));
  maximum = Numeric::normalized(maximum);
  // An infinite amount counts as unlimited even when the caller did not say so; this also keeps
  // infinity out of the share below.
  unlimited = unlimited || amount == Numeric::INF;
  const std::string amount_text = JourneyDisplay::number(amount);
  const std::string maximum_text = JourneyDisplay::number(maximum);
  // One number past the limit is enough. With a limit of 4, 15000 of 20000 written out in full has
  // five digits and reads "75%".
  percent_mode_ = !unlimited && digit_limit_ > 0 &&
                  (digit_count(amount_text) > digit_limit_ || digit_count(maximum_text) > digit_limit_);
  if (unlimited) {
    value_text_ = "∞";
  } else if (percent_mode_) {
    const double share = maximum > 0 ? amount / maximum * 100 : 0;
    value_text_ = NumberFormat::number(NumberFormat::whole(share)) + "%";
  } else {
    value_text_ = amount_text + "/" + maximum_text;
  }
  value_->set_text(value_text_);
  const bool finite_range = !unlimited && std::isfinite(maximum) && maximum > 0;
  // An infinite or zero maximum gives no usable range, so the bar falls back to 0 to 1: unlimited
  // fills it, and a finite amount against an infinite maximum leaves it empty.
  bar_->set_range(0, finite_range ? maximum : 1);
  if (unlimited)
    bar_->set_value(1);
  else if (std::isinf(maximum))
    bar_->set_value(0);
  else
    bar_->set_value(amount);
}

void ResourceBar::set_pending(double amount, double balance, double maximum) {
  if (!overlay_) {
    overlay_ = track_->make_child<PendingDamageOverlay>();
    track_->move_child(overlay_, 1);  // above the bar, below the value
    overlay_->set_rect(
        {0, PENDING_INSET, track_->size().x, std::max(0.f, track_->size().y - 2 * PENDING_INSET)});
  }
  // The overlay takes its arguments in another order: balance, maximum, then the pending amount.
  overlay_->set_values(balance, maximum, amount);
  // Starts from the text set_values stored, not from the label, so repeated calls do not pile up
  // notes and an amount of 0 removes the last one. A percentage gets no note.
  std::string text = value_text_;
  if (amount > 0 && !percent_mode_) text += " 待结算 " + JourneyDisplay::number(amount);
  value_->set_text(text);
}

}  // namespace wf
