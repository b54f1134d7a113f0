/*
 * Draws a burst whose shape depends on the outcome and whose size and opacity depend on progress.
 * It runs no clock of its own: the owner sets the outcome and advances the progress, and each real
 * change queues a redraw. Since progress starts at 1, nothing shows until it is set lower.
 */
#include "components/check_outcome_seal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "toolkit/painter.h"
#include "toolkit/vector_picture.h"

namespace wf {
namespace {

using ui::Vec2;

constexpr float PI = std::numbers::pi_v<float>;

Vec2 toward(Vec2 from, float angle, float distance) {
  return from + Vec2{std::cos(angle) * distance, std::sin(angle) * distance};
}

}  // namespace

CheckOutcomeSeal::CheckOutcomeSeal(std::string name) : Control(std::move(name)) {
  set_mouse_filter(ui::MouseFilter::IGNORE);
}

void CheckOutcomeSeal::set_success(bool success) {
  if (success == success_) return;
  success_ = success;
  queue_redraw();
}

void CheckOutcomeSeal::set_progress(float progress) {
  if (progress == progress_) return;
  progress_ = progress;
  queue_redraw();
}

void CheckOutcomeSeal::draw(ui::Painter& painter) {
  const float p = progress_;
  // Written as a negation so that a NaN progress draws nothing either.
  if (!(p < 1)) return;
  const Vec2 c = size() * 0.5f;
  // The 12 held back do not contain the burst: success rays end at r + spread + 10, up to 24 past
  // the half size near the end.
  const float r = std::min(size().x, size().y) / 2 - 12;
  const float spread = 8 + 18 * p;
  // Fades slowly at first: at p = 0.5 alpha is still 191 and spread is 17.
  const auto alpha = uint8_t(std::lround(255 * std::clamp(1 - p * p, 0.f, 1.f)));
  const ui::Color ink = ui::Color::rgb(success_ ? 0xb58a32 : 0xa4241d, alpha);
  const Vec2 top = c + Vec2{0, -r};
  ui::VectorPicture seal;
  if (success_) {
    seal.ring(c, r + spread - 1.5f, r + spread + 1.5f, ink);
    for (int k = 0; k < 12; ++k) {
      const float a = float(k) * PI / 6;
      seal.line(toward(c, a, r - 3), toward(c, a, r + spread + 10), 3, ink);
    }
    seal.line(top - Vec2{12, 0}, top + Vec2{12, 0}, 4, ink);
    seal.line(top - Vec2{0, 12}, top + Vec2{0, 12}, 4, ink);
  } else {
    for (int k = 0; k < 6; ++k) {
      const float start = float(k) * PI / 3 + 0.08f * p;
      // Each arc covers 45 of its 60 degrees, and moves out along the middle of that sixth, so the
      // gaps widen as it bursts.
      const Vec2 moved = toward(c, start + PI / 6, spread);
      seal.ring_sector(moved, r - 2, r + 2, start, start + PI / 4, ink);
    }
    seal.line(top + Vec2{-10, -10}, top + Vec2{10, 10}, 4, ink);
    seal.line(top + Vec2{-10, 10}, top + Vec2{10, -10}, 4, ink);
  }
  painter.picture(seal);
}

}  // namespace wf
