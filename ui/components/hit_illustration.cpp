/*
 * Draws one picture with a burn or a flash on it, both driven by tweens. The present methods start
 * a tween in tweens_, process steps it, its setter stores the new amount and asks for a redraw,
 * and draw turns the stored amounts into a texture effect. hit_ and defeat_ refer to the running
 * tweens, so that a new start can stop the old one first.
 */
#include "components/hit_illustration.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "toolkit/painter.h"

namespace wf {
namespace {
constexpr ui::Color FLASH_COLOR = ui::Color::rgb(0xfff3dc);
}

HitIllustration::HitIllustration(std::string name) : Control(std::move(name)) {
  set_mouse_filter(ui::MouseFilter::IGNORE);
}

void HitIllustration::on_enter() {
  Control::on_enter();
  on_resized();
}

void HitIllustration::on_resized() {
  image_aspect_ = size().x / std::max(size().y, 1.f);
  queue_redraw();
}

void HitIllustration::set_picture(ui::SharedPicture picture) {
  if (picture == picture_) return;
  picture_ = std::move(picture);
  queue_redraw();
}

void HitIllustration::set_hit(double amount) {
  hit_amount_ = float(amount);
  queue_redraw();
}

void HitIllustration::set_burn(double amount) {
  burn_progress_ = float(amount);
  queue_redraw();
}

// The old tween is stopped first, so that two never write hit_amount_ at once. The flash climbs to
// its peak in 0.035 and fades over 0.17, 0.205 in all.
void HitIllustration::present_hit(ui::PresentationClock* clock, bool critical) {
  clear_hit();
  ui::Tween& tween = tweens_.start(clock);
  auto get = [this] { return double(hit_amount_); };
  auto set = [this](double v) { set_hit(v); };
  tween.property(get, set, critical ? CRITICAL_PEAK : HIT_PEAK, 0.035, ui::Ease::LINEAR);
  tween.property(get, set, 0, 0.17, ui::Ease::QUAD_OUT);
  hit_ = tween.ref();
}

void HitIllustration::clear_hit() {
  stop(hit_);
  if (hit_amount_ != 0) set_hit(0);
}

// With restore the steps take 0.14 + 0.52 + 0.08 + 0.42 = 1.16. Without it they end at 0.74 and
// burn_progress_ stays at BURNED, so draw shows nothing, even for a new picture, until the burn is
// reset.
void HitIllustration::present_defeat(ui::PresentationClock* clock, std::function<void()> restore) {
  clear_effects();
  ui::Tween& tween = tweens_.start(clock);
  auto get = [this] { return double(burn_progress_); };
  auto set = [this](double v) { set_burn(v); };
  tween.wait(0.14);
  tween.property(get, set, BURNED, 0.52, ui::Ease::SINE_IN_OUT);
  tween.wait(0.08);
  if (restore) {
    tween.property(get, set, 0, 0.42, ui::Ease::SINE_IN_OUT);
    tween.callback(std::move(restore));
  }
  tween.callback([this] {
    // Emptied before the signal: a listener may call present_defeat, and clearing afterwards would
    // lose the reference to its new tween.
    defeat_ = {};
    defeat_presented.emit();
  });
  defeat_ = tween.ref();
}

void HitIllustration::clear_effects() {
  clear_hit();
  stop(defeat_);
  if (burn_progress_ != 0) set_burn(0);
}

void HitIllustration::draw(ui::Painter& painter) {
  if (!picture_) return;
  ui::TextureDraw how;
  // A burn hides a flash that runs at the same time, as one draw carries one effect.
  if (burn_progress_ > 0) {
    how.effect = ui::PictureEffect::BURN;
    how.amount = burn_progress_;
  } else if (hit_amount_ > 0) {
    how.effect = ui::PictureEffect::FLASH;
    how.effect_color = FLASH_COLOR;
    how.amount = hit_amount_;
  }
  if (burn_progress_ >= BURNED) return;
  const ui::Picture& texture = *picture_;
  const int w = texture.width(), h = texture.height();
  if (w <= 0 || h <= 0) return;
  if (cover_) {
    const ui::Rect source = cover_source({float(w), float(h)}, size(), cover_top_);
    how.source = &source;
    painter.texture(texture, {0, 0, size().x, size().y}, how);
    return;
  }
  // Whole and centred, in its own proportions.
  const float fit = std::min(size().x / float(w), size().y / float(h));
  const ui::Vec2 shown{float(w) * fit, float(h) * fit};
  painter.texture(texture, {(size().x - shown.x) / 2, (size().y - shown.y) / 2, shown.x, shown.y}, how);
}

void HitIllustration::set_cover(bool on) {
  if (cover_ == on) return;
  cover_ = on;
  queue_redraw();
}

void HitIllustration::set_cover_top(std::optional<float> fraction) {
  if (cover_top_ == fraction) return;
  cover_top_ = fraction;
  queue_redraw();
}

// Scaling by the larger ratio leaves no gap. A 400 by 600 picture over 200 by 100 has fit 0.5 and
// a cut of 400 by 200: y is 200 without top, 150 for 0.25, and for 0.9 it is held at 400, the
// lowest start that still fits. Both picture sides must be above zero, which draw checks.
ui::Rect HitIllustration::cover_source(ui::Vec2 picture, ui::Vec2 area, std::optional<float> top) {
  const float fit = std::max(area.x / picture.x, area.y / picture.y);
  const ui::Vec2 cut{area.x / fit, area.y / fit};
  const float lowest = std::max(picture.y - std::floor(cut.y), 0.f);
  const float y = top ? std::clamp(std::floor(*top * picture.y), 0.f, lowest) : std::floor((picture.y - cut.y) / 2);
  return {std::floor((picture.x - cut.x) / 2), y, std::floor(cut.x), std::floor(cut.y)};
}

}  // namespace wf
