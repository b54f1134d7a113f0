// A column of one-line items of which at most one is selected: a press selects
// the item under it and a double press activates it. Each row is the theme's
// "row_height" tall and the list as tall as its rows, so a ScrollArea around a
// long list scrolls it (the wheel goes on to it). Theme type "ItemList":
// styles "selected" and "hovered" behind a row, colours "font_color" and
// "font_selected_color", font size "font_size", constant "h_padding".
#pragma once

#include <string>
#include <vector>

#include "platform/signal.h"
#include "toolkit/control.h"
#include "toolkit/font_library.h"

namespace wf::ui {

class ItemList : public Control {
 public:
  explicit ItemList(std::string name = "ItemList");

  int add_item(std::string text);
  void clear();
  int item_count() const { return int(items_.size()); }
  const std::string& item_text(int index) const { return items_.at(size_t(index)); }
  // Selects without telling `item_selected`; -1 or an index out of range selects none.
  void select(int index);
  int selected() const { return selected_; }
  // The row under a point of the list's own coordinates, or -1.
  int item_at(Vec2 local) const;
  Rect item_rect(int index) const;
  float row_height() const;

  std::string_view theme_type() const override { return "ItemList"; }
  Vec2 content_minimum_size() const override;
  void gui_input(InputEvent& event) override;
  void draw(Painter& painter) override;

  Signal<int> item_selected;   // by a press
  Signal<int> item_activated;  // by a double press

 private:
  FontKey font_key() const;
  void set_hovered(int index);

  std::vector<std::string> items_;
  int selected_ = -1;
  int hovered_ = -1;
};

}  // namespace wf::ui
