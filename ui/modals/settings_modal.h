// The player's four preferences: volume, mute, compact numbers and the
// opening hints. Each control writes its setting at once (the store saves the
// file and announces the change); the controls follow the store, also when
// another view changes it.
#pragma once

#include "shell/ui_screen.h"

namespace wf::ui {
class Button;
class CheckBox;
class Label;
class Slider;
}  // namespace wf::ui

namespace wf {

class SettingsModal : public UIScreen {
 public:
  static constexpr const char* SCENE = "ui/modals/settings_modal";

  SettingsModal();

  void enter() override;
  void refresh_preferences() override;

 private:
  ui::Slider* volume_;
  ui::Label* volume_value_;
  ui::CheckBox* mute_;
  ui::CheckBox* compact_numbers_;
  ui::CheckBox* initial_hints_;
  ui::Button* close_;
  // Set while the controls are brought in line with the store, so that
  // doing so writes nothing back.
  bool syncing_ = false;
};

}  // namespace wf
