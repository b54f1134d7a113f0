// The random-play soak over many seeds, each run with all its checks (a
// checkpoint round trip after every command, the recording played back at the
// end) and its recording and autosave on disk, as the tests run it: on the
// fixture catalog, and on the shipped one over every character the session
// lists, the locked ones unlocked for their runs. Prints runs per second of
// processor time (the disk's waits for the autosave's and the recording's
// syncs left out; on the wall clock apart), commands per run (mean and max),
// how many runs ended and how many completed their journey, and the slowest
// single command in processor time (sending to settle, the autosave and frame
// writes included, the disk's waits not) with its record; a run that breaks a
// check stops the benchmark with it.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fixtures/content_fixture.h"
#include "fixtures/fixture_whole_run.h"
#include "fixtures/shipped_catalog.h"
#include "model/definitions/content_registry.h"
#include "support/random_play.h"

namespace wf {
namespace {

double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Plays one run per iteration, the characters in turn, each on its next seed.
void soak_runs(benchmark::State& state, const ContentRegistry& registry, const std::vector<Id>& characters,
               RandomPlay::Options options) {
  std::string pattern = (std::filesystem::temp_directory_path() / "wf-soak-XXXXXX").string();
  const std::string directory = mkdtemp(pattern.data());
  RandomPlay soak(registry, directory, options);
  int64_t runs = 0, commands = 0, most_commands = 0, finished = 0, completed = 0, slowest = 0;
  std::string slowest_command;
  std::map<std::string, int64_t> stops;  // how and where the runs stopped
  const auto began = std::chrono::steady_clock::now();
  const double cpu_began = thread_seconds();
  for (auto _ : state) {
    const RandomPlayReport report = soak.play(characters[static_cast<size_t>(runs) % characters.size()],
                                              runs / int64_t(characters.size()) + 1);
    ++runs;
    commands += report.commands;
    most_commands = std::max(most_commands, report.commands);
    finished += report.finished;
    completed += report.completed;
    ++stops[std::string(report.completed  ? "completed"
                        : report.finished ? "lost"
                                          : "at the limit") +
            " in " + report.region.str()];
    if (report.slowest_usec > slowest) {
      slowest = report.slowest_usec;
      slowest_command = report.slowest_command;
    }
    if (!report.problems.empty()) {
      state.SkipWithError(report.problems.front().c_str());
      break;
    }
  }
  const double seconds = thread_seconds() - cpu_began;
  const double wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::filesystem::remove_all(directory);
  state.counters["runs_per_second"] = seconds > 0 ? static_cast<double>(runs) / seconds : 0.0;
  state.counters["runs_per_wall_second"] = wall_seconds > 0 ? static_cast<double>(runs) / wall_seconds : 0.0;
  state.counters["commands_per_run"] = runs ? static_cast<double>(commands) / static_cast<double>(runs) : 0.0;
  state.counters["commands_max"] = static_cast<double>(most_commands);
  state.counters["finished_runs"] = static_cast<double>(finished);
  state.counters["completed_runs"] = static_cast<double>(completed);
  state.counters["slowest_command_us"] = static_cast<double>(slowest);
  std::string label = "slowest: " + slowest_command;
  for (const auto& [stop, count] : stops) label += "; " + stop + ": " + std::to_string(count);
  state.SetLabel(label);
}

void BM_RandomPlaySoak(benchmark::State& state) {
  fixtures::ContentFixture content;
  fixtures::add_whole_run_fixtures(content);
  RandomPlay probe(content.registry(), "");
  soak_runs(state, content.registry(), probe.characters(), RandomPlay::Options());
}
BENCHMARK(BM_RandomPlaySoak)->Iterations(400)->Unit(benchmark::kMillisecond);

// The shipped catalog, every character the session lists.
void shipped_soak(benchmark::State& state, const ContentRegistry& registry, int64_t max_commands) {
  RandomPlay::Options options;
  options.max_commands = max_commands;
  soak_runs(state, registry, RandomPlay(registry, "").every_character(), options);
}

void BM_ShippedRandomPlaySoak(benchmark::State& state) {
  shipped_soak(state, fixtures::shipped_catalog(), 2000);
}
BENCHMARK(BM_ShippedRandomPlaySoak)->Iterations(1000)->Unit(benchmark::kMillisecond);

// The characters too strong to fall: whole journeys to their end.
void BM_SturdyShippedRandomPlaySoak(benchmark::State& state) {
  shipped_soak(state, fixtures::sturdy_shipped_catalog(), 8000);
}
BENCHMARK(BM_SturdyShippedRandomPlaySoak)->Iterations(48)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wf
