// The run's recent log lines, oldest first and the newest in view; it follows
// the session's log while open.
#pragma once

#include "shell/ui_screen.h"

namespace wf::ui {
class Button;
class Label;
class ScrollArea;
}  // namespace wf::ui

namespace wf {

class ActivityLogModal : public UIScreen {
 public:
  static constexpr const char* SCENE = "ui/modals/activity_log_modal";

  ActivityLogModal();

  void enter() override;
  void refresh_preferences() override { apply_refresh(); }
  void apply_refresh();

 private:
  ui::Label* count_;
  ui::Label* entries_;
  ui::ScrollArea* scroll_;
  ui::Button* close_;
};

}  // namespace wf
