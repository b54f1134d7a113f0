/*
 * Drives the save browser in its loading and saving modes against slot files on disk. The
 * fixture's rig plays runs that may be saved, logs each finished slot operation as
 * "operation:result", and can rewrite a saved file's metadata to stage dates, versions or values.
 * Tests open the browser in one mode, press slots and buttons, and read the labels. The path
 * helpers look below the top modal, so a browser has to be open first. The SaveBrowserStart tests
 * make their files with a second rig, because saving needs a run and they must begin without one.
 */
#include "modals/save_browser.h"

#include <SDL_image.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "headless.h"
#include "screens_rig.h"
#include "session/checkpoint_file.h"
#include "session/game_session.h"
#include "session/save_slots.h"
#include "toolkit/button.h"
#include "toolkit/label.h"

namespace wf {
namespace {

using screens_testing::ScreensRig;
using ::testing::ElementsAre;

// Runs that start at a region's start (so they may be saved) and complete a
// step with every advance.
void savable_runs(fixtures::SessionRig& game) {
  game.start_region = Id(fixtures::SessionRig::START_REGION);
  game.advance_then = [](GameEngine& engine) { ++engine.state.completed_steps; };
}

struct Browser : ::testing::Test {
  ScreensRig rig{"save_browser", savable_runs};
  std::vector<std::string> completed;

