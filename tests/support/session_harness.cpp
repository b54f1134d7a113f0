/*
 * Runs a session command by command, pumping frames by hand until it wants none, so an accepted
 * command has settled when the call returns. The recorder writes to the store the player later
 * opens, and playback drives the same session through the same frames. Checksums of checkpoints
 * are the common measure between a live run, its recording and its playback.
 */
#include "support/session_harness.h"

#include "engine/game_engine.h"
#include "platform/build_identity.h"
#include "session/replay_codec.h"

namespace wf {
namespace {

GameSession::Setup harness_setup(const Clock& clock, TimerQueue& timers) {
  GameSession::Setup setup;
  setup.clock = &clock;
  setup.timers = &timers;
  return setup;
}

}  // namespace

SessionHarness::SessionHarness(const ContentRegistry& registry, const std::string& directory)
    : session(harness_setup(clock, timers)),
      store(directory + "/replays"),
      recorder(session, store, BUILD_IDENTITY),
      player(session, &store, BUILD_IDENTITY, &clock),
      slots(session, directory + "/saves", recorder) {
  session.initialize(registry, &progress);
  player.failed.connect([this](const std::string& message) { player_failures.push_back(message); });
}

void SessionHarness::frame() {
  timers.poll(clock.now_usec());
  if (session.wants_frames()) session.frame();
}

void SessionHarness::settle() {
  while (session.wants_frames()) frame();
  // The last frame may leave a timer due, and an idle session skips the loop entirely; this poll
  // covers both.
  timers.poll(clock.now_usec());
}

Err SessionHarness::perform(const Value& command) {
  const Err err = session.perform(command);
  if (err == Err::OK) settle();
  return err;
}

Err SessionHarness::new_run(Id character, int64_t seed) {
  const Err err = session.new_run(character, seed);
  if (err == Err::OK) settle();
  return err;
}

std::string SessionHarness::checksum() const {
  return ReplayCodec::checksum(session.checkpoint());
}

std::string SessionHarness::failure() {
  const GameEngine* engine = session.engine();
  // Before a run there is no engine, which reads as no failure.
  return engine ? engine->error_message : "";
}

std::vector<std::string> SessionHarness::recorded_checksums() const {
  std::vector<std::string> out;
  const Dict read = store.read(recorder.current_summary().at("id").as_string());
  if (const Value* frames = read.find("commands"))
    for (const Value& frame : frames->as_array()) out.push_back(frame["checksum"].as_string());
  return out;
}

std::vector<std::string> SessionHarness::play_back(std::string& error) {
  std::vector<std::string> checksums;
  // The slot writes to a local vector, so it must be disconnected before this function returns, on
  // failure too.
  const uint64_t connection = session.command_settled.connect(
      [&](const Value&, const Value& checkpoint) { checksums.push_back(ReplayCodec::checksum(checkpoint)); });
  // Cleared before opening, so a failure reported from here on belongs to this playback.
  player_failures.clear();
  const Err opened = player.open(recorder.current_summary().at("id").as_string());
  if (opened == Err::OK) {
    player.toggle_pause();
    // A frame at most replays one command or settles it; the bound only stops a player that hangs.
    for (int64_t frames = 0; !player.paused() && frames < 1000000; ++frames) {
      frame();
      player.process(1.0);
    }
  }
  session.command_settled.disconnect(connection);
  if (opened != Err::OK || !player_failures.empty() || !player.paused()) {
    // Order matters: front() is reached only with the recording open and the player paused, which
    // leaves a reported failure as the sole reason to be here, so the list is not empty.
    error = opened != Err::OK ? "the recording does not open: " + std::string(err_text(opened))
            : player.paused() ? player_failures.front()
                              : "the playback never ends";
    return {};
  }
  return checksums;
}

void SessionHarness::seek(int64_t position) {
  player.seek_to(position);
  while (player.is_seeking()) {
    frame();
    player.process(1.0);
  }
  settle();
}

}  // namespace wf
