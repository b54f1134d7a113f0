// A session on the standard rules with what start-up wires to it: a replay
// store, the recorder, the replay player and the save slots, all in one
// directory, with time moved by hand. Whole runs go through it command by
// command as the interface sends them; any catalog serves.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/err.h"
#include "platform/value.h"
#include "session/game_session.h"
#include "session/player_progress.h"
#include "session/replay_player.h"
#include "session/replay_recorder.h"
#include "session/replay_store.h"
#include "session/save_slots.h"

namespace wf {

class ContentRegistry;

class SessionHarness {
 public:
  SessionHarness(const ContentRegistry& registry, const std::string& directory);

  // Runs frames (timers first) until the session wants none.
  void settle();
  // Sends the command and, when it was accepted, runs it to its settle.
  Err perform(const Value& command);
  Err new_run(Id character, int64_t seed);
  // The checksum of the session's checkpoint.
  std::string checksum() const;
  // The engine's failure message, or empty.
  std::string failure();
  // The recording's frame checksums, as its file holds them.
  std::vector<std::string> recorded_checksums() const;
  // Opens the current recording in the replay player and plays it to its end;
  // the checksums after each replayed command, or empty with error set when
  // the player stopped or failed.
  std::vector<std::string> play_back(std::string& error);
  // Moves the open player to the position and lets a seek finish. The player
  // stays open until its close() gives the run back.
  void seek(int64_t position);

  ManualClock clock;
  TimerQueue timers;
  PlayerProgress progress;
  GameSession session;
  ReplayStore store;
  ReplayRecorder recorder;
  ReplayPlayer player;
  SaveSlots slots;
  std::vector<std::string> player_failures;

 private:
  void frame();
};

}  // namespace wf
