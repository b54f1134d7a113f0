/*
 * Drives the harness engine one step at a time and turns each outcome into a string, empty for
 * success, so callers can collect problems and go on. begin_battle() prepares the fight; resolve()
 * and command() feed work to the engine and share settle(), which pumps it to rest. end_battle()
 * is built on resolve().
 */
#include "support/sweep_driver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "session/game_command.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {

SweepDriver::SweepDriver(fixtures::ContentHarness& harness)
    : h_(harness), commands_(CommandTable::standard()) {}

const std::vector<SweepValue>& SweepDriver::value_edges() {
  // The last entry is an int64_t, not a double like the others: 9223372036854775807 has no exact
  // double.
  static const std::vector<SweepValue> EDGES = {
      {"zero", 0.0},
      {"negative", -5.0},
      {"NaN", std::numeric_limits<double>::quiet_NaN()},
      {"+infinity", std::numeric_limits<double>::infinity()},
      {"-infinity", -std::numeric_limits<double>::infinity()},
      {"huge", 1e300},
      {"largest integer", std::numeric_limits<int64_t>::max()},
  };
  return EDGES;
}

Value SweepDriver::begin_battle() {
  using fixtures::ContentHarness;
  h_.loadout = {ContentHarness::STRIKE, ContentHarness::SWING, ContentHarness::BOLT};
  h_.enemy_actions = {ContentHarness::SWING, ContentHarness::DOUBLE, ContentHarness::WAIT};
  h_.battle();
  h_.engine().log = [](const std::string&) {};
  return h_.engine().capture_checkpoint();
}

std::string SweepDriver::settle() {
  GameEngine& engine = h_.engine();
  // The bound turns an endless chain of tasks into a reported problem instead of a hung test.
  for (int frame = 0; frame < 10000 && engine.is_busy(); ++frame) engine.pump();
  // Asked before is_busy(), so a failed engine gives its own message even if work is left.
  if (engine.is_failed()) return "the engine failed: " + engine.error_message;
  if (engine.is_busy()) return "the engine did not settle";
  return "";
}

std::string SweepDriver::resolve(const EffectList& effects) {
  GameEngine& engine = h_.engine();
  if (engine.start_command() != Err::OK) return "the engine refuses a command";
  // The task owns a copy of the effects, since it runs from a later pump.
  engine.push_task([&engine, effects] { engine.enqueue(effects); });
  return settle();
}

std::string SweepDriver::command(const Value& command) {
  if (GameCommand::execute(h_.engine(), command, *commands_).error != Err::OK) return "";
  return settle();
}

std::string SweepDriver::end_battle() {
  GameEngine& engine = h_.engine();
  // A revival answers an execution as often as it has lives; it must run out.
  for (int execution = 0; execution < 100 && engine.state.battle.is_active(); ++execution)
    if (std::string problem = resolve({RuleEffect::execute_life(fixtures::ENEMY)}); !problem.empty())
      return problem;
  return engine.state.battle.is_active() ? "the battle did not end" : "";
}

std::string SweepDriver::round_trip(const char* when) {
  const ::testing::AssertionResult result = checkpoint_round_trips(h_.engine());
  return result ? "" : std::string(when) + ": " + result.message();
}

std::string problem_listing(const std::vector<std::string>& problems) {
  std::string text;
  // Problems past the hundredth are dropped without a mark: 250 give 100 lines.
  for (size_t i = 0; i < problems.size() && i < 100; ++i) text += problems[i] + "\n";
  return text;
}

}  // namespace wf
