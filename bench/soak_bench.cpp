// The random-play soak over many seeds of the fixture catalog, each run with
// all its checks (a checkpoint round trip after every command, the recording
// played back at the end) and its recording and autosave on disk, as the
// tests run it. Prints runs per second, commands per run, and the slowest
// single command in processor time (sending to settle, the autosave and frame
// writes included, the disk's waits not) with its record; a run that breaks a
// check stops the benchmark with it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/content_fixture.h"
#include "fixtures/fixture_whole_run.h"
#include "support/random_play.h"

namespace wf {
namespace {

constexpr int64_t SOAK_RUNS = 400;

void BM_RandomPlaySoak(benchmark::State& state) {
  fixtures::ContentFixture content;
  fixtures::add_whole_run_fixtures(content);
  std::string pattern = (std::filesystem::temp_directory_path() / "wf-soak-XXXXXX").string();
  const std::string directory = mkdtemp(pattern.data());
  RandomPlay soak(content.registry(), directory);
  const std::vector<Id> characters = soak.characters();
  int64_t runs = 0, commands = 0, finished = 0, slowest = 0;
  std::string slowest_command;
  const auto began = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const RandomPlayReport report = soak.play(characters[static_cast<size_t>(runs) % characters.size()],
                                              runs / int64_t(characters.size()) + 1);
    ++runs;
    commands += report.commands;
    finished += report.finished;
    if (report.slowest_usec > slowest) {
      slowest = report.slowest_usec;
      slowest_command = report.slowest_command;
    }
    if (!report.problems.empty()) {
      state.SkipWithError(report.problems.front().c_str());
      break;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::filesystem::remove_all(directory);
  state.counters["runs_per_second"] = seconds > 0 ? static_cast<double>(runs) / seconds : 0.0;
  state.counters["commands_per_run"] = runs ? static_cast<double>(commands) / static_cast<double>(runs) : 0.0;
  state.counters["finished_runs"] = static_cast<double>(finished);
  state.counters["slowest_command_us"] = static_cast<double>(slowest);
  state.SetLabel("slowest: " + slowest_command);
}
BENCHMARK(BM_RandomPlaySoak)->Iterations(SOAK_RUNS)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wf
