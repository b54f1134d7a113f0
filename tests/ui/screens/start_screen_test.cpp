#include "screens/start_screen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "headless.h"
#include "modals/save_browser.h"
#include "modals/settings_modal.h"
#include "screens_rig.h"
#include "session/game_session.h"
#include "toolkit/box_container.h"
#include "toolkit/button.h"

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
  EXPECT_EQ(ui::testing::compare_with_golden(frame, "start_screen"), "");
  SDL_FreeSurface(frame);
}

ui::Button& menu_button(ScreensRig& rig, const std::string& name) {
  return rig.at<ui::Button>("MenuArea/" + name);
}

TEST(StartScreen, WithoutASaveTheMenuStartsAtItsTopAndEachButtonLeadsOn) {
  ScreensRig rig("start_menu");
  rig.open();
  EXPECT_FALSE(menu_button(rig, "Continue").is_visible());
  EXPECT_EQ(rig.at("MenuArea").position().y, StartScreen::MENU_TOP);
  EXPECT_EQ(menu_button(rig, "Start").theme_type_variation(), "SealButton");

  const struct {
    const char* button;
    const char* page;
    const char* modal;
  } cases[] = {{"Start", "CharactersScreen", ""},
               {"Replays", "ReplaysScreen", ""},
               {"Load", "StartScreen", "SaveBrowser"},
               {"Settings", "StartScreen", "SettingsModal"}};
  for (const auto& c : cases) {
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
  EXPECT_FALSE(rig.top<SaveBrowser>()->saving());
}

TEST(StartScreen, AnAutosaveShowsContinueWhichResumesTheRun) {
  ScreensRig rig("start_continue");
  rig.open();
  rig.start_run();  // the start command writes the autosave
  rig.navigator->open_screen("start");
  rig.frame();
  EXPECT_TRUE(menu_button(rig, "Continue").is_visible());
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

}  // namespace
}  // namespace wf
