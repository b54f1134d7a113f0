// The menu outside any run: continue the automatic save, begin a new run on
// the characters screen, load a manual save, watch the recordings of finished
// runs, or change the settings. Whether there is a run to continue is asked
// once, on entering.
#pragma once

#include <string>

#include "platform/err.h"
#include "platform/id.h"
#include "shell/ui_screen.h"

namespace wf::ui {
class Button;
class VBoxContainer;
}  // namespace wf::ui

namespace wf {

class ScenePicture;

class StartScreen : public UIScreen {
 public:
  static constexpr const char* BACKDROP = "assets/ui/scenes/borderlands.png";
  // Where the menu's top edge stands, and how far it moves down when the
  // Continue button shows.
  static constexpr float MENU_TOP = 356;
  static constexpr float CONTINUE_ROOM = 48;

  StartScreen();

  void enter() override;

 private:
  void on_saves_completed(Id operation, Err error, const std::string& details);

  ScenePicture* backdrop_;
  ui::VBoxContainer* menu_;
  ui::Button* continue_;
  ui::Button* start_;
  ui::Button* load_;
  ui::Button* replays_;
  ui::Button* settings_;
};

}  // namespace wf
