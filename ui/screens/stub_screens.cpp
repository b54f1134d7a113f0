#include "screens/stub_screens.h"

#include "screens/interface_scenes.h"
#include "shell/scene_library.h"

namespace wf {

void register_stub_scenes(SceneLibrary& scenes) {
  // The flow's modals act on the run the journey page shows.
  scenes.add(ScreenPaths::JOURNEY, [] { return std::make_unique<StubScreen>("JourneyScreen", true); });
}

}  // namespace wf
