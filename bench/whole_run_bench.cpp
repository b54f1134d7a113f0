// The whole fixture run played headless by its command policy: "start", both
// regions with every event, the market's trades, two draws, three battles and
// the two bosses, to completion; after every command the checkpoint is
// captured, encoded and hashed with SHA-256, as a recorded run pays. Prints
// ms per run and us per command (target: at most 100 us per command on
// average). The policy's own time is measured apart and left out.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench_recorded_command.h"
#include "engine/game_engine.h"
#include "fixtures/content_fixture.h"
#include "fixtures/fixture_whole_run.h"
#include "run/journey_state.h"
#include "run/run_controller.h"
#include "session/game_command.h"

namespace wf {
namespace {

constexpr int64_t SEED = 23;

const ContentRegistry& whole_run_content() {
  static fixtures::ContentFixture* content = [] {
    auto* made = new fixtures::ContentFixture();
    fixtures::add_whole_run_fixtures(*made);
    return made;
  }();
  return content->registry();
}

// The commands of the run, found once by the policy.
std::vector<Value> whole_run_script(const CommandTable& table) {
  GameEngine engine(whole_run_content(), SEED);
  fixtures::WholeRunPlayer player;
  std::vector<Value> script{GameCommand::make("start", {fixtures::WHOLE_WALKER})};
  for (int i = 0; i < 300; ++i) {
    if (GameCommand::execute(engine, script.back(), table).error != Err::OK) return {};
    while (engine.is_busy()) engine.pump();
    if (RunController::is_finished(engine)) break;
    script.push_back(player.next_command(engine));
  }
  if (engine.state.journey.phase != JourneyState::Phase::COMPLETE) return {};
  return script;
}

void BM_WholeRunWithCheckpoints(benchmark::State& state) {
  const std::shared_ptr<CommandTable> table = CommandTable::standard();
  const std::vector<Value> script = whole_run_script(*table);
  if (script.empty()) {
    state.SkipWithError("the scripted run did not complete");
    return;
  }
  const bool with_checkpoints = state.range(0) != 0;
  int64_t commands = 0;
  const auto began = std::chrono::steady_clock::now();
  for (auto _ : state) {
    GameEngine engine(whole_run_content(), SEED);
    Bytes bytes;
    for (const Value& command : script) {
      const bool accepted = with_checkpoints ? bench::play_recorded(engine, command, *table, bytes)
                                             : GameCommand::execute(engine, command, *table).error == Err::OK;
      while (engine.is_busy()) engine.pump();
      if (!accepted) {
        state.SkipWithError("a command was refused");
        return;
      }
      ++commands;
    }
    if (engine.state.journey.phase != JourneyState::Phase::COMPLETE) {
      state.SkipWithError("the run did not complete");
      return;
    }
  }
  const double elapsed_us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - began).count();
  state.counters["commands_per_run"] = static_cast<double>(script.size());
  state.counters["us_per_command"] = commands ? elapsed_us / static_cast<double>(commands) : 0.0;
}
// 1: the recorded run's cost; 0: the same commands without the checkpoints, for comparison.
BENCHMARK(BM_WholeRunWithCheckpoints)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wf
