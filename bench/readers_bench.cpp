// Readers of untrusted or large files, at sizes far beyond what the game ships:
// each should grow with its input, not with its square.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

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

}  // namespace
}  // namespace wf
