/*
 * Draws two plain ornaments straight from the control's size; both ignore the mouse.
 */
#include "components/ink_decorations.h"

#include <algorithm>

#include "toolkit/painter.h"

namespace wf {

InkSeparator::InkSeparator(std::string name) : Control(std::move(name)) {
  set_mouse_filter(ui::MouseFilter::IGNORE);
  set_custom_minimum_size({8, 0});
}

void InkSeparator::draw(ui::Painter& painter) {
  const float h = size().y;
  painter.line({1.5f, 0}, {1.5f, h}, INK, 3);
  painter.line({6, 0}, {6, h}, INK, 1);
}

BannerPlate::BannerPlate(std::string name) : Control(std::move(name)) {
  set_mouse_filter(ui::MouseFilter::IGNORE);
}

void BannerPlate::set_emphatic(bool value) {
  emphatic_ = value;
  queue_redraw();
}

// Emphatic banners take 45% of the control up to 220: 400 wide gives 180, 600 gives 220. The
// bottom edge is SLANT shorter, so a plain banner runs from 100 to 70.
float BannerPlate::banner_width() const {
  return emphatic_ ? std::min(0.45f * size().x, 220.f) : 100.f;
}

void BannerPlate::draw(ui::Painter& painter) {
  const float w = banner_width(), h = size().y;
  const ui::Vec2 shape[] = {{0, 0}, {w, 0}, {w - SLANT, h}, {0, h}};
  painter.polygon(shape, FILL);
}

}  // namespace wf
