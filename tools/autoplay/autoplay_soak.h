// The soak of whole runs by the automatic player: every character of the
// roster at many seeds, each run played to its ending through the real
// session and catalog, its live rival beside it. On the way, at commands the
// seed picks, a slot is saved and loaded, the autosave continued, or the
// session killed and made again from its files; at the end the recording is
// played back and sought to a handful of points. Each state any of them
// lands on must be one the run passed through, by its checksum.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "autoplay_driver.h"
#include "platform/id.h"

namespace wf {

class ContentRegistry;

struct SoakOptions {
  int64_t seeds = 1000;  // per character, from first_seed on
  int64_t first_seed = 1;
  std::vector<Id> characters;  // the whole roster when empty
  std::string directory;       // each run writes in a folder of its own here, removed after it
  // Only a loop of the automatic player should reach it: the longest whole
  // run met ends at about 15,000 commands (217 steps and long potion loops
  // at apothecaries).
  int64_t max_commands = 50000;
  int64_t interlude_one_in = 40;  // about one command in this many is followed by an interlude
  int64_t seeks = 5;              // after each playback
};

struct SoakTally {
  int64_t runs = 0;
  double seconds = 0.0;  // on the wall clock
  // Per character, by RunEnding::Kind; NONE counts the runs that stopped before their ending.
  std::map<Id, std::array<int64_t, RunEnding::KIND_COUNT>> endings;
  std::map<Id, int64_t> regions;  // runs that reached each region
  std::map<Id, int64_t> bosses;   // runs that met each boss in a fight
  std::vector<int64_t> commands;  // per run
  int64_t slowest_command_usec = 0;
  std::string slowest_command;  // with its run
  int64_t longest_pump_usec = 0;
  std::string longest_pump_run;
  int64_t saves = 0, loads = 0, continues = 0, restarts = 0, playbacks = 0, seeks = 0;
  std::vector<std::string> engine_failures;
  std::map<std::string, int64_t> passed_over;  // the engine's line (it names the definition) -> times
  std::vector<std::string> checksum_mismatches;
  std::vector<std::string> refused_loads;
  std::vector<std::string> unfinished;  // runs stopped before their ending, and why

  // No run failed, lost its state or had a load refused.
  bool clean() const {
    return engine_failures.empty() && checksum_mismatches.empty() && refused_loads.empty();
  }
};

class AutoplaySoak {
 public:
  AutoplaySoak(const ContentRegistry& registry, SoakOptions options);

  // Every selectable character as the session lists them, locked ones too.
  std::vector<Id> roster() const;
  // One run with its interludes, counted into the tally.
  void play(Id character, int64_t seed, SoakTally& tally) const;
  // Every run of the options, seed by seed; progress hears the tally after each seed.
  SoakTally run(const std::function<void(const SoakTally&)>& progress = {}) const;

 private:
  const ContentRegistry& registry_;
  SoakOptions options_;
};

// The tally as a table, a line each.
std::vector<std::string> soak_table(const SoakTally& tally);

}  // namespace wf
