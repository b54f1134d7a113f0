// What the test player's programs take on their command lines, read safely:
// an unknown option, a missing value or a malformed number is refused with
// what was wrong, and the program ends with status 2 before it plays.
#pragma once

#include <string>
#include <vector>

#include "autoplay_run.h"
#include "autoplay_soak.h"

namespace wf {

class ContentRegistry;

enum class OptionAction { RUN, HELP, REFUSE };

struct AutoplayCommandLine {
  OptionAction action = OptionAction::RUN;
  AutoplayRequest request;  // data_directory empty: the game's own
  std::string refusal;
};

struct SoakCommandLine {
  OptionAction action = OptionAction::RUN;
  SoakOptions options;  // its directory is the caller's to set
  std::string refusal;
};

AutoplayCommandLine parse_autoplay_command_line(int argc, const char* const* argv);
SoakCommandLine parse_soak_command_line(int argc, const char* const* argv);
std::string autoplay_usage(const std::string& program);
std::string soak_usage(const std::string& program);

// Loads the game's catalog as the game does; its messages, empty when it loaded.
std::vector<std::string> load_game_catalog(ContentRegistry& registry);

}  // namespace wf
