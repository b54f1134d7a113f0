#include "screens/interface_scenes.h"

#include <memory>

#include "modals/activity_log_modal.h"
#include "modals/gameplay_notice.h"
#include "modals/journey_menu.h"
#include "modals/save_browser.h"
#include "modals/settings_modal.h"
#include "screens/characters_screen.h"
#include "screens/journey_screen.h"
#include "screens/replays_screen.h"
#include "screens/start_screen.h"
#include "screens/stub_screens.h"
#include "shell/screen_navigator.h"

namespace wf {
namespace {

template <class T>
void add(SceneLibrary& scenes, const char* path) {
  scenes.add(path, [] { return std::make_unique<T>(); });
}

}  // namespace

void install_interface_scenes(ScreenNavigator& navigator) {
  SceneLibrary& scenes = navigator.scenes;
  register_stub_scenes(scenes);
  register_journey_scene(scenes);
  add<StartScreen>(scenes, ScreenPaths::START);
  add<CharactersScreen>(scenes, ScreenPaths::CHARACTERS);
  add<ReplaysScreen>(scenes, ScreenPaths::REPLAYS);
  register_journey_scene(scenes);
  add<SaveBrowser>(scenes, SaveBrowser::SCENE);
  add<SettingsModal>(scenes, SettingsModal::SCENE);
  add<JourneyMenu>(scenes, JourneyMenu::SCENE);
  add<ActivityLogModal>(scenes, ActivityLogModal::SCENE);
  add<GameplayNoticeModal>(scenes, GameplayNoticeModal::SCENE);
  navigator.screens = {{"start", ScreenPaths::START},
                       {"characters", ScreenPaths::CHARACTERS},
                       {"replays", ScreenPaths::REPLAYS},
                       {"journey", ScreenPaths::JOURNEY}};
}

}  // namespace wf
