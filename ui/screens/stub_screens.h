// Stand-ins for the screens and modals that are not built yet, each under its
// real scene's path so the navigator and the modal flow run end to end: each is
// a plain box that the cancel key closes, and goes when its real scene lands.
#pragma once

#include <string>

#include "shell/ui_screen.h"

namespace wf {

class SceneLibrary;

class StubScreen : public UIScreen {
 public:
  explicit StubScreen(std::string name, bool modals = false) : UIScreen(std::move(name)) {
    session_modals = modals;
  }
};

class StubModal : public UIScreen {
 public:
  explicit StubModal(std::string name) : UIScreen(std::move(name)) {}
  void draw(ui::Painter& painter) override;
};

// The stand-ins of the scenes not built yet.
void register_stub_scenes(SceneLibrary& scenes);

}  // namespace wf
