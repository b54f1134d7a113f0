// The interface's real scenes over the shell rig's fixture session, in the
// game's theme with its fonts: pressing their controls as a player would,
// reading what they show, and frames for golden images.
#pragma once

#include <SDL.h>

#include <memory>
#include <stdexcept>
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
  // The node at the path below the page, or below `root`, as T. Missing (or
  // of another type, or with no root to look in), it throws: the test fails
  // right there, naming the path, instead of going on with nothing.
  template <class T = ui::Control>
  T& at(const std::string& path) {
    return at<T>(path, navigator->page());
  }
  template <class T = ui::Control>
  T& at(const std::string& path, ui::Node* root) {
    if (!root) throw std::runtime_error("no node to look for " + path + " in");
    ui::Node* node = root->find(path);
    if (!node) throw std::runtime_error("no " + path + " below " + root->name());
    T* found = dynamic_cast<T*>(node);
    if (!found) throw std::runtime_error(path + " below " + root->name() + " is not of the type asked for");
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
