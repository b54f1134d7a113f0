/*
 * Opens the end-of-run modal in the real interface and checks the wording, paging and navigation
 * it offers. The fixture takes a snapshot of the running session, overwrites its belongings, gold
 * and level with fixed values, and hands it to the modal together with an overview dict. Tests
 * then read labels or click controls by path. Call open() before the accessors, since they look
 * below the modal pointer it stores. To vary the data, change the overview before open(), or pass
 * a callback that edits the snapshot.
 */
#include "modals/run_result.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/icon_slot.h"
#include "modals/page_bar.h"
#include "model/definitions/content_definition.h"
#include "presentation/settings_store.h"
#include "screens_rig.h"
#include "session/game_session.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/fit_label.h"
#include "toolkit/grid_container.h"
#include "toolkit/label.h"
#include "toolkit/rich_text_label.h"

namespace wf {
namespace {

using screens_testing::ScreensRig;
using ::testing::ElementsAre;
using Kind = ContentDefinition::Kind;

// The id is built from the uid, so "strike" becomes "T.result.strike". The loadout in open()
// refers to an item by that id, while the item modal is later asked for it by uid.
Dict owned_entry(const std::string& uid, Kind kind, std::string name, int64_t quantity = 1,
                 bool equipped = false) {
  return Dict{
      {"uid", uid},           {"id", "T.result." + uid}, {"name", std::move(name)}, {"kind", int64_t(kind)},
      {"quantity", quantity}, {"equipped", equipped}};
}

// Titles count from 1, so a list of 13 ends in a title with 13, which the paging test looks for on
// the last page. A count of 0 gives an empty list.
Array history(const char* title, int count) {
  Array out;
  for (int i = 1; i <= count; ++i)
    out.push_back(Dict{{"title", std::string(title) + std::to_string(i)}, {"detail", "推开了门"}});
  return out;
}

// A defeat on the fixture run: a wheel of one action, thirty-three talents, a
// worn sword and herbs.
Dict defeat_summary() {
  // The numbers all differ, so a label showing the wrong field fails its test. The lists are sized
  // for the history tab: thirteen choices need several pages, and the empty events show the
  // placeholder.
  return Dict{{"victory", false},
              {"character", "旅人"},
              {"location", "白雾渡口"},
              {"illustration", "assets/illustrations/scenes/mist_road.webp"},
              {"opponent", "雾中狼"},
              {"defeat_text", ""},
              {"steps", 42},
              {"clears", 3},
              {"courtyard", 2},
              {"selected", 7},
              {"spent", 180},
              {"experience", 1234567},
              {"locations", history("渡口", 4)},
              {"events", Array{}},
              {"choices", history("岔路", 13)}};
}

struct ResultSheet : ::testing::Test {
  ScreensRig rig{"run_result"};
  RunResultModal* modal = nullptr;

