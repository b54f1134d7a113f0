/*
 * Measures, draws and switches a row of tabs laid from left to right. Positions are not stored:
 * tab_rect adds up the measured widths of the tabs before it on each call, and hit testing,
 * drawing and the minimum size rest on those same widths. A left press goes from gui_input through
 * tab_at to set_current_tab, which asks for a redraw and emits tab_changed. The current and
 * hovered indices are -1 when no tab has that role.
 */
#include "toolkit/tab_bar.h"

#include <algorithm>
#include <cmath>

#include "toolkit/input_event.h"
#include "toolkit/painter.h"
#include "toolkit/text_layout.h"
#include "toolkit/text_renderer.h"

namespace wf::ui {

TabBar::TabBar(std::string name) : Control(std::move(name)) {
  mouse_exited.connect([this] {
    hovered_ = -1;
    queue_redraw();
  });
}

int TabBar::add_tab(std::string title) {
  tabs_.push_back({std::move(title)});
  // Set directly, so the first tab becomes current without tab_changed being emitted.
  if (current_ < 0) current_ = 0;
  update_minimum_size();
  return int(tabs_.size()) - 1;
}

void TabBar::set_tab_title(int tab, std::string title) {
  if (tab < 0 || tab >= tab_count()) return;
  tabs_[size_t(tab)].title = std::move(title);
  update_minimum_size();
}

const std::string& TabBar::tab_title(int tab) const {
  static const std::string none;
  return tab >= 0 && tab < tab_count() ? tabs_[size_t(tab)].title : none;
}

void TabBar::set_tab_disabled(int tab, bool disabled) {
  if (tab < 0 || tab >= tab_count()) return;
  tabs_[size_t(tab)].disabled = disabled;
  queue_redraw();
}

bool TabBar::is_tab_disabled(int tab) const {
  return tab >= 0 && tab < tab_count() && tabs_[size_t(tab)].disabled;
}

void TabBar::set_current_tab(int tab) {
  // Choosing the current tab again emits nothing. A disabled tab is accepted here; gui_input is
  // what refuses it.
  if (tab < 0 || tab >= tab_count() || tab == current_) return;
  current_ = tab;
  queue_redraw();
  tab_changed.emit(tab);
}

FontKey TabBar::font_key() const {
  return {std::max(1, theme_font_size("font_size")), 0, FontWeight::REGULAR};
}

float TabBar::tab_width(int tab) const {
  TextEngine* engine = text_engine();
  const float text = engine ? float(engine->line_width(tabs_[size_t(tab)].title, font_key())) : 0;
  // Only these two styles count for the width, so hovering or disabling a tab does not shift its
  // neighbours.
  const StyleBox& style = theme_style(tab == current_ ? "tab_selected" : "tab_unselected");
  return text + style.content.size().x;
}

Rect TabBar::tab_rect(int tab) const {
  if (tab < 0 || tab >= tab_count()) return {};
  const float separation = theme_constant("h_separation");
  float x = 0;
  // With widths 40 and 50 and a separation of 4, tab 2 starts at 40 + 4 + 50 + 4 = 98.
  for (int i = 0; i < tab; ++i) x += tab_width(i) + separation;
  return {x, 0, tab_width(tab), size().y};
}

int TabBar::tab_at(Vec2 local) const {
  for (int i = 0; i < tab_count(); ++i)
    if (tab_rect(i).contains(local)) return i;
  return -1;
}

Vec2 TabBar::content_minimum_size() const {
  TextEngine* engine = text_engine();
  const StyleBox& style = theme_style("tab_selected");
  Vec2 out{0, (engine ? float(engine->line_height(font_key())) : 0) + style.content.size().y};
  for (int i = 0; i < tab_count(); ++i) out.x += tab_width(i) + (i ? theme_constant("h_separation") : 0);
  return out;
}

void TabBar::gui_input(InputEvent& event) {
  if (!event.is_pointer()) return;
  const int under = tab_at(global_transform().inverse(event.position));
  if (event.kind == InputEvent::Kind::POINTER_MOTION && under != hovered_) {
    hovered_ = under;
    queue_redraw();
  }
  if (!event.is_left_press()) return;
  // A left press counts as handled even when it lands between tabs or on a disabled one.
  event.handled = true;
  if (under < 0 || is_tab_disabled(under) || is_disabled_in_tree()) return;
  // Emitted also for the tab that is already current, and before current_ changes, so a handler
  // still reads the old tab.
  tab_clicked.emit(under);
  set_current_tab(under);
}

void TabBar::draw(Painter& painter) {
  TextEngine* engine = text_engine();
  const bool all_disabled = is_disabled_in_tree();
  for (int i = 0; i < tab_count(); ++i) {
    const bool disabled = all_disabled || tabs_[size_t(i)].disabled;
    // Selected wins over disabled, and disabled over hovered, so the current tab keeps its look
    // even when the whole bar is disabled.
    const char* state = i == current_   ? "selected"
                        : disabled      ? "disabled"
                        : i == hovered_ ? "hovered"
                                        : "unselected";
    const std::string style_name = std::string("tab_") + state;
    const std::string color_name = std::string("font_") + state + "_color";
    const Rect r = tab_rect(i);
    const StyleBox style = theme_style(style_name);
    painter.style_box(r, style);
    if (!engine) continue;
    auto text = engine->layout(tabs_[size_t(i)].title, font_key());
    const Rect inner = style.content.shrink(r);
    const Color c = theme_color(color_name);
    painter.text(text,
                 {inner.x + std::floor((inner.w - float(text->width())) / 2),
                  inner.y + std::floor((inner.h - float(text->height())) / 2)},
                 {{c.r, c.g, c.b, c.a}, {0, 0, 0, 0}});
  }
}

}  // namespace wf::ui
