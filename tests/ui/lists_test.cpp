/*
 * Sends presses and wheel turns through the input of a headless window to an item list inside a
 * scroll area, and checks selection, signals and scroll offsets. The list is moved by the area, so
 * a press has to be aimed at where a row stands after scrolling. Further tests cover the layout of
 * wrapped text beside the scroll bar and the click count of a translated mouse event. Sizes change
 * during a frame, so a frame is run after each change of content before they are read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless.h"
#include "toolkit/item_list.h"
#include "toolkit/label.h"
#include "toolkit/scroll_area.h"

namespace wf::ui {
namespace {

using ::testing::ElementsAre;

// A list of rows in a scroll area of 300 × 230, laid out.
struct ListWindow : testing::ThemedWindow {
  ListWindow() {
    area = canvas().make_child<ScrollArea>();
    area->set_rect({100, 100, 300, 230});
    list = area->make_child<ItemList>();
    for (int i = 0; i < 10; ++i) list->add_item("第" + std::to_string(i + 1) + "局");
    list->item_selected.connect([this](int i) { events.push_back("selected " + std::to_string(i)); });
    list->item_activated.connect([this](int i) { events.push_back("activated " + std::to_string(i)); });
    // Rows and sizes are only settled by a frame, and press_row and the tests read them.
    frame();
  }
  // A press on the middle of a row as the area shows it now.
  void press_row(int index, int clicks = 1) {
    // item_rect is in the list's own coordinates. The global transform includes the scrolling, so
    // the press lands on the row where it stands now.
    const Rect row = list->global_transform().apply(list->item_rect(index));
    for (auto kind : {InputEvent::Kind::POINTER_PRESS, InputEvent::Kind::POINTER_RELEASE}) {
      InputEvent e;
      e.kind = kind;
      e.clicks = clicks;
      e.position = e.window_position = {row.x + row.w / 2, row.y + row.h / 2};
      loop->input().dispatch(e);
    }
  }
  // Negative steps scroll towards the end and positive ones back to the start. The position lies
  // inside the area, which spans 100 to 400 across and 100 to 330 down.
  void wheel(float steps) {
    InputEvent e;
    e.kind = InputEvent::Kind::POINTER_WHEEL;
    e.wheel = {0, steps};
    e.position = e.window_position = {200, 200};
    loop->input().dispatch(e);
  }
  ScrollArea* area;
  ItemList* list;
  std::vector<std::string> events;
};

TEST(ItemListInput, APressSelectsADoublePressActivatesAndSelectingByCodeIsSilent) {
  ListWindow w;
  EXPECT_EQ(w.list->size().y, 10 * w.list->row_height()) << "as tall as its rows";
  w.press_row(2);
  w.press_row(2);  // already chosen: nothing new
  // Press and release both carry the count of 2, yet the row is selected once and activated once,
  // in that order.
  w.press_row(3, 2);
  EXPECT_THAT(w.events, ElementsAre("selected 2", "selected 3", "activated 3"));
  EXPECT_EQ(w.list->selected(), 3);
  w.list->select(1);
  // An index outside the rows clears the selection, which then reads -1.
  w.list->select(42);
  EXPECT_EQ(w.list->selected(), -1);
  EXPECT_EQ(w.events.size(), 3u);
  w.list->set_disabled(true);
  // A disabled list ignores even a double press, so no event is added.
  w.press_row(0, 2);
  EXPECT_EQ(w.events.size(), 3u);
}

TEST(ScrollAreaInput, TheWheelOverTheListScrollsWithinTheContent) {
  ListWindow w;
  // The largest offset: the height of the ten rows less the 230 that the area shows.
  const float end = 10 * w.list->row_height() - 230;
  w.wheel(-1);
  EXPECT_EQ(w.area->offset(), ScrollArea::WHEEL_STEP);
  EXPECT_EQ(w.list->position().y, -ScrollArea::WHEEL_STEP);
  // Far more than the content allows, so the offset stops at the end.
  w.wheel(-100);
  EXPECT_EQ(w.area->offset(), end);
  // What the wheel brought into view takes the press.
  w.press_row(9);
  EXPECT_EQ(w.list->selected(), 9);
  w.wheel(100);
  EXPECT_EQ(w.area->offset(), 0);
  w.area->ensure_visible(w.list->item_rect(8));
  // Scrolls no further than needed: the bottom of row 8, at nine row heights, meets the bottom
  // edge of the area.
  EXPECT_EQ(w.area->offset(), 9 * w.list->row_height() - 230);

  // Kept at the end as the content grows, until scrolled by hand.
  w.area->scroll_to_end();
  w.list->add_item("第11局");
  w.frame();
  EXPECT_EQ(w.area->offset(), 11 * w.list->row_height() - 230);
  // With no rows left the old offset would point past the content, so the next frame brings it
  // back to 0.
  w.list->clear();
  w.frame();
  EXPECT_EQ(w.area->offset(), 0);
  EXPECT_EQ(w.list->size().y, 230) << "never shorter than the area";
}

TEST(ScrollAreaLayout, WrappedTextTooTallForTheAreaIsLaidOutBesideTheBarAtTheHeightItNeeds) {
  testing::ThemedWindow w;
  auto* area = w.canvas().make_child<ScrollArea>();
  area->set_rect({0, 0, 200, 100});
  auto* text = area->make_child<Label>(testing::PARAGRAPH);
  text->set_autowrap(true);
  w.frame();
  // The bar takes its gutter from the width, and the text wraps at what is left. Its height must
  // be the one for this narrower width, or the last lines would be cut off.
  EXPECT_EQ(text->size().x, 200 - ScrollArea::GUTTER);
  EXPECT_GT(text->size().y, 100);
  EXPECT_EQ(text->size().y, text->minimum_size().y);
  EXPECT_GT(area->thumb().h, 0);
  // Text that fits takes the whole width and shows no bar.
  text->set_text("短句。");
  w.frame();
  EXPECT_EQ(text->size().x, 200);
  // Text shorter than the area is stretched to the area's height.
  EXPECT_EQ(text->size().y, 100);
  EXPECT_EQ(area->thumb().h, 0);
}

TEST(InputTranslation, ADoubleClickCarriesItsCount) {
  testing::ThemedWindow w;
  SDL_Event sdl{};
  sdl.type = SDL_MOUSEBUTTONDOWN;
  sdl.button.button = SDL_BUTTON_LEFT;
  sdl.button.clicks = 2;
  sdl.button.x = 10;
  sdl.button.y = 10;
  std::optional<InputEvent> event = w.loop->input().translate(sdl);
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->clicks, 2);
}

}  // namespace
}  // namespace wf::ui
