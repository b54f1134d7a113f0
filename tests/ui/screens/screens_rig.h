// The interface's real scenes over the shell rig's fixture session, in the
// game's theme with its fonts: pressing their controls as a player would,
// reading what they show, and frames for golden images.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "shell_rig.h"
#include "toolkit/text_layout.h"
#include "toolkit/theme.h"

namespace wf::screens_testing {

struct ScreensRig : shell_testing::ShellRig {
  explicit ScreensRig(const std::string& name = "screens",
                      const std::function<void(fixtures::SessionRig&)>& content = nullptr);
  ~ScreensRig();

  // The navigator with the real scenes on the start page.
  ScreenNavigator& open();
  // The node at the path below `root` (the page when null), as T; fails the test when missing.
  template <class T = ui::Control>
  T& at(const std::string& path, ui::Node* root = nullptr) {
    ui::Node* base = root ? root : static_cast<ui::Node*>(navigator->page());
    T* found = base ? dynamic_cast<T*>(base->find(path)) : nullptr;
    if (!found) ADD_FAILURE() << "no " << path;
    return *found;
  }
  template <class T>
  T* page() const {
    return dynamic_cast<T*>(navigator->page());
  }
  template <class T>
  T* top() const {
    return dynamic_cast<T*>(top_modal());
  }
  // A frame (what just showed is laid out), then a press and release in the
  // middle of the control; clicks 2 is a double press.
  void click(const ui::Control& control, int clicks = 1);
  void click_at(ui::Vec2 canvas_point, int clicks = 1);
  // The press and release alone.
  void press(ui::Vec2 canvas_point, int clicks = 1);
  std::string page_name() const;
  std::vector<std::string> alerts() const;
  // One frame drawn and read back (the caller frees it).
  SDL_Surface* picture();

  std::unique_ptr<ui::TextEngine> text;
  std::shared_ptr<ui::Theme> theme;
};

}  // namespace wf::screens_testing
