// What the per-command checksum costs beside the command: the whole fixture
// run played by its policy, carrying 0, 200 or 2,000 more items from its start
// (the late-run size), and after each command the checkpoint captured and its
// replay checksum taken, as a recorded session pays. Prints, per command, the
// command (execution and pump), the capture and the checksum in us, and the
// share of capture and checksum in the whole (target: at most 25 %). The
// policy's choice and the items' set-up are not counted. Under callgrind
// (bench/checksum_share.sh) the runs after the first are collected, which
// the first has warmed as a session's earlier commands would, and the same
// split is read in instructions.
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <chrono>
#include <memory>

#include "bench_whole_run.h"
#include "engine/game_engine.h"
#include "fixtures/fixture_whole_run.h"
#include "run/run_controller.h"
#include "session/game_command.h"
#include "session/replay_codec.h"

namespace wf {
namespace {

constexpr int64_t SEED = bench::WHOLE_RUN_SEED;

using Clock = std::chrono::steady_clock;
double usec(Clock::duration spent) {
  return std::chrono::duration<double, std::micro>(spent).count();
}

struct Spent {
  Clock::duration command{}, capture{}, checksum{};
  int64_t commands = 0;
};

// One whole run, its commands chosen by the policy as they come.
bool play_run(int64_t carried, Spent& spent) {
  const std::shared_ptr<CommandTable> table = CommandTable::standard();
  GameEngine engine(bench::whole_run_content(), SEED);
  fixtures::WholeRunPlayer player;
  Value command = GameCommand::make("start", {fixtures::WHOLE_WALKER});
  for (int i = 0; i < 300; ++i) {
    const Clock::time_point began = Clock::now();
    if (GameCommand::execute(engine, command, *table).error != Err::OK) return false;
    while (engine.is_busy()) engine.pump();
    const Clock::time_point executed = Clock::now();
    const Value checkpoint = engine.capture_checkpoint();
    const Clock::time_point captured = Clock::now();
    benchmark::DoNotOptimize(ReplayCodec::checksum(checkpoint));
    const Clock::time_point hashed = Clock::now();
    spent.command += executed - began;
    spent.capture += captured - executed;
    spent.checksum += hashed - captured;
    ++spent.commands;
    if (i == 0 && carried > 0) bench::carry_keepsakes(engine, carried);
    if (RunController::is_finished(engine)) return true;
    command = player.next_command(engine);
  }
  return false;
}

void BM_ChecksumShareOfCommands(benchmark::State& state) {
  Spent spent;
  int64_t runs = 0;
  for (auto _ : state) {
    if (runs++ == 1) CALLGRIND_TOGGLE_COLLECT;
    if (!play_run(state.range(0), spent)) return state.SkipWithError("the run did not complete");
  }
  const double commands = static_cast<double>(spent.commands);
  const double command_us = usec(spent.command), capture_us = usec(spent.capture),
               checksum_us = usec(spent.checksum);
  state.counters["command_us"] = command_us / commands;
  state.counters["capture_us"] = capture_us / commands;
  state.counters["checksum_us"] = checksum_us / commands;
  state.counters["checksum_share_pct"] =
      100.0 * (capture_us + checksum_us) / (command_us + capture_us + checksum_us);
}
BENCHMARK(BM_ChecksumShareOfCommands)
    ->ArgName("carried")
    ->Arg(0)
    ->Arg(200)
    ->Arg(2000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wf
