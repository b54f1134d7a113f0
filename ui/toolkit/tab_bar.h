// A row of tabs of which one is current: pressing an enabled tab makes it
// current. Theme type "TabBar": styles "tab_selected", "tab_unselected",
// "tab_hovered", "tab_disabled" and their font colours, "h_separation".
#pragma once

#include <string>
#include <vector>

#include "platform/signal.h"
#include "toolkit/control.h"
#include "toolkit/font_library.h"

namespace wf::ui {

class TabBar : public Control {
 public:
  explicit TabBar(std::string name = "TabBar");

  // The first tab added becomes current.
  int add_tab(std::string title);
  int tab_count() const { return int(tabs_.size()); }
  void set_tab_title(int tab, std::string title);
  const std::string& tab_title(int tab) const;
  void set_tab_disabled(int tab, bool disabled);
  bool is_tab_disabled(int tab) const;
  // -1 while there are no tabs; out-of-range tabs are ignored.
  int current_tab() const { return current_; }
  void set_current_tab(int tab);
  // Where a tab stands, in the bar's coordinates.
  Rect tab_rect(int tab) const;
  int tab_at(Vec2 local) const;

  std::string_view theme_type() const override { return "TabBar"; }
  Vec2 content_minimum_size() const override;
  void gui_input(InputEvent& event) override;
  void draw(Painter& painter) override;

  Signal<int> tab_changed;
  Signal<int> tab_clicked;

 private:
  struct Tab {
    std::string title;
    bool disabled = false;
  };
  FontKey font_key() const;
  float tab_width(int tab) const;

  std::vector<Tab> tabs_;
  int current_ = -1;
  int hovered_ = -1;
};

}  // namespace wf::ui
