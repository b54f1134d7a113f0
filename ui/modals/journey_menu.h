// The journey page's menu: settings, saving, loading and the way home. What
// may be pressed is decided once, as the menu opens.
#pragma once

#include "shell/ui_screen.h"

namespace wf::ui {
class Button;
}

namespace wf {

class JourneyMenu : public UIScreen {
 public:
  static constexpr const char* SCENE = "ui/modals/journey_menu";

  JourneyMenu();
  void enter() override;

 private:
  ui::Button* settings_;
  ui::Button* save_;
  ui::Button* load_;
  ui::Button* home_;
  ui::Button* close_;
};

}  // namespace wf
