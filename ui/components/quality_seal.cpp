#include "components/quality_seal.h"

#include <algorithm>
#include <utility>

#include "toolkit/painter.h"
#include "toolkit/theme.h"

namespace wf {

QualitySeal::QualitySeal(std::string name) : Label({}, std::move(name)), ink_(ui::palette::INK) {
  add_color_override("font_color", ui::palette::PAPER);
  set_horizontal_alignment(ui::HAlign::CENTER);
  set_vertical_alignment(ui::VAlign::CENTER);
  set_h_size_flags(ui::SIZE_SHRINK_CENTER);
}

void QualitySeal::set_ink(ui::Color ink) {
  if (ink == ink_) return;
  ink_ = ink;
  queue_redraw();
}

ui::Vec2 QualitySeal::content_minimum_size() const {
  const ui::Vec2 text = Label::content_minimum_size();
  if (text.x <= 0) return text;
  const float h = text.y + 2 * PAD_Y;
  return {std::max(text.x + 2 * PAD_X, h), h};
}

ui::Rect QualitySeal::seal_rect() const {
  if (text().empty()) return {};
  const ui::Vec2 wanted = content_minimum_size();
  const float w = std::min(size().x, wanted.x), h = std::min(size().y, wanted.y);
  return {(size().x - w) / 2, (size().y - h) / 2, w, h};
}

void QualitySeal::draw(ui::Painter& painter) {
  const ui::Rect r = seal_rect();
  if (r.w > 0 && r.h > 0) {
    // Pressed a little unevenly, as a stamp is: a darker rim and a paper line inside it.
    painter.fill_rect(r, ink_.with_alpha(235));
    painter.frame(r, ink_, 2);
    painter.frame({r.x + 3, r.y + 3, r.w - 6, r.h - 6}, ui::palette::PAPER.with_alpha(170), 1);
  }
  Label::draw(painter);
}

}  // namespace wf
