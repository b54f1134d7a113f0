// The program's start-up on the shipped catalog, headless: catalog load and
// validation, build identity, player progress, the recorder and the save slots
// with their migration, in a fresh data directory each time.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "main_scene.h"
#include "platform/check.h"
#include "toolkit/scene_tree.h"

namespace {

void BM_Startup(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "wf-startup-bench-XXXXXX").string();
  const std::string data = mkdtemp(pattern.data());
  for (auto _ : state) {
    wf::ui::SceneTree tree;
    wf::StartupOptions options;
    options.data_directory = data;
    auto* scene = tree.root().make_child<wf::MainScene>(std::move(options), false);
    std::vector<std::string> messages = scene->start();
    WF_CHECK(messages.empty(), "the shipped catalog stopped the start: %s", messages.front());
    benchmark::DoNotOptimize(scene->session());
  }
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_Startup)->Unit(benchmark::kMillisecond);

}  // namespace
