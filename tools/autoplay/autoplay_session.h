// A session wired as the game's start-up wires it, without a window: the
// recorder first, the replay player second and the save slots third, over a
// data directory's "replays" and "saves", with the build's identity, so a
// run played here writes exactly the files the game writes and the game's
// replays screen and "继续旅途" read them. Time is the steady clock's; the
// owner drives frames through settle(). Another identity stands for another
// build: the recordings it opens and writes are that build's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/err.h"
#include "platform/value.h"
#include "session/game_session.h"
#include "session/player_progress.h"
#include "session/replay_codec.h"
#include "session/replay_player.h"
#include "session/replay_recorder.h"
#include "session/replay_store.h"
#include "session/save_slots.h"

namespace wf {

class ContentRegistry;

// Where a session keeps its recordings and saves: by default as the game
// keeps them under a data directory.
struct AutoplayFiles {
  std::string replays;
  std::string saves;
  static AutoplayFiles under(const std::string& data_directory) {
    return {data_directory + "/replays", data_directory + "/saves"};
  }
};

class AutoplaySession {
 public:
  // The milestones are the caller's (kept in memory by the tools: a test
  // player's run unlocks nothing for the person whose directory it writes).
  // engine_log hears the log lines of the session's engines (what content
  // passed over); standard error when unset.
  AutoplaySession(const ContentRegistry& registry, const AutoplayFiles& files, PlayerProgress& progress,
                  std::function<void(const std::string&)> engine_log = {},
                  const std::string& identity = ReplayCodec::build_identity());
  ~AutoplaySession();
  AutoplaySession(const AutoplaySession&) = delete;
  AutoplaySession& operator=(const AutoplaySession&) = delete;

  // Runs frames (timers first) until neither the session nor the replay
  // player wants one.
  void settle();
  // Sends the command and, when it was accepted, runs it to its settle.
  Err perform(const Value& command);
  Err new_run(Id character, int64_t seed);
  // The engine's failure message, or empty (also without a run).
  std::string failure();
  // The checksum of the current run's checkpoint.
  std::string checksum() const;
  // Opens the recording in the replay player and plays it to its end: the
  // checksums after each replayed command, or empty with error set when the
  // player stopped or failed, naming the command it stopped at and, when its
  // settle differed, both checksums. The player stays open until close().
  std::vector<std::string> play_back(const std::string& id, std::string& error);
  // Moves the open player to the position and lets the seek finish.
  void seek(int64_t position);
  // The processor time of the calling thread: what the figures below count, so
  // that a machine busy with other work does not show as a slow rule.
  static int64_t thread_usec();
  // The longest single frame so far, in microseconds of processor time.
  int64_t longest_frame_usec() const { return longest_frame_usec_; }

  GameSession& session() { return session_; }
  ReplayStore& store() { return store_; }
  ReplayRecorder& recorder() { return recorder_; }
  ReplayPlayer& player() { return player_; }
  SaveSlots& slots() { return slots_; }

 private:
  void frame();
  void note_player_failure(const std::string& message) { player_failures_.push_back(message); }
  std::string stop_text(const std::vector<std::string>& checksums) const;

  TimerQueue timers_;
  GameSession session_;
  ReplayStore store_;
  ReplayRecorder recorder_;
  ReplayPlayer player_;
  SaveSlots slots_;
  int64_t longest_frame_usec_ = 0;
  std::vector<std::string> player_failures_;
};

}  // namespace wf
