#include "toolkit/scroll_area.h"

#include <algorithm>
#include <vector>

#include "toolkit/input_event.h"

namespace wf::ui {

ScrollArea::ScrollArea(std::string name) : Container(std::move(name)) {
  set_clip_contents(true);
}

Control* ScrollArea::content() const {
  const std::vector<Control*> children = laid_out_children();
  return children.empty() ? nullptr : children.front();
}

Vec2 ScrollArea::content_minimum_size() const {
  const Control* c = content();
  return {c ? c->minimum_size().x : 0, 0};
}

float ScrollArea::max_offset() const {
  const Control* c = content();
  return c ? std::max(0.f, c->size().y - size().y) : 0;
}

void ScrollArea::place() {
  Control* c = content();
  if (!c) return;
  if (to_end_) offset_ = max_offset();
  offset_ = std::clamp(offset_, 0.f, max_offset());
  c->set_position({0, -offset_});
}

void ScrollArea::sort_children() {
  Control* c = content();
  if (!c) return;
  // The width first: wrapped text knows its height only at its width.
  c->set_size({size().x, c->size().y});
  c->set_size({size().x, std::max(size().y, c->minimum_size().y)});
  place();
}

void ScrollArea::scroll_to(float offset) {
  to_end_ = false;
  offset_ = offset;
  place();
  queue_redraw();
}

void ScrollArea::scroll_to_end() {
  to_end_ = true;
  place();
  queue_redraw();
}

void ScrollArea::ensure_visible(const Rect& r) {
  if (r.y < offset_) {
    scroll_to(r.y);
  } else if (r.y + r.h > offset_ + size().y) {
    scroll_to(r.y + r.h - size().y);
  }
}

void ScrollArea::gui_input(InputEvent& event) {
  if (event.kind != InputEvent::Kind::POINTER_WHEEL || max_offset() <= 0) return;
  scroll_to(offset_ - event.wheel.y * WHEEL_STEP);
  event.handled = true;
}

}  // namespace wf::ui
