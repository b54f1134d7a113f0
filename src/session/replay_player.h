// Plays a recorded run back on a session in replay mode: the opening
// checkpoint is restored, the recorded commands go to the session one at a
// time, and the checkpoint after each settle must have the recorded checksum.
// Moving back and forth restores a kept checkpoint (an anchor) or re-runs the
// commands from the nearest one in a side engine, a slice per frame, and
// installs that engine; the skipped commands are never presented.
// One instance serves either the recordings of a store or one rival document.
// Connect it to the session's command_settled after the recorder and before
// the save slots. The owner calls process(frame seconds) every frame, after
// the session's own frame step.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/err.h"
#include "platform/signal.h"
#include "platform/value.h"

namespace wf {

class GameEngine;
class GameSession;
class ReplayStore;

class ReplayPlayer {
 public:
  static constexpr int64_t SLICE_BUDGET_USEC = 3000;
  static constexpr int SIDE_PUMP_TASKS = 64;
  static constexpr int64_t SIDE_PUMP_BUDGET_USEC = 2000;
  static constexpr int64_t PERMANENT_EVERY = 24;
  // The packed permanent anchors' bytes past which their spacing doubles and
  // every other one goes: a late run's anchor packs to a few hundred KB, so a
  // long run's would otherwise grow without bound.
  static constexpr size_t PERMANENT_BUDGET_BYTES = size_t{4} << 20;
  static constexpr size_t MAX_RECENT_ANCHORS = 24;
  static constexpr double SPIN_WAIT = 0.0;
  static constexpr double COMMAND_WAIT = 1.0;
  static constexpr double BLOCKING_DRAW_WAIT = 2.5;

  // store is null and identity empty for a rival viewer; the clock times the
  // seek slices (the steady clock when none).
  ReplayPlayer(GameSession& session, const ReplayStore* store, std::string identity,
               const Clock* clock = nullptr);
  ~ReplayPlayer();
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  Signal<> state_changed;
  Signal<const std::string&> failed;
  Signal<> closed;

  // What the permanent anchors may pack to before they are thinned; tests lower it.
  size_t permanent_budget_bytes = PERMANENT_BUDGET_BYTES;

  // The interface's gate: while set and answering false, no command goes out.
  std::function<bool()> ready_for_command;

  Err open(const std::string& id);
  Err open_rival(const Value& document);
  void restart();
  void seek_latest();
  void previous();
  void step();
  void seek_to(int64_t index);
  void toggle_pause();
  void set_speed(double value);
  void close();
  // One frame of playback or of a running seek.
  void process(double frame_seconds);

  bool active() const { return active_; }
  bool paused() const { return paused_; }
  double speed() const { return speed_; }
  int64_t position() const { return position_; }
  const Array& commands() const { return commands_; }
  const std::string& message() const { return message_; }
  const std::string& action_text() const { return action_text_; }
  bool session_busy() const;
  bool is_seeking() const { return seek_engine_ != nullptr; }
  // Playing or seeking: the player needs frames to go on.
  bool wants_frames() const { return active_ && (is_seeking() || !paused_); }
  Value current_command() const;
  std::string command_label(const Value& command) const;

  // A kept checkpoint. Permanent anchors grow with the length of what was
  // played, so they are held encoded and compressed; the recent ones, which
  // the immediate steps restore, stay plain.
  struct Anchor {
    Value plain;
    Bytes packed;
    size_t encoded_size = 0;
  };
  // The anchor's checkpoint; null when a packed one does not decode.
  static Value checkpoint_of(const Anchor& anchor);

  // Read by tests and benchmarks.
  const std::map<int64_t, Anchor>& anchors() const { return anchors_; }
  const std::deque<int64_t>& recent_anchors() const { return recent_anchors_; }
  // Commands between two permanent anchors: PERMANENT_EVERY, doubled each time
  // their bytes passed the budget.
  int64_t permanent_spacing() const { return permanent_spacing_; }

 private:
  Err fail(const std::string& text, Err error);
  void on_settled(const Value& command, const Value& checkpoint);
  void on_reported(Id operation, Err error, const std::string& details);
  void keep_anchor(int64_t index, Value checkpoint);
  void forget_anchors();
  // Doubles the spacing of the permanent anchors, dropping those off it.
  void thin_permanent_anchors();
  Err restore_point(const Value& checkpoint, int64_t index, std::unique_ptr<GameEngine> engine = nullptr);
  void end_seek();
  void seek_slice();
  const Value& frame_command(int64_t index) const;
  std::string frame_checksum(int64_t index) const;
  int64_t size() const { return static_cast<int64_t>(commands_.size()); }
  std::string detail_of(const std::string& op, const Array& args) const;

  GameSession& session_;
  const ReplayStore* store_;
  std::string identity_;
  const Clock* clock_;
  uint64_t settled_connection_ = 0;
  uint64_t reported_connection_ = 0;

  bool active_ = false;
  bool paused_ = true;
  double speed_ = 1.0;
  int64_t position_ = 0;
  Array commands_;
  std::string message_;
  std::string action_text_;

  bool error_ = false;
  bool awaiting_ = false;
  bool presenting_ = false;
  double delay_ = 0.0;
  Value suspended_;  // null when the session held no run
  Value rival_document_;
  std::map<int64_t, Anchor> anchors_;
  std::deque<int64_t> recent_anchors_;  // oldest first
  int64_t permanent_spacing_ = PERMANENT_EVERY;
  size_t permanent_bytes_ = 0;
  std::unique_ptr<GameEngine> seek_engine_;
  int64_t seek_cursor_ = 0;
  int64_t seek_target_ = 0;
};

}  // namespace wf
