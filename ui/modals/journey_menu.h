// The journey page's menu: settings, saving, loading and the way home. What
// may be pressed is decided once, as the menu opens; a shut Save says why.
#pragma once

#include <string>

#include "shell/ui_screen.h"

namespace wf::ui {
class Button;
class Label;
}  // namespace wf::ui

namespace wf {

class JourneyMenu : public UIScreen {
 public:
  static constexpr const char* SCENE = "ui/modals/journey_menu";

  JourneyMenu();
  void enter() override;

 private:
  std::string save_refusal() const;

  ui::Button* settings_;
  ui::Button* save_;
  ui::Label* save_note_;  // why saving is shut, while it is
  ui::Button* load_;
  ui::Button* home_;
  ui::Button* close_;
};

}  // namespace wf