  void SetUp() override {
    rig.open();
    // Connected before any test body runs, so saves made by save_into() are logged too and count
    // in the expected lists.
    rig.slots->completed.connect([this](Id op, Err err, const std::string&) {
      completed.push_back(op.str() + ":" + std::string(err_text(err)));
    });
  }
  SaveBrowser& open(bool saving) {
    rig.navigator->open_save_browser(saving);
    rig.frame();
    return *rig.top<SaveBrowser>();
  }
  template <class T = ui::Control>
  T& at(const std::string& path) {
    // Paths start at the modal's body, so the title beside it is reached with "../Title".
    return rig.at<T>("Frame/Rows/Body/" + path, rig.top_modal());
  }
  std::vector<std::string> slot_lines() {
    std::vector<std::string> out;
    for (int i = 0; i < SaveBrowser::SLOTS; ++i)
      out.push_back(at<ui::Button>("Columns/Slots/Slot" + std::to_string(i)).text());
    return out;
  }
  ui::Button& action() { return at<ui::Button>("Actions/Action"); }
  ui::Button& cancel() { return at<ui::Button>("Actions/Cancel"); }
  std::string result() { return at<ui::Label>("Columns/Selection/Result").text(); }
  std::string summary() { return at<ui::Label>("Columns/Selection/Summary").text(); }
  // Slots count from 0 here and in the node names, but from 1 on screen: slot 3 is the line
  // starting with "04".
  void press_slot(int slot) { rig.click(at<ui::Button>("Columns/Slots/Slot" + std::to_string(slot))); }
  // A run of the hero saved into the slot, with these keys of its metadata rewritten.
  void save_into(int slot, const Dict& rewritten = {}) {
    // The run is started once and stays active, so a second call saves the same run again. Loading
    // after save_into() therefore has a current journey to ask about.
    if (!rig.game.session().has_run()) rig.start_run();
    ASSERT_EQ(rig.slots->save_slot(slot), Err::OK);
    if (rewritten.empty()) return;
    // Only the metadata changes; the checkpoint is written back as it was read. That lets a test
    // alter what the browser lists without playing a different run.
    Dict read = CheckpointFile::read(rig.slots->slot_path(slot));
    Dict metadata = read.at("header")["metadata"].as_dict();
    for (const auto& [key, value] : rewritten) metadata.set(key, value);
    ASSERT_EQ(CheckpointFile::write(rig.slots->slot_path(slot), metadata, read.at("checkpoint")), Err::OK);
  }
};

TEST_F(Browser, WithoutSavesEverySlotIsEmptyAndNothingLoads) {
  SaveBrowser& browser = open(false);
  EXPECT_EQ(at<ui::Label>("../Title").text(), "读取旅程");
  EXPECT_THAT(slot_lines(), ElementsAre("01    空存档", "02    空存档", "03    空存档", "04    空存档",
                                        "05    空存档", "06    空存档"));
  // With nothing to load, the selection falls back to the first slot and the action stays
  // disabled.
  EXPECT_EQ(browser.selected(), 0);
  EXPECT_TRUE(at<ui::Button>("Columns/Slots/Slot0").is_pressed());
  EXPECT_EQ(at<ui::Label>("Columns/Selection/SlotTitle").text(), "存档 01");
  EXPECT_EQ(summary(), "空存档");
  EXPECT_EQ(action().text(), "读取");
  EXPECT_TRUE(action().is_disabled());
  EXPECT_FALSE(cancel().is_visible());
  EXPECT_FALSE(at("Columns/Selection/Backup").is_visible());
}

TEST_F(Browser, OpensOnTheLatestReadableSaveAndSummarisesIt) {
  save_into(1, {{"saved_at", "2026-01-05 10:00:00"}});
  save_into(3, {{"saved_at", "2026-01-07 09:00:00"}});
  save_into(4, {{"saved_at", "2026-01-09 09:00:00"}, {"revision", 46}});  // later, but of another version
  SaveBrowser& browser = open(false);
  // Slot 3 wins over slot 1 by its later time. Slot 4 is later still, but its revision rules it
  // out as the opening choice, although it can be selected by hand below.
  EXPECT_EQ(browser.selected(), 3);
  EXPECT_TRUE(at<ui::Button>("Columns/Slots/Slot3").is_pressed());
  EXPECT_FALSE(at<ui::Button>("Columns/Slots/Slot1").is_pressed());
  const std::vector<std::string> lines = slot_lines();
  EXPECT_EQ(lines[3].substr(0, 6), "04    ");
  EXPECT_NE(lines[3].find("Lv."), std::string::npos);
  EXPECT_NE(lines[3].find("\n"), std::string::npos);
  EXPECT_NE(lines[3].find("步"), std::string::npos);
  EXPECT_NE(summary().find("HP  10 / 10"), std::string::npos) << summary();
  EXPECT_NE(summary().find("2026-01-07 09:00:00"), std::string::npos);
  EXPECT_FALSE(action().is_disabled());

  // The foreign save lists its summary with the reason under it, and cannot be loaded.
  press_slot(4);
  EXPECT_EQ(browser.selected(), 4);
  // The blank line is part of the expected text: the reason stands apart, below the usual summary.
  EXPECT_NE(summary().find("2026-01-09 09:00:00\n\n游戏版本不同，无法读取"), std::string::npos) << summary();
  EXPECT_TRUE(action().is_disabled());
}

// Saved while subdued: the rules kept HP and MP below zero, the summary reads empty pools.
TEST_F(Browser, ABalanceBelowZeroIsSummarisedAsEmpty) {
  save_into(0, {{"hp", -450.0}, {"mp", -3.0}});
  open(false);
  // The balance is raised to 0 for display while the maximum of 10 stays. The MP check stops at
  // the slash and leaves its maximum open.
  EXPECT_NE(summary().find("HP  0 / 10"), std::string::npos) << summary();
  EXPECT_NE(summary().find("MP  0 / "), std::string::npos) << summary();
}

TEST_F(Browser, SavingIntoAnEmptySlotIsOnePressAndOverwritingTwo) {
  rig.start_run();
  SaveBrowser& browser = open(true);
  EXPECT_EQ(at<ui::Label>("../Title").text(), "保存旅程");
  EXPECT_EQ(action().text(), "保存");
  rig.click(action());
  // The save has finished by the time the click returns. The loading tests run the game's frames
  // before they look for their result.
  EXPECT_THAT(completed, ElementsAre("save:ok"));
  EXPECT_EQ(result(), "已保存");
  EXPECT_NE(slot_lines()[0].find("Lv."), std::string::npos) << "the slot's line shows the new save";

  // A used slot: the first press asks, Cancel sends nothing.
  rig.click(action());
  EXPECT_TRUE(browser.confirming());
  EXPECT_EQ(result(), "覆盖这个存档？");
  EXPECT_EQ(action().text(), "确认覆盖");
  EXPECT_TRUE(cancel().is_visible());
  rig.click(cancel());
  EXPECT_FALSE(browser.confirming());
  EXPECT_EQ(result(), "");
  EXPECT_EQ(action().text(), "保存");
  EXPECT_FALSE(cancel().is_visible());
  // Still the single save from before, so neither the question nor Cancel wrote anything.
  EXPECT_EQ(completed.size(), 1u);

  // Choosing another slot also forgets the question.
  rig.click(action());
  press_slot(1);
  EXPECT_FALSE(browser.confirming());
  // Back on the used slot the count starts afresh: one press asks, the next saves.
  press_slot(0);
  rig.click(action());
  rig.click(action());
  EXPECT_THAT(completed, ElementsAre("save:ok", "save:ok"));
  // Overwriting keeps the former save next to the slot file, with ".bak" added to its name.
  EXPECT_TRUE(std::filesystem::exists(rig.slots->slot_path(0) + ".bak"));
}

TEST_F(Browser, SavingIsRefusedWhileTheRunCannotBeSaved) {
  rig.start_run();
  ASSERT_EQ(rig.game.session().advance(), Err::OK);  // busy
  // The selected slot is empty and would otherwise take one press, so the disabled button comes
  // from the state of the run.
  open(true);
  EXPECT_TRUE(action().is_disabled());
}

TEST_F(Browser, LoadingDuringARunAsksFirstAndThenOpensTheJourney) {
  save_into(2);
  SaveBrowser& browser = open(false);
  ASSERT_EQ(browser.selected(), 2);
  rig.click(action());
  EXPECT_EQ(result(), "读取后将离开当前旅程，未保存的进度会丢失。");
  EXPECT_EQ(action().text(), "确认读取");
  // The one entry is the save made by save_into(); the first press has only asked.
  EXPECT_TRUE(completed.size() == 1u);
  rig.click(action());
  // The load completes during the game's frames, and the frame after them lets the interface show
  // the new page.
  rig.game.run_frames();
  rig.frame();
  EXPECT_EQ(completed.back(), "load:ok");
  EXPECT_EQ(rig.page_name(), "JourneyScreen");
  EXPECT_FALSE(rig.navigator->has_open_modal());
}

TEST(SaveBrowserStart, LoadingWithNoRunGoingIsOnePress) {
  std::string saved;
  {
    // The maker lives only in this block. Its path is copied out, and the file has to remain on
    // disk after the rig is gone.
    ScreensRig maker("save_browser_maker", savable_runs);
    maker.open();
    maker.start_run();
    ASSERT_EQ(maker.slots->save_slot(0), Err::OK);
    saved = maker.slots->slot_path(0);
  }
  ScreensRig rig("save_browser_start", savable_runs);
  rig.open();
  // This rig has saved nothing yet, so the folder may not exist, and copy_file does not create
  // one.
  std::filesystem::create_directories(std::filesystem::path(rig.slots->slot_path(0)).parent_path());
  std::filesystem::copy_file(saved, rig.slots->slot_path(0));
  rig.navigator->open_save_browser(false);
  rig.frame();
  rig.click(rig.at<ui::Button>("Frame/Rows/Body/Actions/Action", rig.top_modal()));
  rig.game.run_frames();
  rig.frame();
  EXPECT_EQ(rig.page_name(), "JourneyScreen");
  EXPECT_TRUE(rig.game.session().has_run());
}

// The load writes the autosave: the run Continue offers would be lost unasked.
TEST(SaveBrowserStart, LoadingOverARunThatCanBeContinuedAsksFirstAndNamesIt) {
  std::string saved, autosave;
  {
    ScreensRig maker("save_browser_maker", savable_runs);
    maker.open();
    maker.start_run();
    ASSERT_EQ(maker.slots->save_slot(0), Err::OK);
    saved = maker.slots->slot_path(0);
    autosave = maker.slots->resume_path();
  }
  ScreensRig rig("save_browser_start", savable_runs);
  rig.open();
  std::filesystem::create_directories(std::filesystem::path(rig.slots->slot_path(0)).parent_path());
  std::filesystem::copy_file(saved, rig.slots->slot_path(0));
  // Both files are in place before the browser opens: the slot to load, and the unfinished run
  // that loading would replace.
  std::filesystem::copy_file(autosave, rig.slots->resume_path());
  // Makes sure that the question below is caused by the autosave and not by a run in progress.
  ASSERT_FALSE(rig.game.session().has_run());
  rig.navigator->open_save_browser(false);
  rig.frame();
  auto& action = rig.at<ui::Button>("Frame/Rows/Body/Actions/Action", rig.top_modal());
  rig.click(action);
  EXPECT_FALSE(rig.game.session().has_run());
  EXPECT_EQ(action.text(), "确认读取");
  EXPECT_EQ(rig.at<ui::Label>("Frame/Rows/Body/Columns/Selection/Result", rig.top_modal()).text(),
            "读取后，未完成的旅途将无法继续：" + saved_run_name(rig.slots->continue_entry()));
  SDL_Surface* frame = rig.picture();
  ASSERT_NE(frame, nullptr);
  // Kept in the scratch directory for a person to look at; it is not compared with a golden image.
  IMG_SavePNG(frame, (ui::testing::scratch_directory("save_browser_asking") + "/asking.png").c_str());
  SDL_FreeSurface(frame);
  rig.click(action);
  rig.game.run_frames();
  rig.frame();
  EXPECT_EQ(rig.page_name(), "JourneyScreen");
}

TEST_F(Browser, ASlotWithOnlyItsPreviousSaveOffersThatOneForLoading) {
  save_into(5);
  // The second save turns the first into the slot's previous one. Removing the main file then
  // leaves only that.
  save_into(5);
  std::filesystem::remove(rig.slots->slot_path(5));
  SaveBrowser& browser = open(false);
  press_slot(5);
  EXPECT_EQ(slot_lines()[5], "06    上次存档可用");
  auto& backup = at<ui::Button>("Columns/Selection/Backup");
  EXPECT_TRUE(backup.is_visible());
  // The previous save is offered but not chosen by itself, so the slot reads as empty and cannot
  // be loaded until the toggle is pressed.
  EXPECT_EQ(summary(), "空存档");
  EXPECT_TRUE(action().is_disabled());
  rig.click(backup);
  EXPECT_TRUE(backup.is_pressed());
  EXPECT_NE(summary().find("Lv."), std::string::npos);
  EXPECT_FALSE(action().is_disabled());
  // Selecting the slot again releases the toggle without a word in Result.
  press_slot(5);
  EXPECT_FALSE(backup.is_pressed());
  rig.click(backup);
  rig.click(action());  // a run is going: asks first
  EXPECT_TRUE(browser.confirming());
  rig.click(action());
  rig.game.run_frames();
  rig.frame();
  EXPECT_EQ(completed.back(), "load:ok");
  EXPECT_EQ(rig.page_name(), "JourneyScreen");

  // Saving never offers the previous save.
  rig.navigator->open_save_browser(true);
  rig.frame();
  // The same slot that offered its previous save when loading, now selected by a direct call in a
  // newly opened browser.
  rig.top<SaveBrowser>()->select_slot(5);
  EXPECT_FALSE(at("Columns/Selection/Backup").is_visible());
}

}  // namespace
}  // namespace wf
