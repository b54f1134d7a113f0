/*
 * Checks the title page: its picture, where its buttons lead, and how Continue and Start behave
 * with a sound, missing or damaged autosave. start_run() and autosave_now() put real files in the
 * rig's slots, which some tests then delete, overwrite or cut short before pressing a button. The
 * page looks for an autosave when it is entered, so a test reopens it after a change it should
 * notice. continue_notice() carries the shared route from this page to the notice over the journey
 * and hands back the notice's text.
 */
#include "screens/start_screen.h"

#include <SDL_image.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "headless.h"
#include "modals/gameplay_notice.h"
#include "modals/journey_menu.h"
#include "modals/save_browser.h"
#include "modals/settings_modal.h"
#include "screens_rig.h"
#include "session/game_session.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"
#include "toolkit/container.h"
#include "toolkit/label.h"
#include "toolkit/landscape_layout.h"
#include "toolkit/rich_text_label.h"

namespace wf {
namespace {

using screens_testing::ScreensRig;
using ::testing::ElementsAre;

TEST(StartScreen, LooksLikeTheGamesTitleScreen) {
  ScreensRig rig("start_golden");
  rig.open();
  rig.frame(2);
  SDL_Surface* frame = rig.picture();
  ASSERT_NE(frame, nullptr);
  // An empty answer means that the pictures match. Any other text is printed by the failing check.
  EXPECT_EQ(ui::testing::compare_with_golden(frame, "start_screen"), "");
  SDL_FreeSurface(frame);
}

// Goes by node name, not by the text shown: "Start" stays the name while its text turns into a
// request to confirm.
ui::Button& menu_button(ScreensRig& rig, const std::string& name) {
  return rig.at<ui::Button>("MenuArea/" + name);
}

TEST(StartScreen, WithoutASaveTheMenuStartsAtItsTopAndEachButtonLeadsOn) {
  ScreensRig rig("start_menu");
  rig.open();
  EXPECT_FALSE(menu_button(rig, "Continue").is_visible());
  // Without a run to continue, the hidden button leaves no gap above Start, and Start carries the
  // seal that marks the main choice.
  EXPECT_EQ(rig.at("MenuArea").position().y, StartScreen::MENU_TOP);
  EXPECT_EQ(menu_button(rig, "Start").theme_type_variation(), "SealButton");

  // An empty modal name means that none may be open. The browser and the settings open over the
  // start page, so the page's name stays the same for them.
  const struct {
    const char* button;
    const char* page;
    const char* modal;
  } cases[] = {{"Start", "CharactersScreen", ""},
               {"Replays", "ReplaysScreen", ""},
               {"Load", "StartScreen", "SaveBrowser"},
               {"Settings", "StartScreen", "SettingsModal"}};
  for (const auto& c : cases) {
    // Each case starts from a fresh page. This also clears the modal left by the case before: the
    // settings button is clicked right after the browser was up.
    rig.navigator->open_screen("start");
    rig.frame();
    rig.click(menu_button(rig, c.button));
    rig.frame();
    EXPECT_EQ(rig.page_name(), c.page) << c.button;
    UIScreen* top = rig.top_modal();
    EXPECT_EQ(top ? top->name() : "", c.modal) << c.button;
  }
  // The browser loads from here.
  rig.navigator->open_screen("start");
  rig.frame();
  rig.click(menu_button(rig, "Load"));
  ASSERT_NE(rig.top<SaveBrowser>(), nullptr);
  // The journey menu's Save opens the same browser in its saving mode. From the title page it must
  // come up for loading.
  EXPECT_FALSE(rig.top<SaveBrowser>()->saving());
}

TEST(StartScreen, AnAutosaveShowsContinueWhichResumesTheRun) {
  ScreensRig rig("start_continue");
  rig.open();
  rig.start_run();  // the start command writes the autosave
  rig.navigator->open_screen("start");
  rig.frame();
  EXPECT_TRUE(menu_button(rig, "Continue").is_visible());
  // Continue takes a row of its own, so the menu's position moves by CONTINUE_ROOM, and the seal
  // passes from Start to Continue.
  EXPECT_EQ(rig.at("MenuArea").position().y, StartScreen::MENU_TOP + StartScreen::CONTINUE_ROOM);
  EXPECT_EQ(menu_button(rig, "Continue").theme_type_variation(), "SealButton");
  EXPECT_EQ(menu_button(rig, "Start").theme_type_variation(), "");
  rig.click(menu_button(rig, "Continue"));
  rig.game.run_frames();
  rig.frame();
  EXPECT_EQ(rig.page_name(), "JourneyScreen");
  EXPECT_TRUE(rig.alerts().empty());
}

TEST(StartScreen, AnAutosaveGoneSinceEnteringEndsContinueInTheAlert) {
  ScreensRig rig("start_gone");
  rig.open();
  rig.start_run();
  rig.navigator->open_screen("start");
  rig.frame();
  std::filesystem::remove(rig.slots->resume_path());
  // The backup has to go too, because Continue can fall back on it. Removing a file that isn't
  // there returns false and does no harm.
  std::filesystem::remove(rig.slots->resume_path() + ".bak");
  EXPECT_TRUE(menu_button(rig, "Continue").is_visible()) << "asked once, on entering";
  rig.click(menu_button(rig, "Continue"));
  rig.frame();
  EXPECT_EQ(rig.page_name(), "StartScreen");
  EXPECT_THAT(rig.alerts(), ElementsAre("继续游戏: 空存档"));
  // The screen stops listening when it goes: another page's continue alerts nothing.
  rig.navigator->open_screen("replays");
  rig.navigator->continue_journey();
  EXPECT_EQ(rig.alerts().size(), 1u);
}

TEST(StartScreen, ANewRunWhileOneCanBeContinuedAsksFirstAndNamesIt) {
  ScreensRig rig("start_confirm");
  rig.open();
  rig.start_run();
  rig.navigator->open_screen("start");
  rig.frame();
  rig.click(menu_button(rig, "Start"));
  rig.frame();
  EXPECT_EQ(rig.page_name(), "StartScreen") << "one press replaces nothing";
  auto& warning = rig.at<ui::Label>("WarningPaper/Warning");
  EXPECT_TRUE(warning.is_visible_in_tree());
  // The expected name is built from the slot's own entry, so the warning has to name the very run
  // that would be replaced. No step has been taken yet, hence the 0.
  const std::string run = saved_run_name(rig.slots->continue_entry());
  EXPECT_THAT(run, ::testing::HasSubstr("已走0步"));
  EXPECT_THAT(warning.text(), ::testing::HasSubstr(run));
  EXPECT_EQ(menu_button(rig, "Start").text(), "确认开始新旅途");
  SDL_Surface* frame = rig.picture();
  ASSERT_NE(frame, nullptr);
  // Written out for a person to look at. No golden image is compared here.
  IMG_SavePNG(frame, (ui::testing::scratch_directory("start_confirm_frames") + "/asking.png").c_str());
  SDL_FreeSurface(frame);

  // Cancel keeps the run; asking again and confirming goes on to the characters.
  rig.click(menu_button(rig, "Cancel"));
  ASSERT_EQ(rig.page_name(), "StartScreen");
  EXPECT_FALSE(rig.page<StartScreen>()->confirming_new_run());
  EXPECT_FALSE(warning.is_visible_in_tree());
  EXPECT_FALSE(menu_button(rig, "Cancel").is_visible());
  EXPECT_EQ(menu_button(rig, "Start").text(), "开始新旅途");
  // Cancelling forgets the first press: Start asks again, and it takes a second press to move on.
  rig.click(menu_button(rig, "Start"));
  ASSERT_EQ(rig.page_name(), "StartScreen");
  EXPECT_TRUE(rig.page<StartScreen>()->confirming_new_run());
  rig.click(menu_button(rig, "Start"));
  rig.frame();
  EXPECT_EQ(rig.page_name(), "CharactersScreen");
}

// Continues from the start page: the text of the notice the journey opens
// with, once it has shown that it shades and holds the page as the run's own
// notices do, and has been pressed away.
std::string continue_notice(ScreensRig& rig) {
  // Entering the page anew makes it look at the autosave as the calling test has just left it.
  rig.navigator->open_screen("start");
  rig.frame();
  rig.click(menu_button(rig, "Continue"));
  rig.game.run_frames();
  rig.frame();
  EXPECT_EQ(rig.page_name(), "JourneyScreen");
  EXPECT_THAT(rig.alerts(), ::testing::IsEmpty());
  auto* notice = rig.top<GameplayNoticeModal>();
  if (!notice) {
    // An ASSERT macro returns without a value and can't be used in a function that returns a
    // string, so the failure is recorded by hand and the text left empty.
    ADD_FAILURE() << "no notice over the continued journey";
    return "";
  }
  // Copied now, because the notice is gone after the click below.
  const std::string text = rig.at<ui::RichTextLabel>("Frame/Margin/Message", notice).text();
  EXPECT_EQ(rig.at<ui::Veil>("Veil", notice).global_rect(),
            (ui::Rect{0, 0, ui::LandscapeLayout::DESIGN_SIZE.x, ui::LandscapeLayout::DESIGN_SIZE.y}));
  // A press on the page's menu button closes the notice and opens nothing.
  ui::Button& menu = rig.at<ui::Button>("Menu");
  rig.click(menu);
  rig.frame();
  EXPECT_FALSE(rig.navigator->has_open_modal());
  rig.click(menu);
  EXPECT_TRUE(rig.navigator->has_modal(JourneyMenu::SCENE)) << "the press reaches the page once it has gone";
  // Takes the journey menu away again, so the caller goes on with no modal open.
  rig.navigator->close_modal();
  return text;
}

TEST(StartScreen, AContinuedRunThatLostItsRecordingSaysANewOneBegins) {
  ScreensRig rig("start_new_recording");
  rig.open();
  rig.start_run();
  rig.slots->autosave_now();
  const std::string replay = rig.store->path(rig.recorder->current_summary().at("id").as_string());
  // remove() returns true when it deleted something, so this also proves that the recording was at
  // that path. Otherwise the test would go on with the recording intact.
  ASSERT_TRUE(std::filesystem::remove(replay));
  EXPECT_THAT(continue_notice(rig), ::testing::HasSubstr("已读取（本局回播无法接续，已从此处开始新的回播）"));
}

TEST(StartScreen, ABackupInPlaceOfTheAutosaveIsNamedAndTwoDamagedOnesEndContinue) {
  ScreensRig rig("start_backup");
  rig.open();
  rig.start_run();
  rig.slots->autosave_now();  // the first autosave becomes the backup
  const std::string resume = rig.slots->resume_path();
  ASSERT_TRUE(std::filesystem::exists(resume + ".bak"));
  // Replaces the whole file, header included, and closes it at the end of the statement. The
  // backup written a moment ago stays whole.
  std::ofstream(resume, std::ios::trunc) << "damaged";
  const std::string notice = continue_notice(rig);
  EXPECT_THAT(notice, ::testing::HasSubstr("临时存档已损坏，已改为读取它的备份："));
  EXPECT_THAT(notice, ::testing::HasSubstr("已走0步"));

  // Both damaged though their headers read: the alert, and Continue goes.
  rig.slots->autosave_now();
  // Each save moves the previous autosave to the backup. After one save the backup could still be
  // the file damaged above; after two, both are whole and can be cut in a controlled way.
  rig.slots->autosave_now();
  for (const std::string& path : {resume, resume + ".bak"}) {
    std::string bytes;
    {
      // The inner block closes the reader before the same file is opened again and truncated.
      std::ifstream in(path, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Guards the cut below: the size is unsigned, and taking 32 from a smaller one would wrap
    // round to a huge length. A file of 200 bytes keeps 168.
    ASSERT_GT(bytes.size(), 64u);
    bytes.resize(bytes.size() - 32);  // the body cut short: the header still reads
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  rig.navigator->open_screen("start");
  rig.frame();
  // The page offers Continue on the strength of a readable header. The missing end of the body
  // comes to light when the run is loaded.
  ASSERT_TRUE(menu_button(rig, "Continue").is_visible());
  rig.click(menu_button(rig, "Continue"));
  rig.frame();
  EXPECT_EQ(rig.page_name(), "StartScreen");
  EXPECT_EQ(rig.alerts().size(), 1u);
  // The failed load changes the page in place, without reopening it: Continue goes and Start gets
  // the seal back.
  EXPECT_FALSE(menu_button(rig, "Continue").is_visible());
  EXPECT_EQ(menu_button(rig, "Start").theme_type_variation(), "SealButton");
  // One press is enough this time, as there is no run left to ask about.
  rig.click(menu_button(rig, "Start"));
  rig.frame();
  EXPECT_EQ(rig.page_name(), "CharactersScreen") << "nothing left to lose";
}

}  // namespace
}  // namespace wf
