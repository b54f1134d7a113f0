// Readers of untrusted or large files, at sizes far beyond what the game ships:
// each should grow with its input, not with its square. Also checkpoint loads
// of 100,000 merchants, event instances and loose action instances.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "fixtures/crowded_run.h"
#include "run/event_manuscript.h"

namespace wf {
namespace {

// A manuscript of state.range(0) pages, each with a line of text.
void BM_ManuscriptPages(benchmark::State& state) {
  std::string text;
  for (int64_t i = 0; i < state.range(0); ++i) text += fmt::format("## page.{} | 第{}页\n路上。\n", i, i);
  for (auto _ : state) {
    Manuscript m = EventManuscript::parse(text, "bench.md");
    benchmark::DoNotOptimize(m.pages.data());
  }
  state.counters["pages"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ManuscriptPages)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A checkpoint load with state.range(0) merchants, event instances or loose
// action instances (which the load's grant sync removes).
template <fixtures::Crowd (*MAKE)(int)>
void BM_CrowdedLoad(benchmark::State& state) {
  fixtures::CrowdedRun run;
  const Value checkpoint = run.checkpoint(MAKE(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    std::unique_ptr<GameEngine> engine = run.load(checkpoint);
    benchmark::DoNotOptimize(engine.get());
    if (!engine) state.SkipWithError("the checkpoint did not load");
  }
  state.counters["items"] = static_cast<double>(state.range(0));
}
fixtures::Crowd merchants(int n) {
  return {.merchants = n};
}
fixtures::Crowd events(int n) {
  return {.events = n};
}
fixtures::Crowd loose_actions(int n) {
  return {.loose_actions = n};
}
BENCHMARK(BM_CrowdedLoad<merchants>)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdedLoad<events>)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdedLoad<loose_actions>)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wf
