// The program's options, read once before anything starts. A refused option
// ends the program with a message in the player's language and status 2, so
// a typo never starts a game the caller did not ask for.
#pragma once

#include <cstdint>
#include <string>

namespace wf {

struct CommandLine {
  enum class Action { RUN, HELP, VERSION, REFUSE };
  Action action = Action::RUN;
  uint64_t max_frames = 0;  // 0: until the window is closed
  int width = 0;            // 0×0: the size from the display
  int height = 0;
  std::string refusal;  // REFUSE: what was wrong, in Chinese
};

CommandLine parse_command_line(int argc, const char* const* argv);

// What --help and --version print; `program` is the name the usage shows.
std::string usage_text(const std::string& program);
std::string version_text();

}  // namespace wf
