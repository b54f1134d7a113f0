// Stand-ins for the screens and modals that are not built yet, each under its
// real scene's path so the navigator and the modal flow run end to end: the
// pages are empty, the modals a plain box that the cancel key closes,
// and the notice plays its sounds and goes at the next click or touch. Each
// stand-in goes when its real scene lands.
#pragma once

#include <string>

#include "shell/ui_screen.h"

namespace wf {

class SceneLibrary;
class ScreenNavigator;

struct StubScreenPaths {
  static constexpr const char* START = "ui/screens/start_screen";
  static constexpr const char* CHARACTERS = "ui/screens/characters_screen";
  static constexpr const char* REPLAYS = "ui/screens/replays_screen";
  static constexpr const char* JOURNEY = "ui/screens/journey_screen";
};

class StubScreen : public UIScreen {
 public:
  explicit StubScreen(std::string name, bool modals = false) : UIScreen(std::move(name)) {
    session_modals = modals;
  }
};

class StubModal : public UIScreen {
 public:
  explicit StubModal(std::string name) : UIScreen(std::move(name)) {}
  void draw(ui::Painter& painter) override;
};

class StubNoticeModal : public StubModal {
 public:
  StubNoticeModal() : StubModal("GameplayNotice") {}
  void enter() override;
  void gui_input(ui::InputEvent& event) override;
};

// The stand-ins of every scene the shell opens, and the journey page.
void register_stub_scenes(SceneLibrary& scenes);
// The same registered with the navigator, with the four pages under their ids.
void install_stub_scenes(ScreenNavigator& navigator);

}  // namespace wf
