/*
 * Works out where the fixed canvas goes in a window: available_rect finds the usable area,
 * fit_rect the largest centred canvas in it, and apply gives a control that place and scale.
 * to_canvas goes the other way, from a window point to a canvas point.
 */
#include "toolkit/landscape_layout.h"

#include <cmath>

#include "toolkit/control.h"

namespace wf::ui {

Rect LandscapeLayout::fit_rect(const Rect& available) {
  // A negative or non-finite side counts as 0, which makes the result empty.
  float w = std::isfinite(available.w) ? std::max(0.f, available.w) : 0.f;
  float h = std::isfinite(available.h) ? std::max(0.f, available.h) : 0.f;
  // In double, so that whole-pixel windows of the canvas's proportions fit exactly.
  double factor = std::min(double(w) / DESIGN_SIZE.x, double(h) / DESIGN_SIZE.y);
  // An area of 1920×1200 gives the factor min(1.2, 1.33) = 1.2: a canvas of 1920×1080 with 60 left
  // above and below.
  double sw = DESIGN_SIZE.x * factor, sh = DESIGN_SIZE.y * factor;
  return {float(available.x + (w - sw) / 2), float(available.y + (h - sh) / 2), float(sw), float(sh)};
}

Rect LandscapeLayout::available_rect(Vec2 window_size, bool is_mobile, Vec2 window_position_on_screen,
                                     std::optional<Rect> safe_area_on_screen) {
  Rect visible{0, 0, std::max(0.f, window_size.x), std::max(0.f, window_size.y)};
  if (!is_mobile || !safe_area_on_screen) return visible;
  Rect safe = *safe_area_on_screen;
  safe.x -= window_position_on_screen.x;
  safe.y -= window_position_on_screen.y;
  return visible.intersect(safe);
}

void LandscapeLayout::apply(Control& control, const Rect& available) {
  Rect fitted = fit_rect(available);
  if (fitted.empty()) return;
  control.set_size(DESIGN_SIZE);
  control.set_scale(fitted.w / DESIGN_SIZE.x);
  control.set_position(fitted.position());
}

std::optional<Vec2> CanvasPlacement::to_canvas(Vec2 window) const {
  // Written as "not above 0" so that NaN is refused too.
  if (!(rect.w > 0) || !(rect.h > 0)) return std::nullopt;
  float s = scale();
  return Vec2{(window.x - rect.x) / s, (window.y - rect.y) / s};
}

}  // namespace wf::ui
