// The shell in a headless window: a navigator over a fixture session with its
// save slots, probe scenes under every path it opens (each logs its hooks as
// short lines), a small audio catalog of tones, and time driven by hand.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "headless.h"
#include "platform/value.h"
#include "session/replay_recorder.h"
#include "session/replay_store.h"
#include "session/save_slots.h"
#include "session/session_rig.h"
#include "shell/screen_navigator.h"
#include "shell/session_panel.h"
#include "shell/ui_screen.h"

namespace wf::shell_testing {

// A panel that counts its renders and enabled updates.
class ProbePanel : public SessionPanel {
 public:
  ProbePanel() : SessionPanel("Body") {}
  void render() override { ++renders; }
  void update_enabled() override { ++updates; }
  int renders = 0;
  int updates = 0;
};

// A screen or modal that logs "enter", "leave" and "refresh" with its scene's
// last path part, and holds a bound probe panel.
class ProbeScreen : public UIScreen {
 public:
  ProbeScreen(std::vector<std::string>& log, bool session_modals);
  void enter() override;
  void leave() override;
  void refresh_preferences() override;
  ProbePanel* panel;

 private:
  std::string label() const;
  std::vector<std::string>& log_;
};

struct ShellRig {
  // The audio catalog of the tests: tones on every group, variants with roles
  // and two loops. Relative to `root`.
  static const char* const CATALOG;

  // `content` adds to the fixture content before the session is made.
  explicit ShellRig(const std::string& name = "shell",
                    const std::function<void(fixtures::SessionRig&)>& content = nullptr,
                    ui::Vec2 window_size = {1600, 900});
  ~ShellRig();

  // Adds the navigator to the tree and gives it the loop; with `initialize`
  // it also takes the session and the save slots and opens the start page.
  ScreenNavigator& start(bool initialize = true);
  // A run of the hero, settled, with the flow's frame run.
  void start_run();
  // Started, on the journey page, with a run.
  ScreenNavigator& start_journey();
  void frame(int count = 1);
  // Time passes, then one frame.
  void wait(double seconds);
  // A finger held on the canvas point past the long-press time, then lifted.
  void long_press(ui::Vec2 at);
  // The mouse moved onto the middle of the control.
  void hover(const ui::Control& control);
  UIScreen* top_modal() const;
  std::vector<std::string> modal_names() const;
  std::vector<std::string> take_log() { return std::exchange(log, {}); }

  ui::testing::ThemedWindow window;
  fixtures::SessionRig game;
  std::string root;
  std::string settings_path;
  std::unique_ptr<ReplayStore> store;
  std::unique_ptr<ReplayRecorder> recorder;
  std::unique_ptr<SaveSlots> slots;
  ScreenNavigator* navigator = nullptr;
  // Called by start before the navigator takes the session (scenes of a test's own).
  std::function<void(ScreenNavigator&)> prepare;
  std::vector<std::string> log;
};

}  // namespace wf::shell_testing
