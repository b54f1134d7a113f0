/*
 * Wires a game session to its recorder, replay player and save slots, and runs it by calling
 * frames in a loop instead of from a window. Commands, new runs, playback and seeks all end in
 * settle(), which repeats frame() until nothing wants another, so callers see a state at rest.
 * Failures of the player arrive by signal and collect in a list that play_back() clears and then
 * reads.
 */
#include "autoplay_session.h"

#include <time.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "engine/game_engine.h"
#include "platform/printf_format.h"
#include "platform/value_json.h"
#include "session/replay_codec.h"

namespace wf {
namespace {

// The setup keeps the address of the timers, so the queue has to outlive the session. make_engine
// is set only when there is a log to attach.
GameSession::Setup steady_setup(TimerQueue& timers, std::function<void(const std::string&)> engine_log) {
  GameSession::Setup setup;
  setup.clock = &SteadyClock::instance();
  setup.timers = &timers;
  if (engine_log)
    setup.make_engine = [log = std::move(engine_log)](const ContentRegistry& registry, int64_t seed) {
      auto engine = std::make_unique<GameEngine>(registry, seed);
      engine->log = log;
      return engine;
    };
  return setup;
}

}  // namespace

// Members are built in the order the class declares them, whatever this list says: the timers
// before the session that points at them, then store, recorder, player and slots.
AutoplaySession::AutoplaySession(const ContentRegistry& registry, const AutoplayFiles& files,
                                 PlayerProgress& progress, std::function<void(const std::string&)> engine_log,
                                 const std::string& identity)
    : session_(steady_setup(timers_, std::move(engine_log))),
      store_(files.replays),
      recorder_(session_, store_, identity),
      player_(session_, &store_, identity),
      slots_(session_, files.saves, recorder_, &progress) {
  session_.initialize(registry, &progress);
  store_.remove_stale_files();
  slots_.remove_stale_files();
  player_.failed.connect([this](const std::string& message) { note_player_failure(message); });
}

// This body runs before the members are destroyed, so both close while the session and store still
// exist.
AutoplaySession::~AutoplaySession() {
  player_.close();
  recorder_.close();
}

int64_t AutoplaySession::thread_usec() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  // For example, 2 s and 345678 ns give 2000345.
  return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

void AutoplaySession::frame() {
  const int64_t began = thread_usec();
  timers_.poll(SteadyClock::instance().now_usec());
  if (session_.wants_frames()) session_.frame();
  // The player gets a constant, not the time since the last frame, so playback is not paced by the
  // wall clock.
  player_.process(ReplayPlayer::COMMAND_WAIT);
  longest_frame_usec_ = std::max(longest_frame_usec_, thread_usec() - began);
}

void AutoplaySession::settle() {
  while (session_.wants_frames() || player_.wants_frames()) frame();
  // Timers get this poll even when no frame was wanted.
  timers_.poll(SteadyClock::instance().now_usec());
}

Err AutoplaySession::perform(const Value& command) {
  const Err err = session_.perform(command);
  if (err == Err::OK) settle();
  return err;
}

Err AutoplaySession::new_run(Id character, int64_t seed) {
  const Err err = session_.new_run(character, seed);
  if (err == Err::OK) settle();
  return err;
}

// Callers must test error and not the result, since a recording without commands also gives an
// empty list. On success error is left untouched, so it should come in empty. The connection is
// cut on each path because its handler writes to a local vector, which a later seek must not
// reach.
std::vector<std::string> AutoplaySession::play_back(const std::string& id, std::string& error) {
  std::vector<std::string> checksums;
  const uint64_t connection = session_.command_settled.connect(
      [&](const Value&, const Value& checkpoint) { checksums.push_back(ReplayCodec::checksum(checkpoint)); });
  player_failures_.clear();
  const Err opened = player_.open(id);
  if (opened == Err::OK) {
    player_.toggle_pause();
    settle();
  }
  session_.command_settled.disconnect(connection);
  if (opened != Err::OK) {
    error = "the recording does not open: " + std::string(err_text(opened));
  } else if (!player_failures_.empty() ||
             player_.position() != static_cast<int64_t>(player_.commands().size())) {
    error = stop_text(checksums);
  } else {
    return checksums;
  }
  return {};
}

// The position counts the commands passed, so 4 of 10 reads "at command 5 of 10". Four checksums
// then mean that the fifth command never settled; five mean that it settled differently, and both
// checksums are shown.
std::string AutoplaySession::stop_text(const std::vector<std::string>& checksums) const {
  const int64_t at = player_.position();
  const int64_t total = static_cast<int64_t>(player_.commands().size());
  std::string text = printf_format("at command %d of %d", at + 1, total);
  if (at < total) {
    const Value& frame = player_.commands()[static_cast<size_t>(at)];
    const Value* command = frame.is_dict() ? frame.as_dict().find("command") : nullptr;
    const Value* recorded = frame.is_dict() ? frame.as_dict().find("checksum") : nullptr;
    if (command) text += printf_format(" %s", to_json_text(*command));
    // The settle past the last passed command is the one that differed.
    if (recorded && recorded->is_string() && checksums.size() == static_cast<size_t>(at + 1))
      text += printf_format(": checksum %s replayed, %s recorded", checksums.back(), recorded->as_string());
  }
  for (const std::string& failure : player_failures_) text += printf_format("; %s", failure);
  return text;
}

void AutoplaySession::seek(int64_t position) {
  player_.seek_to(position);
  settle();
}

std::string AutoplaySession::failure() {
  const GameEngine* engine = session_.engine();
  return engine ? engine->error_message : "";
}

std::string AutoplaySession::checksum() const {
  return ReplayCodec::checksum(session_.checkpoint());
}

}  // namespace wf
