// The menu outside any run: continue the automatic save, begin a new run on
// the characters screen, load a manual save, watch the recordings of finished
// runs, or change the settings. Whether there is a run to continue is asked
// on entering and again after a continue fails. A new run while one can be
// continued takes a second press, the run it replaces named beside it.
#pragma once

#include <string>

#include "platform/err.h"
#include "platform/id.h"
#include "shell/ui_screen.h"

namespace wf::ui {
class Button;
class Control;
class Label;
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
  bool confirming_new_run() const { return confirming_; }

 private:
  void show_continue();
  void start_pressed();
  void set_confirming(bool confirming);
  void on_saves_completed(Id operation, Err error, const std::string& details);

  bool confirming_ = false;
  ScenePicture* backdrop_;
  ui::VBoxContainer* menu_;
  ui::Button* continue_;
  ui::Button* start_;
  ui::Button* load_;
  ui::Button* replays_;
  ui::Button* settings_;
  ui::Button* cancel_;
  ui::Control* warning_paper_;
  ui::Label* warning_;
};

}  // namespace wf
