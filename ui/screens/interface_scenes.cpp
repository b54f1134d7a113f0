/*
 * Fills the navigator's scene library with a factory per path, then maps the short screen ids to
 * their paths. Scenes are handed over as functions, so this code builds no screen or modal itself.
 */
#include "screens/interface_scenes.h"

#include <memory>

#include "modals/activity_log_modal.h"
#include "modals/content_modal.h"
#include "modals/draw_modal.h"
#include "modals/equipment_required.h"
#include "modals/gameplay_notice.h"
#include "modals/item_target_modal.h"
#include "modals/journey_menu.h"
#include "modals/loadout_modal.h"
#include "modals/reward_modal.h"
#include "modals/run_result.h"
#include "modals/save_browser.h"
#include "modals/settings_modal.h"
#include "modals/talent_replacement_modal.h"
#include "screens/characters_screen.h"
#include "screens/journey_screen.h"
#include "screens/replays_screen.h"
#include "screens/start_screen.h"
#include "shell/screen_navigator.h"

namespace wf {
namespace {

// For scene types that can be built without arguments. The lambda captures nothing, and each call
// of it makes a fresh instance owned by the caller.
template <class T>
void add(SceneLibrary& scenes, const char* path) {
  scenes.add(path, [] { return std::make_unique<T>(); });
}

}  // namespace

void install_interface_scenes(ScreenNavigator& navigator) {
  SceneLibrary& scenes = navigator.scenes;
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
  add<RunResultModal>(scenes, RunResultModal::SCENE);
  // The panels from here on supply their own make_scene function instead of being built directly
  // from their type.
  scenes.add(DrawPanel::SCENE, &DrawPanel::make_scene);
  scenes.add(RewardPanel::SCENE, &RewardPanel::make_scene);
  scenes.add(ContentPanel::SCENE, &ContentPanel::make_scene);
  scenes.add(ItemTargetPanel::SCENE, &ItemTargetPanel::make_scene);
  scenes.add(LoadoutPanel::SCENE, &LoadoutPanel::make_scene);
  // One panel class serves two paths, each with its own factory.
  scenes.add(LoadoutPanel::REQUIRED_SCENE, &LoadoutPanel::make_required_scene);
  scenes.add(EquipmentRequiredPanel::SCENE, &EquipmentRequiredPanel::make_scene);
  scenes.add(TalentReplacementPanel::SCENE, &TalentReplacementPanel::make_scene);
  // Assigned last and as a whole, replacing any earlier map. The ids must match the strings given
  // to open_screen, such as "start" and "journey" on the characters screen.
  navigator.screens = {{"start", ScreenPaths::START},
                       {"characters", ScreenPaths::CHARACTERS},
                       {"replays", ScreenPaths::REPLAYS},
                       {"journey", ScreenPaths::JOURNEY}};
}

}  // namespace wf
