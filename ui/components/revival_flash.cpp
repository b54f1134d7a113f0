/*
 * Drives progress_ from 0 to 1 with one tween on the given clock; each step asks for a redraw, and
 * draw works out colours and radii from progress_ alone. The tween's end and a new exhibit both go
 * through clear.
 */
#include "components/revival_flash.h"

#include <algorithm>
#include <cmath>

#include "toolkit/painter.h"

namespace wf {

RevivalFlash::RevivalFlash(std::string name) : Control(std::move(name)) {
  set_mouse_filter(ui::MouseFilter::IGNORE);
  set_visible(false);
}

void RevivalFlash::exhibit(ui::PresentationClock& clock) {
  // Stops a flash still running, whose closing callback would otherwise hide the new one early.
  clear();
  set_visible(true);
  progress_ = 0;
  queue_redraw();
  ui::Tween& tween = tweens_.start(&clock);
  tween.property([this] { return double(progress_); },
                 [this](double v) {
                   progress_ = float(v);
                   queue_redraw();
                 },
                 1, SECONDS, ui::Ease::QUAD_OUT);
  tween.callback([this] { clear(); });
  sequence_ = tween.ref();
}

void RevivalFlash::clear() {
  stop(sequence_);
  set_visible(false);
}

void RevivalFlash::draw(ui::Painter& painter) {
  const float p = progress_, fade = 1 - p;
  if (!(fade > 0)) return;
  auto alpha = [](float a) { return uint8_t(std::lround(255 * std::clamp(a, 0.f, 1.f))); };
  painter.fill_rect({0, 0, size().x, size().y}, ui::Color{255, 222, 135, alpha(0.38f * fade)});
  const ui::Vec2 c{size().x * 0.5f, size().y * 0.48f};
  const ui::Color ring{255, 224, 143, alpha(0.85f * fade)};
  for (int i = 0; i < 2; ++i) {
    // On a shorter side of 100 the first ring grows from 12 to 80, the second stays 8 behind.
    const float r = std::min(size().x, size().y) * (0.12f + 0.68f * p - 0.08f * float(i));
    const float half = i == 0 ? 1.5f : 1.f;
    // Keeps the inner radius above zero on tiny sizes.
    if (r > half) painter.ring(c, r - half, r + half, ring);
  }
}

}  // namespace wf
