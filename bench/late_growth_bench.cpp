// Growth packages at late-run size: the fate usurper's run played by the
// automatic player until its level passes 70 (a hundred-odd talents, their
// conversions among them), then one growth package a command, each task
// pumped alone. Prints the longest single task of the packages (their stat
// growths, each with its rebuild, and what answers them) in µs, the median
// of each package's longest, and a package's whole time. The run is played
// once, untimed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "autoplay_driver.h"
#include "autoplay_options.h"
#include "engine/game_engine.h"
#include "model/definitions/content_registry.h"
#include "model/records/rule_effect.h"
#include "platform/value.h"

namespace wf {
namespace {

constexpr int64_t LATE_LEVEL = 70;

// The run's engine on its own, loaded from the late checkpoint: no session
// answers its commands.
struct LateRun {
  ContentRegistry registry;
  std::filesystem::path directory;
  std::unique_ptr<GameEngine> engine;
  std::string problem;

  LateRun() {
    const std::vector<std::string> messages = load_game_catalog(registry);
    if (!messages.empty()) {
      problem = messages.front();
      return;
    }
    directory = std::filesystem::temp_directory_path() / "wf_late_growth_bench";
    std::filesystem::remove_all(directory);
    Value checkpoint;
    {
      AutoplayDriver driver(registry, AutoplayFiles::under(directory.string()), [](const std::string&) {});
      if (driver.start(Id("character.fate_usurper"), 59) != Err::OK) {
        problem = "the run was not started";
        return;
      }
      while (driver.engine().state.level < LATE_LEVEL)
        if (driver.step() != AutoplayDriver::Step::PLAYED) {
          problem = "the run stopped before its late stages: " + driver.stop_reason();
          return;
        }
      checkpoint = driver.engine().capture_checkpoint();
    }
    engine = std::make_unique<GameEngine>(registry, 59);
    engine->log = [](const std::string&) {};
    if (engine->load_checkpoint(checkpoint) != Err::OK) problem = "the late checkpoint did not load";
  }
  ~LateRun() {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
};

using Clock = std::chrono::steady_clock;

// Pumps the package's command one task at a time: its longest task in µs.
// Not inlined, so that a profile can be taken of the packages alone.
[[gnu::noinline]] double pump_package(GameEngine& engine) {
  double longest = 0;
  while (engine.is_busy()) {
    const Clock::time_point start = Clock::now();
    engine.pump(1);
    longest = std::max(longest, std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return longest;
}

void BM_LateRunGrowthPackageLongestTask(benchmark::State& state) {
  static LateRun run;
  if (!run.problem.empty()) {
    state.SkipWithError(run.problem.c_str());
    return;
  }
  GameEngine& engine = *run.engine;
  std::vector<double> longest;
  double package_usec = 0, longest_of_all = 0;
  for (auto _ : state) {
    EffectRef package = RuleEffect::grant_growth(1);
    if (engine.begin({package}, Id("bench.growth")) != Err::OK) {
      state.SkipWithError("the engine refused the growth");
      return;
    }
    const Clock::time_point begun = Clock::now();
    const double package_longest = pump_package(engine);
    package_usec += std::chrono::duration<double, std::micro>(Clock::now() - begun).count();
    longest.push_back(package_longest);
    longest_of_all = std::max(longest_of_all, package_longest);
  }
  if (!engine.error_message.empty()) state.SkipWithError(engine.error_message.c_str());
  std::sort(longest.begin(), longest.end());
  const double packages = static_cast<double>(longest.size());
  // A busy machine stretches a few tasks: the median tells, the longest of all bounds.
  state.counters["longest_task_usec_median"] = longest.empty() ? 0.0 : longest[longest.size() / 2];
  state.counters["longest_task_usec_max"] = longest_of_all;
  state.counters["package_usec"] = packages > 0 ? package_usec / packages : 0.0;
  state.counters["level"] = static_cast<double>(engine.state.level);
  state.counters["instances"] = static_cast<double>(engine.state.instances.size());
}
BENCHMARK(BM_LateRunGrowthPackageLongestTask)->Unit(benchmark::kMicrosecond)->Iterations(400);

}  // namespace
}  // namespace wf
