// The stand-in for the journey page, which is not built yet, under its real
// scene's path so the navigator and the modal flow run end to end: an empty
// page. It goes when the real scene lands.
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

// The stand-in of the scenes not built yet.
void register_stub_scenes(SceneLibrary& scenes);

}  // namespace wf
