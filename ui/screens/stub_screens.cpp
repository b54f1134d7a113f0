#include "screens/stub_screens.h"

#include "screens/interface_scenes.h"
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
  // The flow's modals act on the run the journey page shows.
  scenes.add(ScreenPaths::JOURNEY, [] { return std::make_unique<StubScreen>("JourneyScreen", true); });
  auto modal = [&](std::string_view path, const char* name) {
    scenes.add(std::string(path), [name] { return std::make_unique<StubModal>(name); });
  };
  modal(SessionModalFlow::LOADOUT_REQUIRED, "LoadoutRequired");
  modal(SessionModalFlow::EQUIPMENT, "EquipmentRequired");
}

}  // namespace wf
