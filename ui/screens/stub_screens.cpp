#include "screens/stub_screens.h"

#include "screens/journey_screen.h"
#include "shell/scene_library.h"
#include "shell/screen_navigator.h"
#include "shell/session_modal_flow.h"
#include "toolkit/painter.h"

namespace wf {

void StubModal::draw(ui::Painter& painter) {
  const ui::Rect box{(size().x - 640) / 2, (size().y - 360) / 2, 640, 360};
  painter.fill_rect(box, ui::Color::rgb(0xefe6cf));
  painter.frame(box, ui::Color::rgb(0x524935), 3);
}

void register_stub_scenes(SceneLibrary& scenes) {
  auto modal = [&](std::string_view path, const char* name) {
    scenes.add(std::string(path), [name] { return std::make_unique<StubModal>(name); });
  };
  modal(SessionModalFlow::REWARD, "RewardModal");
  modal(SessionModalFlow::DRAW, "DrawModal");
  modal(SessionModalFlow::LOADOUT_REQUIRED, "LoadoutRequired");
  modal(SessionModalFlow::EQUIPMENT, "EquipmentRequired");
  modal(SessionModalFlow::RESULT, "RunResult");
  modal(ScreenNavigator::CONTENT_MODAL, "ContentModal");
  modal(JourneyScreen::LOADOUT_MODAL, "LoadoutModal");
}

}  // namespace wf
