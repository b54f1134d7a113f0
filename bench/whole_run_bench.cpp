// The whole fixture run played headless by its command policy: "start", both
// regions with every event, the market's trades, two draws, three battles and
// the two bosses, to completion.
//
// On the engine alone: after every command the checkpoint is captured,
// encoded and hashed with SHA-256, the engine's share of a recorded command
// (the session's own work comes on top: see the session's figure below).
// Prints ms per run and us per command (target: at most 100 us per command on
// average). The policy's own time, the engine's making and the carried
// items' set-up are measured apart and left out. Beside it, the same run
// carrying 200, 2,000 or 20,000 more items from its start: the cost per
// command should not grow with what the player carries (target: 20,000
// within twice the cost of 200).
//
// Through the session, as the interface plays it: each command sent to the
// session, its frames run to its settle, with the recorder writing its frame
// and the save slots the autosave, in a scratch directory. Prints us per
// command on the wall clock and in processor time (the disk's waits for the
// autosave's sync left out), and the slowest command.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_recorded_command.h"
#include "bench_whole_run.h"
#include "engine/game_engine.h"
#include "fixtures/fixture_whole_run.h"
#include "run/journey_state.h"
#include "run/run_controller.h"
#include "session/game_command.h"
#include "support/session_harness.h"

namespace wf {
namespace {

using bench::carry_keepsakes;
using bench::whole_run_content;
constexpr int64_t SEED = bench::WHOLE_RUN_SEED;

// The commands of the run, found once by the policy, carrying that many keepsakes.
std::vector<Value> whole_run_script(const CommandTable& table, int64_t carried) {
  GameEngine engine(whole_run_content(), SEED);
  fixtures::WholeRunPlayer player;
  std::vector<Value> script{GameCommand::make("start", {fixtures::WHOLE_WALKER})};
  for (int i = 0; i < 300; ++i) {
    if (GameCommand::execute(engine, script.back(), table).error != Err::OK) return {};
    while (engine.is_busy()) engine.pump();
    if (i == 0) carry_keepsakes(engine, carried);
    if (RunController::is_finished(engine)) break;
    script.push_back(player.next_command(engine));
  }
  if (engine.state.journey.phase != JourneyState::Phase::COMPLETE) return {};
  return script;
}

void BM_WholeRunWithCheckpoints(benchmark::State& state) {
  const std::shared_ptr<CommandTable> table = CommandTable::standard();
  const bool with_checkpoints = state.range(0) != 0;
  const int64_t carried = state.range(1);
  const std::vector<Value> script = whole_run_script(*table, carried);
  if (script.empty()) {
    state.SkipWithError("the scripted run did not complete");
    return;
  }
  int64_t commands = 0;
  // Only the commands are timed: the engine's making and the keepsakes' (a
  // set-up of 20,000 instances and a rebuild) are not the cost of a command.
  std::chrono::steady_clock::duration in_commands{};
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<GameEngine>(whole_run_content(), SEED);
    state.ResumeTiming();
    Bytes bytes;
    bool first = true;
    for (const Value& command : script) {
      const auto began = std::chrono::steady_clock::now();
      const bool accepted = with_checkpoints ? bench::play_recorded(*engine, command, *table, bytes)
                                             : GameCommand::execute(*engine, command, *table).error == Err::OK;
      while (engine->is_busy()) engine->pump();
      in_commands += std::chrono::steady_clock::now() - began;
      if (!accepted) {
        state.SkipWithError("a command was refused");
        return;
      }
      if (first) {
        state.PauseTiming();
        carry_keepsakes(*engine, carried);
        state.ResumeTiming();
      }
      first = false;
      ++commands;
    }
    if (engine->state.journey.phase != JourneyState::Phase::COMPLETE) {
      state.SkipWithError("the run did not complete");
      return;
    }
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  const double elapsed_us = std::chrono::duration<double, std::micro>(in_commands).count();
  state.counters["commands_per_run"] = static_cast<double>(script.size());
  state.counters["us_per_command"] = commands ? elapsed_us / static_cast<double>(commands) : 0.0;
}
// First 1: the recorded run's cost; 0: the same commands without the
// checkpoints, for comparison. Second: the keepsakes carried.
BENCHMARK(BM_WholeRunWithCheckpoints)
    ->ArgNames({"checkpoints", "carried"})
    ->ArgsProduct({{1, 0}, {0, 200, 2000, 20000}})
    ->Unit(benchmark::kMillisecond);

int64_t thread_usec() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

// The same script through a session with its recorder and save slots; the
// start is the session's new run, as the interface begins one.
void BM_SessionWholeRun(benchmark::State& state) {
  const int64_t carried = state.range(0);
  const std::vector<Value> script = whole_run_script(*CommandTable::standard(), carried);
  if (script.empty()) {
    state.SkipWithError("the scripted run did not complete");
    return;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "wf-session-run-XXXXXX").string();
  const std::string directory = mkdtemp(pattern.data());
  int64_t commands = 0, wall_usec = 0, cpu_usec = 0, slowest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(directory + "/run");
    auto h = std::make_unique<SessionHarness>(whole_run_content(), directory + "/run");
    state.ResumeTiming();
    for (size_t i = 0; i < script.size(); ++i) {
      const auto began = std::chrono::steady_clock::now();
      const int64_t cpu_began = thread_usec();
      const Err err = i == 0 ? h->new_run(Id(fixtures::WHOLE_WALKER), SEED) : h->perform(script[i]);
      const int64_t cpu = thread_usec() - cpu_began;
      wall_usec +=
          std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began)
              .count();
      cpu_usec += cpu;
      slowest = std::max(slowest, cpu);
      if (err != Err::OK || !h->failure().empty()) {
        state.SkipWithError("a command was refused");
        std::filesystem::remove_all(directory);
        return;
      }
      if (i == 0) {
        state.PauseTiming();
        carry_keepsakes(*h->session.engine(), carried);
        state.ResumeTiming();
      }
      ++commands;
    }
    if (h->session.engine()->state.journey.phase != JourneyState::Phase::COMPLETE) {
      state.SkipWithError("the run did not complete");
      std::filesystem::remove_all(directory);
      return;
    }
    state.PauseTiming();
    h.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(directory);
  const double count = static_cast<double>(std::max<int64_t>(commands, 1));
  state.counters["commands_per_run"] = static_cast<double>(script.size());
  state.counters["us_per_command"] = static_cast<double>(wall_usec) / count;
  state.counters["cpu_us_per_command"] = static_cast<double>(cpu_usec) / count;
  state.counters["slowest_cpu_us"] = static_cast<double>(slowest);
}
BENCHMARK(BM_SessionWholeRun)->ArgNames({"carried"})->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wf
