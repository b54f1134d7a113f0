// What a whole journey holds, headless: the rival traveller's run played by
// the automatic player through a session wired as the game wires it (recorder,
// replay player, save slots), to its end; then home, as the start screen is
// reached from the result; then that run's recording opened as the replays
// screen opens it (once just opened, then again played to its end); then the
// replay closed. Prints, at each stage, the process's peak and current
// resident size and the bytes of the heap's blocks in use (resident pages the
// allocator keeps free count in the first two only), and after the replay its
// anchors. The figures are the process's: run it alone.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "autoplay_driver.h"
#include "bench_memory.h"
#include "fixtures/shipped_catalog.h"
#include "model/definitions/content_registry.h"
#include "platform/id.h"
#include "session/game_session.h"
#include "session/replay_player.h"
#include "session/replay_recorder.h"
#include "session/save_slots.h"

namespace wf {
namespace {

const Id TRAVELLER("character.rival_traveler");

void print_stage(const char* stage) {
  std::printf("%-22s peak %6.1f MB  resident %6.1f MB  heap in use %6.1f MB\n", stage, bench::status_kb("VmHWM") / 1024.0,
              bench::status_kb("VmRSS") / 1024.0, bench::heap_in_use_mb());
}

void BM_JourneyThenReplayMemory(benchmark::State& state) {
  // Too strong to fall, the traveller runs the whole race to the final duel.
  const ContentRegistry& registry = fixtures::sturdy_shipped_catalog();
  std::string pattern = (std::filesystem::temp_directory_path() / "wf-journey-memory-XXXXXX").string();
  const std::string directory = mkdtemp(pattern.data());
  std::printf("\n");
  print_stage("catalog loaded");
  for (auto _ : state) {
    AutoplayDriver driver(registry, AutoplayFiles::under(directory), [](const std::string&) {});
    if (driver.start(TRAVELLER, 1) != Err::OK) {
      state.SkipWithError("the run does not start");
      break;
    }
    if (driver.play_out() != AutoplayDriver::Step::ENDED) {
      state.SkipWithError(driver.stop_reason().c_str());
      break;
    }
    AutoplaySession& game = driver.session();
    std::printf("%lld commands, %s\n", static_cast<long long>(driver.commands()), driver.ending().text().c_str());
    print_stage("run finished");
    // Home from the result, as the start screen is reached.
    game.slots().autosave_now();
    game.session().close_finished_run();
    game.settle();
    print_stage("home");
    const std::string id = game.recorder().current_summary().at("id").as_string();
    if (game.player().open(id) != Err::OK) {
      state.SkipWithError(game.player().message().c_str());
      break;
    }
    print_stage("replay opened");
    game.player().close();
    game.settle();
    std::string error;
    const size_t played = game.play_back(id, error).size();
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
    size_t packed = 0;
    for (const auto& [index, anchor] : game.player().anchors()) packed += anchor.packed.size();
    std::printf("replayed %zu commands, %zu anchors kept (%.1f MB packed, every %lld)\n", played,
                game.player().anchors().size(), static_cast<double>(packed) / (1024.0 * 1024.0),
                static_cast<long long>(game.player().permanent_spacing()));
    print_stage("replay played");
    game.player().close();
    game.settle();
    print_stage("replay closed");
  }
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
}
BENCHMARK(BM_JourneyThenReplayMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace wf
