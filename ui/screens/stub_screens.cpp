#include "screens/stub_screens.h"

#include "screens/journey_screen.h"
#include "shell/audio_director.h"
#include "shell/scene_library.h"
#include "shell/screen_navigator.h"
#include "shell/session_modal_flow.h"
#include "toolkit/input_event.h"
#include "toolkit/painter.h"
#include "toolkit/scene_tree.h"

namespace wf {

void StubModal::draw(ui::Painter& painter) {
  const ui::Rect box{(size().x - 640) / 2, (size().y - 360) / 2, 640, 360};
  painter.fill_rect(box, ui::Color::rgb(0xefe6cf));
  painter.frame(box, ui::Color::rgb(0x524935), 3);
}

void StubNoticeModal::enter() {
  navigation->audio().exhibit(Value(payload));
}

void StubNoticeModal::gui_input(ui::InputEvent& event) {
  if (!event.is_left_press()) return;
  event.handled = true;
  tree()->call_deferred([self = ref<StubNoticeModal>()] {
    if (StubNoticeModal* notice = self.get()) notice->navigation->remove_modal(notice);
  });
}

void register_stub_scenes(SceneLibrary& scenes) {
  auto screen = [&](const char* path, const char* name, bool modals = false) {
    scenes.add(path, [name, modals] { return std::make_unique<StubScreen>(name, modals); });
  };
  screen(StubScreenPaths::START, "StartScreen");
  screen(StubScreenPaths::CHARACTERS, "CharactersScreen");
  screen(StubScreenPaths::REPLAYS, "ReplaysScreen");
  register_journey_scene(scenes);
  auto modal = [&](std::string_view path, const char* name) {
    scenes.add(std::string(path), [name] { return std::make_unique<StubModal>(name); });
  };
  modal(SessionModalFlow::REWARD, "RewardModal");
  modal(SessionModalFlow::DRAW, "DrawModal");
  modal(SessionModalFlow::LOADOUT_REQUIRED, "LoadoutRequired");
  modal(SessionModalFlow::EQUIPMENT, "EquipmentRequired");
  modal(SessionModalFlow::RESULT, "RunResult");
  modal(ScreenNavigator::SETTINGS_MODAL, "SettingsModal");
  modal(ScreenNavigator::SAVE_BROWSER, "SaveBrowser");
  modal(ScreenNavigator::CONTENT_MODAL, "ContentModal");
  modal(JourneyScreen::JOURNEY_MENU, "JourneyMenu");
  modal(JourneyScreen::ACTIVITY_LOG_MODAL, "ActivityLogModal");
  modal(JourneyScreen::LOADOUT_MODAL, "LoadoutModal");
  scenes.add(std::string(SessionModalFlow::NOTICE), [] { return std::make_unique<StubNoticeModal>(); });
}

void install_stub_scenes(ScreenNavigator& navigator) {
  register_stub_scenes(navigator.scenes);
  navigator.screens = {{"start", StubScreenPaths::START},
                       {"characters", StubScreenPaths::CHARACTERS},
                       {"replays", StubScreenPaths::REPLAYS},
                       {"journey", StubScreenPaths::JOURNEY}};
}

}  // namespace wf
