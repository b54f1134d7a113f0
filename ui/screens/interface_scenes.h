// Every scene of the interface under its path, and the four screens by id:
// what the main scene hands to the navigator before it starts.
#pragma once

namespace wf {

class ScreenNavigator;

struct ScreenPaths {
  static constexpr const char* START = "ui/screens/start_screen";
  static constexpr const char* CHARACTERS = "ui/screens/characters_screen";
  static constexpr const char* REPLAYS = "ui/screens/replays_screen";
  static constexpr const char* JOURNEY = "ui/screens/journey_screen";
};

// Registers the scenes in the navigator's library and names its screens.
void install_interface_scenes(ScreenNavigator& navigator);

}  // namespace wf
