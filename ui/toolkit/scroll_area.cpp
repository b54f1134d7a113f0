#include "toolkit/scroll_area.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "toolkit/input_event.h"
#include "toolkit/painter.h"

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
  // The width first: wrapped text knows its height only at its width. What does
  // not fit is laid out beside the bar's gutter. Narrower text is never shorter,
  // so one switch settles it and the next layout keeps it: each width change
  // asks for another layout, which must change nothing.
  const auto lay_width = [&] { c->set_size({std::max(0.f, size().x - (gutter_ ? GUTTER : 0)), c->size().y}); };
  lay_width();
  if (gutter_ != (c->minimum_size().y > size().y)) {
    gutter_ = !gutter_;
    lay_width();
  }
  c->set_size({c->size().x, std::max(size().y, c->minimum_size().y)});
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

Rect ScrollArea::thumb() const {
  const Control* c = content();
  if (!c || max_offset() <= 0 || c->size().y <= 0) return {};
  const float h = std::max(24.f, size().y * size().y / c->size().y);
  const float y = (size().y - h) * (offset_ / max_offset());
  return {size().x - BAR_WIDTH - 2, y, BAR_WIDTH, h};
}

void ScrollArea::draw(Painter& painter) {
  const Rect bar = thumb();
  if (bar.h > 0) painter.fill_rect(bar, Color{60, 48, 36, 110});
}

void ScrollArea::gui_input(InputEvent& event) {
  if (event.kind == InputEvent::Kind::POINTER_WHEEL) {
    if (max_offset() <= 0) return;
    scroll_to(offset_ - event.wheel.y * WHEEL_STEP);
    event.handled = true;
    return;
  }
  // A drag moves the content with the pointer; the press itself goes on to
  // whatever lies under it, so controls inside still take their clicks.
  if (event.is_left_press()) {
    pressed_ = max_offset() > 0;
    dragging_ = false;
    press_y_ = event.position.y;
    offset_at_press_ = offset_;
  } else if (event.kind == InputEvent::Kind::POINTER_MOTION && pressed_) {
    const float moved = event.position.y - press_y_;
    if (!dragging_ && std::abs(moved) < DRAG_SLOP) return;
    dragging_ = true;
    scroll_to(offset_at_press_ - moved / std::max(0.01f, global_transform().scale));
    event.handled = true;
  } else if (event.kind == InputEvent::Kind::POINTER_RELEASE) {
    pressed_ = false;
    dragging_ = false;
  }
}

void ScrollArea::unhandled_input(InputEvent& event) {
  if (event.kind != InputEvent::Kind::KEY || !event.pressed || max_offset() <= 0 || !is_visible_in_tree())
    return;
  const float page = std::max(KEY_STEP, size().y - KEY_STEP);
  switch (event.key) {
    case SDLK_UP: scroll_to(offset_ - KEY_STEP); break;
    case SDLK_DOWN: scroll_to(offset_ + KEY_STEP); break;
    case SDLK_PAGEUP: scroll_to(offset_ - page); break;
    case SDLK_PAGEDOWN: scroll_to(offset_ + page); break;
    case SDLK_HOME: scroll_to(0); break;
    case SDLK_END: scroll_to(max_offset()); break;
    default: return;
  }
  event.handled = true;
}

}  // namespace wf::ui
