// The test player's whole run: one character and seed played by the automatic
// player to its ending through the real session, the recording left in the
// data directory's "replays" where the game's replays screen lists it. Its
// saves go to a folder of its own, so a run the player left to continue stays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "autoplay_driver.h"
#include "platform/id.h"

namespace wf {

class ContentRegistry;

struct AutoplayRequest {
  Id character;
  int64_t seed = 0;
  std::string data_directory;
};

struct AutoplayReport {
  bool ended = false;   // the run came to its ending
  std::string problem;  // why not, when it did not
  RunEnding ending;
  int64_t steps = 0;
  int64_t level = 0;
  int64_t commands = 0;
  double seconds = 0.0;      // on the wall clock, the start included
  std::string recording_id;  // empty when nothing was recorded
};

AutoplayReport autoplay(const ContentRegistry& registry, const AutoplayRequest& request);
// What the program prints of the report, a line each.
std::vector<std::string> report_lines(const AutoplayRequest& request, const AutoplayReport& report);

}  // namespace wf
