/*
 * Checks the page that lists finished runs and plays them back. Tests write metadata into the
 * rig's store, call enter() to open the page, and then read its rows and details or press its
 * controls. The list is read on entry and on Refresh, so metadata written while the page is open
 * does not show by itself. Playing needs recorded frames as well as metadata, which is why the
 * playback tests start a real run and write metadata under its id.
 */
#include "screens/replays_screen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "screens_rig.h"
#include "session/game_session.h"
#include "session/replay_player.h"
#include "session/replay_recorder.h"
#include "session/replay_store.h"
#include "toolkit/button.h"
#include "toolkit/input_event.h"
#include "toolkit/item_list.h"
#include "toolkit/label.h"

namespace wf {
namespace {

using screens_testing::ScreensRig;
using ::testing::ElementsAre;

// A finished run's metadata as the recorder writes it, with the keys given.
Dict recording(const std::string& id, Dict keys) {
  // The first 19 characters of the id are the creation time: "2026-03-01T09-00-00-1" gives
  // "2026-03-01T09-00-00", and the rest tells runs of one second apart.
  Dict metadata{{"id", id},
                {"created", id.substr(0, 19)},
                {"character", "旅人"},
                {"initial_talent", "铁皮"},
                {"result", "已通关"},
                {"steps", 40},
                {"level", 12},
                {"operations", 321},
                {"origin", "玩家"},
                {"seed", 42}};
  // Given keys replace the defaults above or add new ones such as "tag". A default can't be
  // removed this way; the caller erases it from the result.
  for (const auto& [key, value] : keys) metadata.set(key, value);
  return metadata;
}

struct ReplaysPage : ::testing::Test {
  ScreensRig rig{"replays"};
  std::unique_ptr<ReplayPlayer> player;

