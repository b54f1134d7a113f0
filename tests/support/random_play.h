// A soak of the session: whole runs played through its commands, each picked
// by a seeded generator among what the snapshot offers, with a bad one now and
// then (an unknown id, an index out of range, a command of another state, a
// malformed record), the recorder on. After every command the engine has not
// failed, a refused command left the run as it was, and the checkpoint loads
// into a fresh engine that captures the same bytes; after the run its
// recording holds the checksums seen and plays back to them. Any catalog
// serves: the fixtures' in the tests, the shipped one as content lands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/id.h"

namespace wf {

class ContentRegistry;

struct RandomPlayReport {
  Id character;
  int64_t seed = 0;
  int64_t commands = 0;  // sent, bad ones included
  int64_t accepted = 0;
  int64_t bad = 0;
  bool finished = false;  // the run ended within the command limit
  bool completed = false;  // its journey came to its end, the player alive
  Id region;               // where the run stood at its last command
  // Empty when every check held; each names the command and the last ones before it.
  std::vector<std::string> problems;
  // The command that took the most processor time from its sending to its settle.
  int64_t slowest_usec = 0;
  std::string slowest_command;
};

class RandomPlay {
 public:
  struct Options {
    int64_t max_commands = 400;
    int64_t bad_one_in = 8;  // about one command in this many is a bad one
    bool keep_files = false;  // leave the run's saves and recording in its folder
  };

  // Each run records below directory, in a folder of its own ("<character>-<seed>",
  // with "replays" and "saves"), removed afterwards unless the options keep it.
  RandomPlay(const ContentRegistry& registry, std::string directory);
  RandomPlay(const ContentRegistry& registry, std::string directory, Options options);

  // A character behind a milestone is unlocked for its run in the harness's
  // own progress, as reaching the milestone would.
  RandomPlayReport play(Id character, int64_t seed);
  // The catalog's selectable characters that need no milestone.
  std::vector<Id> characters() const;
  // Every selectable character as the session lists them, locked ones too.
  std::vector<Id> every_character() const;

 private:
  std::vector<Id> listed(bool unlocked_only) const;

  const ContentRegistry& registry_;
  std::string directory_;
  Options options_;
};

}  // namespace wf
