/*
 * Makes each piece as a child of the page it is given and returns a bare pointer for later
 * changes. Call backdrop first, so that what is made afterwards stands over the picture.
 */
#include "screens/page_layout.h"

#include "screens/scene_picture.h"
#include "toolkit/container.h"
#include "toolkit/item_list.h"
#include "toolkit/label.h"
#include "toolkit/scroll_area.h"

namespace wf {

ScenePicture* PageLayout::backdrop(ui::Control& page, ui::Color wash) {
  auto* picture = page.make_child<ScenePicture>();
  // Read once, so the page needs its size before this call.
  picture->set_size(page.size());
  picture->set_wash(wash);
  return picture;
}

ui::Label* PageLayout::heading(ui::Control& page, std::string text) {
  auto* title = page.make_child<ui::Label>(std::move(text), "Title");
  title->set_theme_type_variation("HeaderLabel");
  title->add_font_size_override("font_size", 42);
  title->set_position({70, 44});
  return title;
}

ui::ItemList* PageLayout::list_panel(ui::Control& page, const ui::Rect& rect, const std::string& name) {
  auto* panel = page.make_child<ui::PanelContainer>("ListPanel");
  panel->set_rect(rect);
  // Only the panel gets the rectangle; the name "Records" gives "RecordsScroll" inside it.
  return panel->make_child<ui::ScrollArea>(name + "Scroll")->make_child<ui::ItemList>(name);
}

}  // namespace wf