  void SetUp() override {
    // Shares the rig's session, store and clock, so playback runs on the session the pages show.
    player = std::make_unique<ReplayPlayer>(rig.game.session(), rig.store.get(), "test", &rig.game.clock);
    rig.open();
    // Must come before enter(): the replays page works on this store and player.
    rig.navigator->attach_replays(*rig.store, *player);
  }
  void TearDown() override {
    // The pages go before the player they were given.
    rig.navigator->detach();
  }
  // A failed write is recorded as a fatal failure, but it leaves only this helper; the test itself
  // goes on.
  void write(const Dict& metadata) { ASSERT_EQ(rig.store->write_metadata(metadata), Err::OK); }
  void enter() {
    rig.navigator->open_screen("replays");
    rig.frame();
  }
  ReplaysScreen& screen() { return *rig.page<ReplaysScreen>(); }
  ui::ItemList& records() { return rig.at<ui::ItemList>("ListPanel/RecordsScroll/Records"); }
  std::string details() { return rig.at<ui::Label>("DetailsPanel/Rows/Details").text(); }
  ui::Button& play() { return rig.at<ui::Button>("Buttons/Play"); }
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (int i = 0; i < records().item_count(); ++i) out.push_back(records().item_text(i));
    return out;
  }
  // Clicks the middle of a row. item_rect() is in the list's own coordinates, so it goes through
  // the global transform to become a window point.
  void choose(int index) {
    const ui::Rect row = records().global_transform().apply(records().item_rect(index));
    rig.click_at({row.x + row.w / 2, row.y + row.h / 2});
  }
};

TEST_F(ReplaysPage, AnEmptyDirectoryListsNothingAndCannotPlay) {
  enter();
  EXPECT_EQ(records().item_count(), 0);
  EXPECT_TRUE(play().is_disabled());
  EXPECT_EQ(details(), "尚无已结束的旅途。通关或战败后，本局回播会出现在这里。");
  // A press on the disabled button must leave the page where it is.
  rig.click(play());
  EXPECT_EQ(rig.page_name(), "ReplaysScreen");
}

TEST_F(ReplaysPage, RecordingsAreListedNewestFirstWithTheirDetails) {
  // An empty talent is listed as "尚无天赋", and a run without a tag is described as "自由构筑".
  write(recording("2026-03-01T09-00-00-1", {{"initial_talent", ""}, {"result", "已战败"}}));
  write(recording("2026-03-02T10-30-00-2", {{"tag", "travel"}, {"seed", 7.0}}));
  Dict unseeded = recording("2026-02-01T08-00-00-3", {{"origin", "开发检查点"}});
  // Removed altogether, to tell a missing seed from one that is there: the details then say
  // "种子未记录".
  unseeded.erase("seed");
  write(unseeded);
  write(recording("2026-03-03T00-00-00-4", {{"result", "未结束"}}));  // still going: never listed
  enter();
  // The rows follow the creation time, not the order of writing, which was 1 March, 2 March, 1
  // February.
  EXPECT_THAT(lines(), ElementsAre("2026-03-02T10-30-00    旅人    铁皮    已通关    40步    Lv.12",
                                   "2026-03-01T09-00-00    旅人    尚无天赋    已战败    40步    Lv.12",
                                   "2026-02-01T08-00-00    旅人    铁皮    已通关    40步    Lv.12"));
  // The newest is chosen at once; a seed stored with a fraction shows whole.
  EXPECT_EQ(records().selected(), 0);
  EXPECT_FALSE(play().is_disabled());
  EXPECT_EQ(details(), "玩家，旅行，已通关\n321次操作，种子7");
  choose(1);
  EXPECT_EQ(details(), "玩家，自由构筑，已战败\n321次操作，种子42");
  choose(2);
  EXPECT_EQ(details(), "开发检查点，自由构筑，已通关\n321次操作，种子未记录");
}

TEST_F(ReplaysPage, DamagedMetadataIsSkippedOrReadAsEmptyAndRefreshFindsNewRuns) {
  // An output stream creates a file but not its directory, and nothing has been written to the
  // store yet.
  std::filesystem::create_directories(rig.store->directory());
  // Valid JSON but not an object; the next file breaks off in the middle. Neither may give a row
  // or stop the others from being listed.
  std::ofstream(rig.store->directory() + "/2026-01-01T00-00-00-1.json") << "[1, 2, 3]";
  std::ofstream(rig.store->directory() + "/2026-01-01T00-00-00-2.json") << "{\"id\": ";
  // Well-formed metadata with values of the wrong type still gets its row: text falls back to
  // empty, which leaves the wide gap after the date, numbers to 0, the seed to unrecorded and the
  // unknown tag to the default build.
  write(recording("2026-01-02T00-00-00-3", {{"character", 5},
                                            {"steps", "many"},
                                            {"level", Dict{}},
                                            {"operations", Array{}},
                                            {"seed", "42"},
                                            {"tag", "no_such_tag"}}));
  enter();
  EXPECT_THAT(lines(), ElementsAre("2026-01-02T00-00-00        铁皮    已通关    0步    Lv.0"));
  EXPECT_EQ(details(), "玩家，自由构筑，已通关\n0次操作，种子未记录");

  write(recording("2026-01-05T00-00-00-4", {}));
  // Still one row: the new recording is on disk, but the open page has not read it yet.
  EXPECT_EQ(records().item_count(), 1);
  rig.click(rig.at<ui::Button>("Buttons/Refresh"));
  EXPECT_EQ(records().item_count(), 2);
  EXPECT_EQ(records().item_text(0).substr(0, 19), "2026-01-05T00-00-00");
}

TEST_F(ReplaysPage, ARecordingPlaysOnTheJourneyPageAndABrokenOneAlerts) {
  rig.start_run();
  // The id of the run in progress, so that the metadata written next belongs to frames the
  // recorder has.
  const std::string id = rig.recorder->current_summary().at("id").as_string();
  write(recording(id, {}));
  write(recording("2020-01-01T00-00-00-9", {}));  // no frames behind it
  enter();
  ASSERT_EQ(records().item_count(), 2);
  EXPECT_EQ(records().item_text(1).substr(0, 19), "2020-01-01T00-00-00");

  // The run of 2020 is the older one and so stands second. It has no frames, so Play must alert
  // and stay on the page.
  choose(1);
  rig.click(play());
  rig.frame();
  EXPECT_EQ(rig.page_name(), "ReplaysScreen");
  EXPECT_NE(&screen(), nullptr);
  EXPECT_THAT(rig.alerts(), ElementsAre("回播记录: 无法打开回播"));
  EXPECT_FALSE(player->active());

  // A double press on a line plays it.
  choose(0);
  const ui::Rect row = records().global_transform().apply(records().item_rect(0));
  // The 2 is the click count, which makes this one press a double one.
  rig.click_at({row.x + 20, row.y + 10}, 2);
  rig.frame();
  EXPECT_EQ(rig.page_name(), "JourneyScreen");
  EXPECT_TRUE(player->active());
  EXPECT_TRUE(rig.game.session().replay_mode);
}

// Dispatches the key straight to the window's input, so the caller also gives the action name that
// goes with it.
void press_key(ScreensRig& rig, SDL_Keycode key, const char* action) {
  ui::InputEvent event;
  event.kind = ui::InputEvent::Kind::KEY;
  event.key = key;
  event.pressed = true;
  event.action = action;
  rig.window.loop->input().dispatch(event);
  rig.frame();
}

TEST_F(ReplaysPage, EnterPlaysTheSelectedLine) {
  rig.start_run();
  write(recording(rig.recorder->current_summary().at("id").as_string(), {}));
  enter();
  // No row is chosen first: entering the page already selects the newest, here the only one.
  press_key(rig, SDLK_RETURN, "accept");
  EXPECT_EQ(rig.page_name(), "JourneyScreen");
}

TEST_F(ReplaysPage, EscapeGoesBackToTheStartPage) {
  enter();
  press_key(rig, SDLK_ESCAPE, "cancel");
  EXPECT_EQ(rig.page_name(), "StartScreen");
}

}  // namespace
}  // namespace wf
