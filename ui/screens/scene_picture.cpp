/*
 * Fills the control with the picture, cropping what does not fit, and lays the wash over it. The
 * setters store a value and queue a redraw; draw works out the crop from the current size.
 */
#include "screens/scene_picture.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "toolkit/painter.h"

namespace wf {

ScenePicture::ScenePicture(std::string name) : Control(std::move(name)) {
  set_mouse_filter(ui::MouseFilter::IGNORE);
}

void ScenePicture::set_texture(ui::SharedPicture texture) {
  texture_ = std::move(texture);
  queue_redraw();
}

void ScenePicture::set_wash(ui::Color wash) {
  wash_ = wash;
  queue_redraw();
}

void ScenePicture::draw(ui::Painter& painter) {
  const ui::Rect own{0, 0, size().x, size().y};
  const int w = texture_ ? texture_->width() : 0, h = texture_ ? texture_->height() : 0;
  if (w > 0 && h > 0 && own.w > 0 && own.h > 0) {
    // The largest part of the picture with the rectangle's proportions.
    const float scale = std::min(float(w) / own.w, float(h) / own.h);
    // A 1600x900 picture in an 800x800 rectangle has scale min(2, 1.125) = 1.125, so the cut is
    // 900x900, taken from (350, 0).
    const float cut_w = std::floor(own.w * scale), cut_h = std::floor(own.h * scale);
    const ui::Rect source{std::floor((float(w) - cut_w) / 2), std::floor((float(h) - cut_h) / 2), cut_w,
                          cut_h};
    painter.texture(*texture_, own, {.source = &source});
  }
  if (wash_.a > 0) painter.fill_rect(own, wash_);
}

}  // namespace wf
