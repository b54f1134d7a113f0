/*
 * Gives a screen its design size, drops the connections gathered by follow, at the latest on
 * destruction, and renders the panels below it again.
 */
#include "shell/ui_screen.h"

#include "shell/session_panel.h"
#include "toolkit/landscape_layout.h"

namespace wf {

UIScreen::UIScreen(std::string name) : Control(std::move(name)) {
  set_size(ui::LandscapeLayout::DESIGN_SIZE);
}

UIScreen::~UIScreen() {
  stop_following();
}

void UIScreen::stop_following() {
  for (const std::function<void()>& drop : unfollow_) drop();
  unfollow_.clear();
}

void UIScreen::refresh_preferences() {
  auto walk = [](auto& self, ui::Node& node) -> void {
    for (const std::unique_ptr<ui::Node>& child : node.children()) {
      auto* panel = dynamic_cast<SessionPanel*>(child.get());
      // A panel without a snapshot is skipped, but its children are still visited.
      if (panel && !panel->current.empty()) panel->render();
      self(self, *child);
    }
  };
  walk(walk, *this);
}

}  // namespace wf
