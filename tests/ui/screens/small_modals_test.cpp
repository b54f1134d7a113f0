/*
 * Opens the settings sheet, the journey menu, the activity log and the gameplay notice on a
 * ScreensRig and checks what they show and do. A test prepares the rig, opens it, puts a modal on
 * the navigator's stack and draws a frame, then finds controls by node path and presses or reads
 * them. The settings store, the alerts, the game session and the modal stack all hang on the rig,
 * so a step often builds on the state the previous one left. Whatever has to be in place at
 * opening, such as a settings path or a start region, is set before open().
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "engine/game_engine.h"
#include "modals/activity_log_modal.h"
#include "modals/gameplay_notice.h"
#include "modals/journey_menu.h"
#include "modals/save_browser.h"
#include "modals/settings_modal.h"
#include "model/records/game_fact.h"
#include "presentation/number_format.h"
#include "presentation/sound_cue.h"
#include "screens_rig.h"
#include "session/game_session.h"
#include "shell/audio_director.h"
#include "shell/session_modal_flow.h"
#include "toolkit/button.h"
#include "toolkit/container.h"
#include "toolkit/input_event.h"
#include "toolkit/label.h"
#include "toolkit/rich_text_label.h"
#include "toolkit/slider.h"

namespace wf {
namespace {

using screens_testing::ScreensRig;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The path is resolved below whichever modal is on top at the moment of the call, so the same path
// can mean another control once a second modal opens. The notice is laid out differently, and its
// tests spell out their own paths.
template <class T = ui::Control>
T& body(ScreensRig& rig, const std::string& path) {
  return rig.at<T>("Frame/Rows/Body/" + path, rig.top_modal());
}

struct SettingsSheet : ::testing::Test {
  ScreensRig rig{"settings_modal"};
  // Keys in the order the store announced them, one entry for each announcement, so a doubled
  // write shows up as a doubled key.
  std::vector<std::string> changes;

  void SetUp() override {
    rig.open();
    // Connected before the sheet opens: a write made while the sheet fills in its controls would
    // land in the list and break the check that showing the values changes nothing.
    rig.navigator->settings().changed.connect([this](const std::string& key) { changes.push_back(key); });
    rig.navigator->open_settings();
    rig.frame();
    ASSERT_NE(rig.top<SettingsModal>(), nullptr);
  }
  ui::Slider& volume() { return body<ui::Slider>(rig, "VolumeRow/Volume"); }
  std::string volume_text() { return body<ui::Label>(rig, "VolumeRow/VolumeValue").text(); }
  // Reads the file afresh on each call, so a match means the value has reached the disk and not
  // just the store. A file that can't be opened gives an empty string.
  std::string settings_file() {
    std::ifstream in(rig.settings_path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(SettingsSheet, ShowsTheStoreAndWritesEachMoveOnce) {
  // The slider counts in percent while the store holds a fraction: a slider at 35 is stored as
  // 0.35 and labelled "35%".
  EXPECT_EQ(volume().value(), 80);
  EXPECT_EQ(volume_text(), "80%");
  EXPECT_TRUE(body<ui::Button>(rig, "InitialHints").is_pressed());
  EXPECT_TRUE(changes.empty()) << "showing the values writes nothing";

  volume().set_value(35);  // as a drag to 35 lands
  EXPECT_DOUBLE_EQ(rig.navigator->settings().volume, 0.35);
  EXPECT_EQ(volume_text(), "35%");
  EXPECT_THAT(changes, ElementsAre("volume"));
  EXPECT_THAT(settings_file(), HasSubstr("volume=0.35"));

  rig.click(body<ui::Button>(rig, "Mute"));
  EXPECT_TRUE(rig.navigator->settings().muted);
  // A change made elsewhere moves the controls without writing again.
  rig.navigator->settings().set_compact_numbers(true);
  EXPECT_TRUE(body<ui::Button>(rig, "CompactNumbers").is_pressed());
  // The match is exact. If the button answered the store's change by writing it back,
  // "compact_numbers" would stand here twice.
  EXPECT_THAT(changes, ElementsAre("volume", "muted", "compact_numbers"));
  rig.click(body<ui::Button>(rig, "CompactNumbers"));
  // The click turns off what the store call turned on. The format is asked without an object, so
  // it is shared beyond this sheet and must not stay compact for the tests that follow.
  EXPECT_FALSE(NumberFormat::compact());

  rig.click(body<ui::Button>(rig, "Close"));
  rig.frame();
  EXPECT_FALSE(rig.navigator->has_open_modal());
}

TEST(SettingsWrite, AFailedWriteAlertsThePlayerAndLogsAndTheValueHoldsForNow) {
  ScreensRig rig("settings_unwritable");
  // With a plain file where a folder is needed, the path below it can be neither read nor written.
  // The temporary stream closes at the end of the statement, so the blocker is on disk before the
  // rig opens.
  std::ofstream(rig.root + "/blocker") << "a file, not a folder";
  rig.settings_path = rig.root + "/blocker/settings.cfg";
  rig.open();
  // Drops what opening has logged, so that the two lines counted below belong to the two slider
  // moves.
  rig.take_log();
  rig.navigator->open_settings();
  rig.frame();
  auto& volume = body<ui::Slider>(rig, "VolumeRow/Volume");
  volume.set_value(50);
  volume.set_value(40);  // a drag over a full disk fails at every step
  // The first alert is about reading the file, the second about saving it. Two saves fail, yet the
  // player is told once, while the log gets a line for each.
  EXPECT_THAT(rig.alerts(),
              ElementsAre(HasSubstr("设置: 设置文件无法读取"), HasSubstr("设置: 无法保存设置：")));
  EXPECT_THAT(rig.alerts()[1], HasSubstr("下次启动时不会保留"));
  const std::vector<std::string> log = rig.take_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_THAT(log[0], HasSubstr("无法保存设置："));
  EXPECT_DOUBLE_EQ(rig.navigator->settings().volume, 0.4);
  EXPECT_EQ(body<ui::Label>(rig, "VolumeRow/VolumeValue").text(), "40%");
}

TEST(JourneyMenuSheet, SaveAndLoadFollowTheStateTheMenuOpensIn) {
  // The callback gives the run its start region ahead of start_run(). The first Save check rests
  // on the run standing at a region's start.
  ScreensRig rig("journey_menu", [](fixtures::SessionRig& game) {
    game.start_region = Id(fixtures::SessionRig::START_REGION);
  });
  rig.open();
  rig.start_run();
  // A page without the modal flow, whose notices would cover the menu.
  rig.navigator->open_screen("replays");
  // The menu is judged by the state it opens in, so each change of state below is followed by a
  // fresh one. Closing everything first also clears away a browser or settings sheet opened from
  // the previous menu.
  auto open_menu = [&] {
    while (rig.navigator->has_open_modal()) rig.navigator->close_modal();
    rig.navigator->open_modal(JourneyMenu::SCENE);
    rig.frame();
  };
  open_menu();
  EXPECT_FALSE(body<ui::Button>(rig, "Save").is_disabled());
  EXPECT_EQ(body<ui::Label>(rig, "SaveNote").text(), "");
  EXPECT_FALSE(body<ui::Button>(rig, "Load").is_disabled());
  rig.click(body<ui::Button>(rig, "Save"));
  ASSERT_NE(rig.top<SaveBrowser>(), nullptr);
  EXPECT_TRUE(rig.top<SaveBrowser>()->saving());
  EXPECT_EQ(rig.navigator->modals().size(), 2u) << "the browser opens above the menu";

  open_menu();
  rig.click(body<ui::Button>(rig, "Settings"));
  EXPECT_NE(rig.top<SettingsModal>(), nullptr);

  // Busy: no saving; in a replay: no loading either.
  ASSERT_EQ(rig.game.session().advance(), Err::OK);
  // The advance has begun but no session frames have run, so the operation is still unsettled. It
  // stays so through the Home click, until run_frames() lets it finish.
  open_menu();
  EXPECT_TRUE(body<ui::Button>(rig, "Save").is_disabled());
  EXPECT_EQ(body<ui::Label>(rig, "SaveNote").text(), "请等待操作结算完成");
  EXPECT_FALSE(body<ui::Button>(rig, "Load").is_disabled());
  rig.click(body<ui::Button>(rig, "Home"));
  EXPECT_EQ(rig.page_name(), "ReplaysScreen") << "home waits for the session";
  rig.game.run_frames();
  rig.game.session().replay_mode = true;
  open_menu();
  EXPECT_TRUE(body<ui::Button>(rig, "Save").is_disabled());
  EXPECT_EQ(body<ui::Label>(rig, "SaveNote").text(), "回播中不能保存");
  EXPECT_TRUE(body<ui::Button>(rig, "Load").is_disabled());
  rig.game.session().replay_mode = false;
  // Past the region's start, saving waits for the next one.
  rig.game.session().engine()->state.journey.completed_steps = 1;
  // The step count is written straight into the engine's state. Asking the session first tells a
  // changed save rule apart from a menu that words it wrongly.
  ASSERT_FALSE(rig.game.session().save_allowed());
  open_menu();
  EXPECT_EQ(body<ui::Label>(rig, "SaveNote").text(), "只能在区域起点或升级后保存");

  open_menu();
  rig.click(body<ui::Button>(rig, "Close"));
  EXPECT_FALSE(rig.navigator->has_open_modal());
  open_menu();
  // Saving is still barred here, yet Home goes through: what held it back earlier was the
  // unsettled operation, not the save rule.
  rig.click(body<ui::Button>(rig, "Home"));
  EXPECT_EQ(rig.page_name(), "StartScreen");
}

TEST(ActivityLogSheet, ListsTheLogFollowsItAndRendersInCompactNumbers) {
  ScreensRig rig("activity_log");
  rig.open();
  rig.navigator->open_screen("journey");
  rig.start_run();
  rig.navigator->open_modal(ActivityLogModal::SCENE);
  rig.frame();
  EXPECT_EQ(body<ui::Label>(rig, "Count").text(), "0 / 100");
  EXPECT_EQ(body<ui::Label>(rig, "Page/Scroll/Entries").text(), "暂无日志");

  // Runs with the engine during the advance and publishes one large gain. The other entry expected
  // below, of 5 gold, is not published by this test.
  rig.game.advance_then = [](GameEngine& engine) {
    engine.publish(
        std::make_shared<GameFact>(Id("gold_gained"), Dict{{"actor_id", "player"}, {"amount", 1234567}}));
  };
  ASSERT_EQ(rig.game.session().advance(), Err::OK);
  rig.game.run_frames();
  EXPECT_EQ(body<ui::Label>(rig, "Count").text(), "2 / 100");
  EXPECT_EQ(body<ui::Label>(rig, "Page/Scroll/Entries").text(), "获得1234567金币。\n获得5金币。");
  rig.navigator->settings().set_compact_numbers(true);
  // The open sheet rewrites its entries when the setting changes, without being reopened. 1234567
  // is 1234.567 thousands and rounds to 1235k, while 5 is too small to shorten.
  EXPECT_EQ(body<ui::Label>(rig, "Page/Scroll/Entries").text(), "获得1235k金币。\n获得5金币。");
  rig.navigator->settings().set_compact_numbers(false);
}

struct NoticeSheet : ::testing::Test {
  ScreensRig rig{"notice"};
  void SetUp() override {
    rig.open();
    rig.navigator->open_screen("journey");
  }
  // Opens a notice from its data and draws a frame, so that the layout can be measured. The notice
  // belongs to the navigator: use the reference before the notice is closed and gone.
  GameplayNoticeModal& show(Dict notice) {
    rig.navigator->open_modal(SessionModalFlow::NOTICE, std::move(notice));
    rig.frame();
    return *rig.top<GameplayNoticeModal>();
  }
};

TEST_F(NoticeSheet, ALineIsCentredInItsFrameAndAParagraphGetsTheLargeOne) {
  std::vector<std::string> played;
  // Connected before the notice opens, since its sounds play as it appears.
  rig.navigator->audio().played.connect([&](Id id, const std::string&, Id) { played.push_back(id.str()); });
  GameplayNoticeModal& line =
      show(Dict{{"text", "你到达了边境酒馆。"}, {"sounds", Array{SoundCue::make(Id("ui.coins"))}}});
  EXPECT_EQ(rig.at<ui::RichTextLabel>("Frame/Margin/Message", &line).text(),
            "[center]你到达了边境酒馆。[/center]");
  const ui::Rect frame = rig.at("Frame", &line).rect();
  // 800 and 450 are the middle of the 1600 by 900 canvas.
  EXPECT_EQ(frame.x + frame.w / 2, 800);
  EXPECT_EQ(frame.y + frame.h / 2, 450);
  EXPECT_THAT(played, ElementsAre("ui.coins"));
  rig.navigator->close_modal();

  GameplayNoticeModal& paragraph = show(Dict{{"text", "白雾从旅途尽头漫出来。"}, {"paragraph", true}});
  EXPECT_EQ(rig.at<ui::RichTextLabel>("Frame/Margin/Message", &paragraph).text(), "白雾从旅途尽头漫出来。");
  // The large frame, grown by the strip that says how to go on.
  const float hint = GameplayNoticeModal::HINT_HEIGHT;
  // Half of the added height is taken off the top, which keeps the frame centred. With a strip of
  // 40 it would start at 270 and be 360 high, and 270 + 180 is still 450.
  EXPECT_EQ(rig.at("Frame", &paragraph).rect(), (ui::Rect{440, 290 - hint / 2, 720, 320 + hint}));
  const auto& margin = rig.at<ui::MarginContainer>("Frame/Margin", &paragraph);
  // The bottom margin grows by as much as the frame does, so the text keeps its height: 320 - 28 -
  // 28 = 264, whatever the strip measures.
  EXPECT_EQ(margin.margins(), (ui::Margins{32, 28, 32, 28 + hint}));
  EXPECT_EQ(paragraph.hint().text(), "点击继续");
  EXPECT_TRUE(paragraph.hint().is_visible_in_tree());
  const ui::Rect way_on = paragraph.hint().global_rect();
  const ui::Rect framed = rig.at("Frame", &paragraph).global_rect();
  // The hint has to lie in the strip at the foot of the frame, with 12 units of play at its upper
  // edge.
  EXPECT_GE(way_on.y, framed.y + framed.h - 28 - hint - 12);
  EXPECT_LE(way_on.y + way_on.h, framed.y + framed.h);
}

TEST_F(NoticeSheet, TwoPressesBeforeItGoesCloseItOnce) {
  GameplayNoticeModal& notice = show(Dict{{"text", "升级了"}});
  // Shared: the modals still open when the rig comes down close after the test's own variables are gone.
  auto closed = std::make_shared<int>(0);
  rig.navigator->modal_closed.connect([closed] { ++*closed; });
  ui::InputEvent press;
  press.kind = ui::InputEvent::Kind::POINTER_PRESS;
  press.position = {100, 100};
  // Copied before the first press is delivered, so its handled flag starts out clear and shows
  // what the notice did with this press alone.
  ui::InputEvent second = press;
  notice.input(press);
  notice.input(second);
  EXPECT_TRUE(press.handled);
  // A notice that is already closing leaves a further press unhandled. No frame is drawn between
  // the two, so both reach the same notice.
  EXPECT_FALSE(second.handled);
  EXPECT_TRUE(notice.closing());
  rig.frame();
  EXPECT_EQ(*closed, 1);
  EXPECT_FALSE(rig.navigator->has_open_modal());

  // Anywhere on the screen, by a real press.
  show(Dict{{"text", "升级了"}});
  // The click closes the second notice and the extra press follows before the next frame. The
  // count goes from 1 to 2 and no further.
  rig.click_at({20, 880});
  rig.press({20, 880});
  rig.frame();
  EXPECT_EQ(*closed, 2);
  EXPECT_FALSE(rig.navigator->has_open_modal());
}

}  // namespace
}  // namespace wf
