// The interface is designed on one fixed 1600×900 canvas and shown scaled, never
// reflowed: where the canvas goes in a window, and back from window to canvas.
#pragma once

#include <optional>

#include "toolkit/geometry.h"

namespace wf::ui {

class Control;

struct LandscapeLayout {
  static constexpr Vec2 DESIGN_SIZE{1600, 900};

  // The largest rectangle of the canvas's proportions inside `available`, centred.
  // An empty area (a minimised window) gives an empty rectangle at its centre.
  static Rect fit_rect(const Rect& available);

  // The window's visible rectangle in window coordinates; on a mobile system its
  // intersection with the display's safe area, given in screen coordinates.
  static Rect available_rect(Vec2 window_size, bool is_mobile, Vec2 window_position_on_screen = {},
                             std::optional<Rect> safe_area_on_screen = std::nullopt);

  // Lays `control` out as the canvas inside `available`: the design size, a
  // uniform scale and the fitted position, so its children work in canvas units.
  // An empty area leaves the control where it is.
  static void apply(Control& control, const Rect& available);
};

// The canvas laid into a window: uniform scale and offset.
struct CanvasPlacement {
  Rect rect;  // the fitted canvas in window coordinates

  float scale() const { return rect.w / LandscapeLayout::DESIGN_SIZE.x; }
  Vec2 to_window(Vec2 canvas) const { return rect.position() + canvas * scale(); }
  // Nothing while the canvas has no size: there is nothing to point at.
  std::optional<Vec2> to_canvas(Vec2 window) const;
};

}  // namespace wf::ui