  void SetUp() override { rig.start_journey(); }
  void open(Dict overview, std::function<void(Dict&)> edit = nullptr) {
    rig.navigator->open_modal(RunResultModal::SCENE);
    modal = rig.top<RunResultModal>();
    ASSERT_NE(modal, nullptr);
    Dict snapshot = rig.game.session().snapshot().as_dict();
    Array owned;
    // One talent more than the 32 slots a page shows, so the build needs a second page holding a
    // single item.
    for (int i = 0; i < 33; ++i) owned.push_back(owned_entry("t" + std::to_string(i), Kind::TALENT, "天赋"));
    owned.push_back(owned_entry("sword", Kind::EQUIPMENT, "旧剑", 1, true));
    // Two actions are owned but only the first is in the loadout, so a tick on both or on the
    // wrong one is noticed.
    owned.push_back(owned_entry("strike", Kind::ACTION, "重击"));
    owned.push_back(owned_entry("dodge", Kind::ACTION, "闪身"));
    snapshot.set("owned", std::move(owned));
    snapshot.set("loadout", Array{"T.result.strike"});
    snapshot.set("gold", 2500000);
    snapshot.set("level", 9);
    // Runs after the fixed values are set, so a test can override any of them, and before the
    // snapshot is moved into the modal.
    if (edit) edit(snapshot);
    modal->show(std::move(snapshot), std::move(overview));
    rig.frame();
  }
  template <class T = ui::Control>
  T& at(const std::string& path) {
    return rig.at<T>(path, modal);
  }
  std::string text(const std::string& path) { return at<ui::Label>(path).text(); }
  std::string rich(const std::string& path) { return at<ui::RichTextLabel>(path).text(); }
  ui::GridContainer& grid() {
    return *dynamic_cast<ui::GridContainer*>(modal->find("Frame/Columns/Record/Pages/BuildPage/BuildGrid"));
  }
  PageBar& pager() { return at<PageBar>("Frame/Columns/Record/Pager"); }
  // One string for each item slot in the grid: the count text, followed by "|worn" if the marker
  // is visible. A worn item without a count reads "|worn". Children without an icon slot are
  // skipped, so the size is the number of items on the page.
  std::vector<std::string> slot_counts() {
    std::vector<std::string> out;
    for (const auto& child : grid().children())
      if (auto* slot = dynamic_cast<IconSlot*>(child->find("Slot")))
        out.push_back(slot->count().text() + (slot->marker().is_visible() ? "|worn" : ""));
    return out;
  }
};

constexpr const char* STORY = "Frame/Columns/Story/";
constexpr const char* RECORD = "Frame/Columns/Record/";

TEST_F(ResultSheet, TellsTheOutcomeByVerdictOpponentAndDefeatText) {
  struct Case {
    const char* label;
    bool victory;
    const char* opponent;
    const char* defeat_text;
    const char* verdict;
    const char* outcome;
  };
  // The cases fix the precedence. A victory ignores the defeat text, a defeat text replaces both
  // the place and the opponent line, and an empty opponent drops only the second line.
  for (const Case& c : {
           Case{"victory", true, "雾中狼", "", "旅途完成", "你走过的道路，将留在这里。"},
           Case{"victory with a stray text", true, "", "雾里的话", "旅途完成", "你走过的道路，将留在这里。"},
           Case{"defeat", false, "", "", "旅途终止", "此行止步于白雾渡口。"},
           Case{"defeat by a foe", false, "雾中狼", "", "旅途终止",
                "此行止步于白雾渡口。\n最后的对手：雾中狼"},
           Case{"defeat told by the region", false, "雾中狼", "雾吞没了脚印。", "旅途终止", "雾吞没了脚印。"},
       }) {
    SCOPED_TRACE(c.label);
    Dict overview = defeat_summary();
    overview.set("victory", c.victory);
    overview.set("opponent", c.opponent);
    overview.set("defeat_text", c.defeat_text);
    open(std::move(overview));
    EXPECT_EQ(text(std::string(STORY) + "Verdict"), c.verdict);
    EXPECT_EQ(rich(std::string(STORY) + "Outcome"), c.outcome);
    // Only a defeat that has its own text reserves 180 units of height. The stray text in a
    // victory must leave the minimum at 0.
    const bool told = !c.victory && *c.defeat_text;
    EXPECT_EQ(at(std::string(STORY) + "Outcome").custom_minimum_size().y, told ? 180.f : 0.f);
    // All cases share one rig, so each closes its modal before the next opens another.
    rig.navigator->close_modal();
    rig.frame();
  }
}

TEST_F(ResultSheet, ShowsWhoWhereHighlightsAndWealth) {
  open(defeat_summary());
  // The name comes from the overview and the level from the snapshot.
  EXPECT_EQ(text(std::string(STORY) + "Character"), "旅人  Lv.9");
  EXPECT_EQ(text(std::string(STORY) + "Place"), "白雾渡口");
  EXPECT_EQ(rich(std::string(STORY) + "Highlights"),
            "[b]42[/b] 步走过的路\n[b]3[/b] 次阶段通关\n铃铛挑战 [b]2[/b] 层\n选取天赋 [b]7[/b] 张");
  EXPECT_EQ(text(std::string(RECORD) + "Wealth"), "持有 2500000G   购货支出 180G   累计经验 1234567");
  EXPECT_FALSE(pager().is_visible()) << "the attributes need no pages";
  // The compact number form applies as soon as it is switched on.
  rig.navigator->settings().set_compact_numbers(true);
  // Thousands are rounded, so 1234567 reads 1235k, while 180 is too small to shorten. The text is
  // read without reopening the modal or drawing a frame, so the label has to follow the setting at
  // once.
  EXPECT_EQ(text(std::string(RECORD) + "Wealth"), "持有 2500kG   购货支出 180G   累计经验 1235k");
  rig.navigator->settings().set_compact_numbers(false);
}

TEST_F(ResultSheet, PagesTheBuildPerKindAndMarksTheWheelAndWornItems) {
  open(defeat_summary());
  rig.click(at<ui::Button>(std::string(RECORD) + "Tabs/BuildTab"));
  EXPECT_TRUE(at<ui::Button>(std::string(RECORD) + "Tabs/BuildTab").is_pressed());
  EXPECT_FALSE(at<ui::Button>(std::string(RECORD) + "Tabs/AttributesTab").is_pressed());
  EXPECT_EQ(text(std::string(RECORD) + "Pages/BuildPage/BuildHead/BuildCount"), "天赋  33");
  EXPECT_EQ(slot_counts().size(), 32u);
  EXPECT_EQ(pager().label().text(), "1 / 2");
  rig.click(pager().next());
  EXPECT_EQ(slot_counts().size(), 1u);
  EXPECT_TRUE(pager().next().is_disabled());

  // Kind1 lists equipment, Kind2 actions and Kind3 consumables, of which the fixture owns none.
  const std::string kinds = std::string(RECORD) + "Pages/BuildPage/BuildHead/BuildKinds/Kind";
  rig.click(at<ui::Button>(kinds + "2"));
  // page() counts from 0 while the pager label counts from 1. The talents were left on their
  // second page, so a page carried over would show here.
  EXPECT_EQ(modal->page(), 0) << "a new kind starts on its first page";
  EXPECT_THAT(slot_counts(), ElementsAre("✓", "")) << "only the action on the wheel is ticked";
  EXPECT_EQ(at<ui::Button>(kinds + "2").theme_type_variation(), "InkButton");
  rig.click(at<ui::Button>(kinds + "1"));
  EXPECT_THAT(slot_counts(), ElementsAre("|worn"));
  rig.click(at<ui::Button>(kinds + "3"));
  EXPECT_EQ(text(std::string(RECORD) + "Pages/BuildPage/BuildHead/BuildCount"), "消耗品  0");
  EXPECT_EQ(text(std::string(RECORD) + "Pages/BuildPage/BuildGrid/Empty"), "未持有消耗品");

  rig.click(at<ui::Button>(kinds + "1"));
  rig.click(*dynamic_cast<IconSlot*>(grid().children()[0]->find("Slot")));
  // Stops here if another modal is on top, because the payload below is read from whichever one
  // that is.
  ASSERT_EQ(rig.modal_names().back(), "content_modal");
  EXPECT_EQ(Value(rig.top_modal()->payload), Value(Dict{{"uid", "sword"}, {"read_only", true}}));
}

TEST_F(ResultSheet, PagesTheHistorySixRowsAtATime) {
  open(defeat_summary());
  rig.click(at<ui::Button>(std::string(RECORD) + "Tabs/JourneyTab"));
  const std::string kinds = std::string(RECORD) + "Pages/HistoryPage/HistoryKinds/Kind";
  // Taken once and read again after paging, so the test relies on the container staying in place
  // while its rows change.
  ui::Control& rows = at(std::string(RECORD) + "Pages/HistoryPage/HistoryRows");
  rig.click(at<ui::Button>(kinds + "2"));
  EXPECT_EQ(pager().label().text(), "1 / 3");
  rig.click(pager().next());
  rig.click(pager().next());
  // Thirteen choices split into 6, 6 and 1, so two presses of next reach a page with one row. Its
  // number is 13, counted over the whole list and not within the page.
  ASSERT_EQ(rows.children().size(), 1u);
  EXPECT_EQ(dynamic_cast<ui::Label*>(rows.children()[0]->find("Number"))->text(), "13");
  EXPECT_EQ(dynamic_cast<ui::RichTextLabel*>(rows.children()[0]->find("Text"))->text(),
            "[b]岔路13[/b]\n推开了门");

  // An empty list still counts as one page, with nowhere to go in either direction.
  rig.click(at<ui::Button>(kinds + "1"));
  EXPECT_EQ(text(std::string(RECORD) + "Pages/HistoryPage/HistoryRows/Empty"), "本局尚无记录");
  EXPECT_EQ(pager().label().text(), "1 / 1");
  EXPECT_TRUE(pager().previous().is_disabled());
  EXPECT_TRUE(pager().next().is_disabled());
}

TEST_F(ResultSheet, ShowsRatiosAsPercentages) {
  open(defeat_summary(), [](Dict& snapshot) {
    // This is a copy of the nested dict, so it has to be set back into the snapshot for the
    // changes to count.
    Dict stats = snapshot.find("stats")->as_dict();
    stats.set("crit_chance", 0.25);
    stats.set("strength", 31);
    snapshot.set("stats", std::move(stats));
  });
  const std::string page = std::string(RECORD) + "Pages/AttributePage/";
  // The stat's key is part of the path. A chance of 0.25 is shown as 25%, while strength stays a
  // plain number.
  EXPECT_EQ(rig.at<ui::FitLabel>("OtherStats/crit_chance/Amount", &at(page)).text(), "25%");
  EXPECT_EQ(rig.at<ui::FitLabel>("MajorStats/strength/Column/Amount", &at(page)).text(), "31");
}

TEST_F(ResultSheet, MenuLeavesForTheStartScreen) {
  open(defeat_summary());
  rig.click(at<ui::Button>(std::string(RECORD) + "Footer/Menu"));
  rig.frame(2);
  EXPECT_EQ(rig.page_name(), "StartScreen");
}

TEST_F(ResultSheet, GoldenFrameOfADefeat) {
  open(defeat_summary(), [](Dict& snapshot) {
    Dict stats = snapshot.find("stats")->as_dict();
    // These stats are pinned so that the picture does not follow the fixture hero's own values.
    // The temporary dict lives until the loop ends.
    for (const auto& [stat, value] : Dict{{"hp_max", 96},
                                          {"mp_max", 30},
                                          {"atk", 14},
                                          {"strength", 12},
                                          {"agility", 9},
                                          {"intelligence", 5},
                                          {"armor", 3},
                                          {"crit_chance", 0.08}})
      stats.set(stat, value);
    snapshot.set("stats", std::move(stats));
  });
  rig.frame(2);
  SDL_Surface* frame = rig.picture();
  ASSERT_NE(frame, nullptr);
  // An empty string means the frame matches. Any other result is printed by the failed
  // expectation.
  EXPECT_EQ(ui::testing::compare_with_golden(frame, "run_result"), "");
  SDL_FreeSurface(frame);
}

}  // namespace
}  // namespace wf
