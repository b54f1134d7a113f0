/*
 * Keeps the items as strings with two indices into them, the selected and the hovered row, where
 * -1 means none. A pointer position is turned into the list's own coordinates and divided by the
 * row height to find its row; drawing and the minimum size use the same height, so the row that is
 * hit is the row that is shown.
 */
#include "toolkit/item_list.h"

#include <algorithm>
#include <cmath>

#include "toolkit/input_event.h"
#include "toolkit/painter.h"
#include "toolkit/text_layout.h"
#include "toolkit/text_renderer.h"

namespace wf::ui {

ItemList::ItemList(std::string name) : Control(std::move(name)) {
  // The wheel goes on to a scroll area around the list.
  set_mouse_filter(MouseFilter::PASS);
  mouse_exited.connect([this] { set_hovered(-1); });
}

int ItemList::add_item(std::string text) {
  items_.push_back(std::move(text));
  update_minimum_size();
  return item_count() - 1;
}

void ItemList::clear() {
  items_.clear();
  selected_ = hovered_ = -1;
  update_minimum_size();
}

void ItemList::select(int index) {
  if (index < 0 || index >= item_count()) index = -1;
  if (index == selected_) return;
  selected_ = index;
  queue_redraw();
}

float ItemList::row_height() const {
  // At least 1, because item_at divides by it.
  return std::max(1.f, theme_constant("row_height"));
}

int ItemList::item_at(Vec2 local) const {
  if (local.x < 0 || local.x >= size().x || local.y < 0) return -1;
  // With rows 30 tall, y = 65 gives floor(2.17) = 2: the third item, or -1 in a list of two.
  const int index = int(std::floor(local.y / row_height()));
  return index < item_count() ? index : -1;
}

Rect ItemList::item_rect(int index) const {
  return {0, float(index) * row_height(), size().x, row_height()};
}

Vec2 ItemList::content_minimum_size() const {
  // No width is asked for: draw shortens a long item to the width the list is given.
  return {0, float(item_count()) * row_height()};
}

void ItemList::set_hovered(int index) {
  if (index == hovered_) return;
  hovered_ = index;
  queue_redraw();
}

void ItemList::gui_input(InputEvent& event) {
  const Vec2 local = global_transform().inverse(event.position);
  if (event.kind == InputEvent::Kind::POINTER_MOTION) {
    set_hovered(item_at(local));
    return;
  }
  if (!event.is_left_press()) return;
  // Taken even below the last row or in a disabled list, so the press goes no further.
  event.handled = true;
  const int index = item_at(local);
  if (index < 0 || is_disabled_in_tree()) return;
  // Pressing the selected row again is not reported as a selection.
  if (index != selected_) {
    select(index);
    item_selected.emit(index);
  }
  // The first press of a double click has already selected the row, so the second normally only
  // activates it.
  if (event.clicks >= 2) item_activated.emit(index);
}

FontKey ItemList::font_key() const {
  return {std::max(1, theme_font_size("font_size")), 0, theme_font_weight("font")};
}

void ItemList::draw(Painter& painter) {
  TextEngine* engine = text_engine();
  const float pad = theme_constant("h_padding");
  const Color normal = theme_color("font_color"), chosen = theme_color("font_selected_color");
  for (int i = 0; i < item_count(); ++i) {
    const Rect row = item_rect(i);
    if (i == selected_) {
      painter.style_box(row, theme_style("selected"));
    } else if (i == hovered_) {
      painter.style_box(row, theme_style("hovered"));
    }
    if (!engine || items_[size_t(i)].empty()) continue;
    // A row 200 wide with padding 8 leaves 184 pixels for the text; the lower bound of 1 covers
    // rows narrower than their padding.
    std::shared_ptr<const TextLayout> text = ellipsize(engine->layout(items_[size_t(i)], font_key()),
                                                       int(std::floor(std::max(1.f, row.w - 2 * pad))), 1);
    const Color c = i == selected_ ? chosen : normal;
    painter.text(text, {row.x + pad, row.y + std::floor((row.h - float(text->height())) / 2)},
                 {{c.r, c.g, c.b, c.a}, {0, 0, 0, 0}});
  }
}

}  // namespace wf::ui
