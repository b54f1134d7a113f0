/*
 * Paints black bars left and right of the canvas, each fading to EDGE_COLOR where it meets it. The
 * bars are worked out from the sizes last given to refresh, so that must come before draw.
 */
#include "toolkit/surround.h"

#include "toolkit/painter.h"

namespace wf::ui {

void Surround::refresh(Vec2 window_size, const Rect& canvas_in_window) {
  window_size_ = window_size;
  canvas_ = canvas_in_window;
}

Rect Surround::left_bar() const {
  return {0, 0, std::max(0.f, canvas_.x), window_size_.y};
}

Rect Surround::right_bar() const {
  float from = canvas_.right();
  // In a window 1000 wide, a canvas ending at 900 leaves 100.
  return {from, 0, std::max(0.f, window_size_.x - from), window_size_.y};
}

void Surround::draw(Painter& painter) {
  constexpr Color black{0, 0, 0, 255};
  Rect left = left_bar(), right = right_bar();
  if (!left.empty()) {
    painter.fill_rect(left, black);
    float fade = std::min(FADE_WIDTH, left.w);
    painter.gradient_h({left.right() - fade, 0, fade, left.h}, black, EDGE_COLOR);
  }
  if (!right.empty()) {
    painter.fill_rect(right, black);
    float fade = std::min(FADE_WIDTH, right.w);
    painter.gradient_h({right.x, 0, fade, right.h}, EDGE_COLOR, black);
  }
}

}  // namespace wf::ui
