// What the pages outside a run share: a washed picture behind them, the
// heading at their top left, and a framed list that scrolls.
#pragma once

#include <string>

#include "toolkit/geometry.h"

namespace wf::ui {
class Control;
class ItemList;
class Label;
}  // namespace wf::ui

namespace wf {

class ScenePicture;

struct PageLayout {
  static ScenePicture* backdrop(ui::Control& page, ui::Color wash);
  static ui::Label* heading(ui::Control& page, std::string text);
  // A "ListPanel" at the rectangle holding "<name>Scroll/<name>".
  static ui::ItemList* list_panel(ui::Control& page, const ui::Rect& rect, const std::string& name);
};

}  // namespace wf
