// The program's start-up on the shipped catalog with an audio device open (SDL's
// dummy driver unless another is chosen), in a fresh data directory each run:
// catalog load and validation, build identity, player progress, the sounds, the
// recorder and the save slots with their migration. Then the same up to the
// first frame shown in a window (the offscreen driver unless another is chosen),
// with the fonts and the glyphs of the common characters; its counter is the
// process's resident memory peak, in MB.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "game_window.h"
#include "main_scene.h"
#include "platform/check.h"
#include "shell/audio_director.h"
#include "toolkit/audio_mixer.h"
#include "toolkit/canvas_window.h"
#include "toolkit/frame_loop.h"
#include "toolkit/scene_tree.h"

namespace {

// Chosen drivers are kept; the benchmark must hear what a player's start-up costs.
void choose_drivers() {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

std::string fresh_directory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "wf-startup-bench-XXXXXX").string();
  return mkdtemp(pattern.data());
}

wf::MainScene& start_scene(wf::ui::Node& parent, const std::string& data, bool is_mobile) {
  wf::StartupOptions options;
  options.data_directory = data;
  auto* scene = parent.make_child<wf::MainScene>(std::move(options), is_mobile);
  std::vector<std::string> messages = scene->start();
  WF_CHECK(messages.empty(), "the shipped catalog stopped the start: %s", messages.front());
  WF_CHECK(scene->navigator().audio().mixer().has_device(),
           "no audio device: the sounds' cost would be missed");
  return *scene;
}

void BM_Startup(benchmark::State& state) {
  choose_drivers();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string data = fresh_directory();
    state.ResumeTiming();
    auto tree = std::make_unique<wf::ui::SceneTree>();
    benchmark::DoNotOptimize(start_scene(tree->root(), data, false).session());
    state.PauseTiming();  // closing the audio device waits for its thread
    tree.reset();
    std::filesystem::remove_all(data);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Startup)->Unit(benchmark::kMillisecond);

void BM_FirstFrame(benchmark::State& state) {
  choose_drivers();
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const std::string data = fresh_directory();
    const Clock::time_point begin = Clock::now();
    Clock::time_point shown;
    wf::WindowRun run = wf::run_game_window(
        [&](wf::ui::SceneTree& tree, wf::ui::FrameLoop& loop) {
          wf::ui::Node& parent = loop.window() ? *loop.window()->canvas() : tree.root();
          start_scene(parent, data, loop.is_mobile()).listen_to(loop);
          // The loop ends right after its one frame is shown.
          loop.ending.connect([&] { shown = Clock::now(); });
          return true;
        },
        1, 1600, 900);
    WF_CHECK(run == wf::WindowRun::CLOSED, "no first frame was shown");
    state.SetIterationTime(std::chrono::duration<double>(shown - begin).count());
    std::filesystem::remove_all(data);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
