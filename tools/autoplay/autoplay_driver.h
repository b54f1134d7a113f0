// A player's run played by the automatic player through a real session, one
// command at a time, with what a caller needs to watch it: the commands sent,
// the slowest of them, the bosses met, how the run ended. The session can be
// dropped as a killed program drops it and made again from its files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "autoplay_session.h"
#include "platform/err.h"
#include "platform/id.h"
#include "session/player_progress.h"

namespace wf {

class ContentRegistry;
class GameEngine;

// How a run ended, as the soak counts them.
struct RunEnding {
  enum class Kind { NONE, VICTORY, FELL_IN_FIGHT, FELL_TO_BOSS, FELL_TO_RIVAL, FELL_AT_EVENT, DEFEAT };
  static constexpr int KIND_COUNT = 7;
  Kind kind = Kind::NONE;
  Id cause;  // the enemy of the fight, or the event, the run ended in
  static const char* name(Kind kind);
  std::string text() const;  // "victory", "fell to a boss (enemy.x)", ...
};

class AutoplayDriver {
 public:
  static constexpr int64_t DEFAULT_MAX_COMMANDS = 30000;
  // A fight this long ends nowhere: neither side can bring the other down.
  static constexpr int64_t STALEMATE_ROUNDS = 500;
  enum class Step { PLAYED, ENDED, FAILED, STUCK, REFUSED, STALEMATE, LIMIT };

  AutoplayDriver(const ContentRegistry& registry, AutoplayFiles files,
                 std::function<void(const std::string&)> engine_log = {});

  // Starts the run; a character behind a milestone is unlocked for it in the
  // driver's own progress, which no file keeps.
  Err start(Id character, int64_t seed);
  // Asks the automatic player and performs its answer.
  Step step(int64_t max_commands = DEFAULT_MAX_COMMANDS);
  // Plays until the run stops for any reason; that reason.
  Step play_out(int64_t max_commands = DEFAULT_MAX_COMMANDS);
  // Drops the session as a killed program leaves its files and makes a new
  // one on them, with no run.
  void restart();

  AutoplaySession& session() { return *session_; }
  GameEngine& engine();
  RunEnding ending();
  // Why the run stopped before its ending, for a report; empty otherwise.
  const std::string& stop_reason() const { return stop_reason_; }
  int64_t commands() const { return commands_; }
  // In processor time, from the sending to the settle.
  int64_t slowest_command_usec() const { return slowest_usec_; }
  const std::string& slowest_command() const { return slowest_command_; }
  // The longest single frame over every session this driver made.
  int64_t longest_frame_usec() const;
  const std::set<Id>& bosses_met() const { return bosses_; }

 private:
  void remember_surroundings();

  const ContentRegistry& registry_;
  AutoplayFiles files_;
  std::function<void(const std::string&)> engine_log_;
  PlayerProgress progress_;
  std::unique_ptr<AutoplaySession> session_;
  int64_t commands_ = 0;
  int64_t slowest_usec_ = 0;
  std::string slowest_command_;
  std::string stop_reason_;
  int64_t longest_frame_before_ = 0;  // of the sessions already dropped
  std::set<Id> bosses_;
  // What the last command was sent into: its fight's enemy, or its event.
  Id last_enemy_;
  bool last_fight_boss_ = false;
  Id last_event_;
};

}  // namespace wf
