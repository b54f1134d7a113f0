// The game's own talents on screen as a player meets them: the journey page's
// talents with a counted notice among them, a draw of three, a talent's
// details whose counters follow the run, a list long enough to page and the
// replacement of a slotted talent; at the design size and in the smallest
// window, compared with golden images.
#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "components/icon_slot.h"
#include "components/talent_card.h"
#include "components/talents_panel.h"
#include "content/content_catalog.h"
#include "engine/game_engine.h"
#include "fixtures/fixture_texts.h"
#include "headless.h"
#include "modals/content_modal.h"
#include "modals/draw_modal.h"
#include "modals/talent_replacement_modal.h"
#include "model/definitions/definition_table.h"
#include "screens/journey_screen.h"
#include "screens_rig.h"
#include "shell/details_popup.h"
#include "toolkit/button.h"
#include "toolkit/label.h"
#include "toolkit/rich_text_label.h"
#include "toolkit/text_layout.h"

namespace wf {
namespace {

using screens_testing::ScreensRig;
using ::testing::HasSubstr;
using ::testing::Not;

// The talents the game has, and the notice whose lines count the run.
const char* const REAL_TALENTS[] = {"T64",
                                    "T66",
                                    "T67",
                                    "T183",
                                    "T272",
                                    "T86",
                                    "T42",
                                    "talent.white_rabbit_notice",
                                    "talent.heart_crown",
                                    "talent.lost_soul"};
constexpr const char* NOTICE = "talent.white_rabbit_notice";

void real_talents(fixtures::SessionRig& game) {
  DefinitionTable table;
  register_content(table);
  for (const char* id : REAL_TALENTS) game.f.content.add(table.make(id, &fixtures::shipped_texts()));
  for (int i = 0; i < 8; ++i) game.f.content.talent({.id = Id("T.filler" + std::to_string(i))});
}

struct TalentFrames : ::testing::Test {
  ScreensRig rig{"talent_frames", real_talents};
  void SetUp() override {
    rig.start_journey();
    rig.frame();
  }
  void own(const std::vector<std::string>& ids) {
    rig.game.settle_bare([ids](GameEngine& engine) {
      for (const std::string& id : ids)
        engine.state.instances.push_back(engine.state.make_numbered(Id(id), Id("player")));
      engine.rebuild();
    });
    rig.frame(2);
  }
  void slots(double count) {
    rig.game.settle_bare([count](GameEngine& engine) {
      engine.state.player().stats.base.set(Id("talent_slots"), count);
      engine.rebuild();
    });
    rig.frame(2);
  }
  // The character's own count of a memory goal, as its hooks keep it.
  void remember(const char* goal, double count) {
    rig.game.settle_bare([goal, count](GameEngine& engine) {
      for (const InstanceRef& instance : engine.state.instances)
        if (instance->definition_id == engine.state.character_id) {
          instance->edit_progress().set(Id(goal), count);
          return;
        }
      // The fixture's start makes no instance of the character: its progress needs one.
      InstanceRef character = engine.state.make_numbered(engine.state.character_id, Id("player"));
      character->edit_progress().set(Id(goal), count);
      engine.state.instances.push_back(std::move(character));
    });
    rig.frame(2);
  }
  void show_round(const std::vector<std::string>& ids) {
    rig.game.settle_bare([ids](GameEngine& engine) {
      DrawState& draw = engine.state.draw;
      draw.candidates.clear();
      for (const std::string& id : ids) draw.candidates.push_back(Id(id));
      draw.suspended = false;
      draw.chances = 2;
    });
    rig.frame(2);
  }
  TalentsPanel& panel() {
    auto* screen = rig.page<JourneyScreen>();
    for (SessionPanel* panel : screen->panels())
      if (auto* talents = dynamic_cast<TalentsPanel*>(panel)) return *talents;
    throw std::logic_error("no talents panel");
  }
  template <class Body>
  Body* body() const {
    UIScreen* top = rig.top_modal();
    return top ? dynamic_cast<Body*>(top->find("Center/Body")) : nullptr;
  }
  // The frame at the design size against its golden; with `small`, also the
  // whole smallest window, where the canvas is shown at four tenths.
  void expect_golden(const std::string& name, bool small = false) {
    SDL_Surface* frame = rig.picture();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(ui::testing::compare_with_golden(frame, name), "");
    SDL_FreeSurface(frame);
    if (!small) return;
    rig.window.resize(640, 360);
    rig.frame(2);
    SDL_Surface* window = rig.window.window->read_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ui::testing::compare_with_golden(window, name + "_small"), "");
    SDL_FreeSurface(window);
    rig.window.resize(1600, 900);
    rig.frame(2);
  }
  ContentPanel* open_details(int slot) {
    rig.click(panel().slot(slot));
    rig.frame(3);
    return body<ContentPanel>();
  }
};

// The lines as laid out in the card, without the joiners that hold counters together.
std::vector<std::string> card_lines(const TalentCard& card) {
  std::vector<std::string> lines;
  for (std::string line : ui::testing::line_texts(*card.effects().layout())) {
    for (size_t at; (at = line.find("\u2060")) != std::string::npos;) line.erase(at, 3);
    lines.push_back(line);
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "|";
  return out;
}

TEST_F(TalentFrames, TheTalentsOfARunWithTheNoticesCountsInItsDetails) {
  slots(8);
  own({"T64", "T66", "T67", "T272", NOTICE});
  remember("kills", 3);
  EXPECT_EQ(panel().title().text(), "天赋 4 / 8") << "the notice takes no slot";
  rig.hover(panel().slot(4));
  rig.frame(3);
  const DetailsPopup& callout = rig.navigator->details();
  EXPECT_THAT(callout.message(), HasSubstr("击败7名挡路的敌人 [3/7]"));
  // The quality is stamped as a seal, not written before the tags.
  ASSERT_TRUE(callout.seal().is_visible());
  EXPECT_FALSE(callout.seal().text().empty());
  EXPECT_THAT(callout.message(), Not(HasSubstr(callout.seal().text() + "  ")));
  expect_golden("talents_panel_real");
}

TEST_F(TalentFrames, ADrawOfThreeShowsQualityTagsAndLinesOfEach) {
  slots(8);
  own({"T272"});
  show_round({"T64", "T183", "T272"});
  DrawPanel* draw = body<DrawPanel>();
  ASSERT_NE(draw, nullptr);
  const TalentCard& notes = *draw->cards()[0];
  EXPECT_EQ(notes.quality_label().text(), "SR");
  EXPECT_EQ(notes.tags_label().text(), "旅行 求知");
  EXPECT_THAT(joined(card_lines(notes)), HasSubstr("3. 每前进6步，三围永久+3×求知天赋数。"));
  EXPECT_TRUE(draw->cards()[2]->owned_marker().is_visible());
  expect_golden("talent_draw_real", true);
}

TEST_F(TalentFrames, TheDetailsCountFollowTheRunAndNoCounterIsBrokenAcrossLines) {
  slots(8);
  own({"T64", NOTICE});
  remember("kills", 2);
  ContentPanel* details = open_details(1);
  ASSERT_NE(details, nullptr);
  const TalentCard& card = details->card();
  ASSERT_TRUE(card.is_visible());
  EXPECT_THAT(joined(card_lines(card)), HasSubstr("[2/7]"));
  // A goal met while the details stay open: the next snapshot shows it.
  remember("kills", 5);
  remember("lost", 9);
  ASSERT_EQ(body<ContentPanel>(), details);
  EXPECT_THAT(joined(card_lines(card)), HasSubstr("[5/7]"));
  EXPECT_THAT(joined(card_lines(card)), HasSubstr("[迷失：7/7]")) << "a count is shown up to its goal";
  // The card is narrower than the longest goal: it breaks before the counter.
  for (const std::string& line : card_lines(card)) {
    SCOPED_TRACE(line);
    EXPECT_EQ(line.find('[') == std::string::npos, line.find(']') == std::string::npos);
  }
  expect_golden("talent_details_real");
}

// Names in corner brackets and counters alike stay on one line of a narrow card.
TEST_F(TalentFrames, ADrawBreaksItsLinesBeforeANameNeverWithinIt) {
  show_round({"T86", "T42"});
  DrawPanel* draw = body<DrawPanel>();
  ASSERT_NE(draw, nullptr);
  EXPECT_THAT(joined(card_lines(*draw->cards()[1])), HasSubstr("持有「智海无涯」时"))
      << "the partner by its name";
  for (const TalentCard* card : draw->cards())
    for (const std::string& line : card_lines(*card)) {
      SCOPED_TRACE(line);
      const size_t last_open = line.rfind("「"), first_close = line.find("」");
      EXPECT_TRUE(last_open == std::string::npos || last_open < line.rfind("」")) << "a name left open";
      EXPECT_TRUE(first_close == std::string::npos || line.find("「") < first_close)
          << "a name closed unopened";
    }
}

TEST_F(TalentFrames, AFullListPagesAndAPickIntoIt) {
  slots(12);
  own({"T64", "T66", "T67", "T272", NOTICE, "talent.heart_crown"});
  own({"T.filler0", "T.filler1", "T.filler2", "T.filler3", "T.filler4", "T.filler5", "T.filler6",
       "T.filler7"});
  EXPECT_EQ(panel().pages(), 2);
  rig.click(panel().next());
  EXPECT_EQ(panel().page, 1);
  expect_golden("talents_page_two");

  show_round({"T66", "T183", "T272"});
  rig.click(*body<DrawPanel>()->cards()[1]);
  rig.frame(3);
  auto* replacement = body<TalentReplacementPanel>();
  ASSERT_NE(replacement, nullptr);
  EXPECT_EQ(replacement->incoming().text(), "新天赋「轻装快步」");
  expect_golden("talent_replacement_real", true);
}

}  // namespace
}  // namespace wf
