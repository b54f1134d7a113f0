// The longest page of every manuscript folder (each region's stories, each
// chapter of roadside events, the merchants, the characters' stories) on the
// journey page, with an enemy preview below it as on a fight's page: every
// line of it can be brought into view, and the drag, the wheel and the keys
// move it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "components/enemy_preview_card.h"
#include "components/scrolling_text.h"
#include "journey_rig.h"
#include "run/event_manuscript.h"
#include "screens/journey_event_panel.h"
#include "screens/journey_screen.h"
#include "toolkit/rich_text_label.h"

namespace wf {
namespace {

using journey_testing::journey_snapshot;
using journey_testing::JourneyRig;

// Folder (relative to content/game) -> the text of its longest page.
std::map<std::string, std::string> longest_pages() {
  namespace fs = std::filesystem;
  const char* source = std::getenv("WF_SOURCE_DIR");
  const fs::path root = fs::path(source ? source : ".") / "content" / "game";
  std::map<std::string, std::string> longest;
  for (const fs::directory_entry& file : fs::recursive_directory_iterator(root)) {
    if (file.path().extension() != ".md") continue;
    const Manuscript manuscript = EventManuscript::read(file.path().string());
    EXPECT_TRUE(manuscript.ok()) << manuscript.error;
    std::string& kept = longest[fs::relative(file.path().parent_path(), root).string()];
    for (const ManuscriptPage& page : manuscript.pages)
      if (page.text.size() > kept.size()) kept = page.text;
  }
  return longest;
}

Value page_snapshot(const std::string& text) {
  const Dict event{{"uid", "e1"},     {"node", "start"},         {"title", "页"},
                   {"text", text},    {"choices", Array{}},      {"enemy_id", JourneyRig::CROW}};
  Value snapshot = journey_snapshot();
  snapshot.as_dict().set("events", Dict{{"current", event}});
  return snapshot;
}

EventPanel& event_panel(JourneyScreen& screen) {
  for (SessionPanel* panel : screen.panels())
    if (auto* event = dynamic_cast<EventPanel*>(panel)) return *event;
  throw std::logic_error("the journey page has no event panel");
}

TEST(PageTextFit, TheLongestPageOfEveryFolderCanBeReadToItsLastLine) {
  const std::map<std::string, std::string> pages = longest_pages();
  ASSERT_GE(pages.size(), 10u);
  // The canvas keeps its design size in any window, so the smallest window lays
  // the page out as the largest does; both are checked all the same.
  for (const auto& [width, height] : {std::pair{1600, 900}, std::pair{640, 360}}) {
    JourneyRig rig("page_text_fit");
    rig.window.resize(width, height);
    JourneyScreen& screen = rig.open();
    EventPanel& panel = event_panel(screen);
    for (const auto& [folder, text] : pages) {
      SCOPED_TRACE(folder + " at " + std::to_string(width) + "x" + std::to_string(height));
      rig.show(page_snapshot(text));
      rig.window.frame();
      ScrollingText& area = panel.text_scroll();
      const ui::RichTextLabel& label = panel.text();
      ASSERT_TRUE(panel.is_visible_in_tree());
      // The label is as tall as its text: nothing is cut at its bottom.
      EXPECT_GE(label.size().y + 0.5f, float(label.content_height()));
      // The window onto it lies inside the panel, above the enemy preview.
      EXPECT_GT(area.size().y, 60.f);
      EXPECT_LE(area.position().y + area.size().y, panel.enemy_preview().position().y);
      EXPECT_LE(panel.global_rect().bottom(), 900.f);
      // Its last line comes into view.
      area.scroll_to(area.max_offset());
      EXPECT_NEAR(label.position().y + label.size().y, area.size().y, 0.5f);
      area.scroll_to(0);
    }
  }
}

TEST(PageTextFit, ALongPageMovesByDragWheelAndKeysAndANewPageStartsAtItsTop) {
  JourneyRig rig("page_text_scroll");
  JourneyScreen& screen = rig.open();
  EventPanel& panel = event_panel(screen);
  std::string text;
  for (int i = 0; i < 40; ++i) text += "雪落在祠前的石阶上，一层压着一层。\n";
  rig.show(page_snapshot(text));
  rig.window.frame();
  ScrollingText& area = panel.text_scroll();
  ASSERT_GT(area.max_offset(), 200.f);
  EXPECT_GT(area.thumb().h, 0.f);
  const ui::Vec2 centre = area.global_transform().apply(area.size() * 0.5f);

  // A drag up by 100 moves the text up by as much; a press that barely moves does not.
  rig.window.pointer(ui::InputEvent::Kind::POINTER_PRESS, centre);
  rig.window.pointer(ui::InputEvent::Kind::POINTER_MOTION, centre + ui::Vec2{0, -3});
  EXPECT_EQ(area.offset(), 0.f);
  rig.window.pointer(ui::InputEvent::Kind::POINTER_MOTION, centre + ui::Vec2{0, -100});
  rig.window.pointer(ui::InputEvent::Kind::POINTER_RELEASE, centre + ui::Vec2{0, -100});
  EXPECT_NEAR(area.offset(), 100.f, 0.5f);

  ui::InputEvent wheel;
  wheel.kind = ui::InputEvent::Kind::POINTER_WHEEL;
  wheel.position = wheel.window_position = centre;
  wheel.wheel = {0, 1};
  rig.window.loop->input().dispatch(wheel);
  EXPECT_NEAR(area.offset(), 100.f - ui::ScrollArea::WHEEL_STEP, 0.5f);

  auto key = [&](SDL_Keycode code) {
    ui::InputEvent e;
    e.kind = ui::InputEvent::Kind::KEY;
    e.key = code;
    e.pressed = true;
    rig.window.loop->input().dispatch(e);
  };
  key(SDLK_END);
  EXPECT_EQ(area.offset(), area.max_offset());
  key(SDLK_HOME);
  EXPECT_EQ(area.offset(), 0.f);
  key(SDLK_PAGEDOWN);
  EXPECT_GT(area.offset(), ui::ScrollArea::KEY_STEP);
  key(SDLK_UP);
  key(SDLK_DOWN);
  key(SDLK_DOWN);
  EXPECT_GT(area.offset(), ui::ScrollArea::KEY_STEP * 2);

  // The same page again keeps the reader's place; another page starts at its top.
  const float kept = area.offset();
  rig.show(page_snapshot(text));
  EXPECT_EQ(area.offset(), kept);
  rig.show(page_snapshot(text + "完。"));
  EXPECT_EQ(area.offset(), 0.f);
}

}  // namespace
}  // namespace wf
