// One talent draw of a seeded run over a registry of 400 talents, 20 of them
// owned: the "refresh" command, whose generation forms the seed text, hashes
// it with SHA-256, builds and sorts the pool and picks the candidates (with one
// search guarantee), then delivers its two facts.
#include <benchmark/benchmark.h>

#include "engine/game_engine.h"
#include "platform/printf_format.h"
#include "run/draw_controller.h"

namespace wf {
namespace {

struct DrawnTalent : ContentDefinition {
  DrawnTalent() { kind = Kind::TALENT; }
};

const ContentRegistry& content() {
  static ContentRegistry registry = [] {
    std::vector<std::unique_ptr<ContentDefinition>> list;
    for (int i = 0; i < 400; ++i) {
      auto definition = std::make_unique<DrawnTalent>();
      definition->id = wf::printf_format("talent.%03d", (i * 7919) % 400);  // not in id order
      definition->quality = static_cast<ContentDefinition::Quality>(i % 3);
      if (i % 10 == 0) definition->tags = {Id("guard")};
      list.push_back(std::move(definition));
    }
    ContentRegistry made;
    made.commit(std::move(list));
    return made;
  }();
  return registry;
}

void BM_SeededTalentDraw(benchmark::State& state) {
  GameEngine engine(content());
  GameState& run = engine.state;
  run.player().stats.base = {{"talent_slots", 24}, {"hp_max", 100}};
  for (int i = 0; i < 20; ++i)
    run.instances.push_back(run.make_numbered(wf::printf_format("talent.%03d", i * 3), Id("player")));
  for (int i = 0; i < 10; ++i)
    run.history.selected_talents.set(wf::printf_format("talent.%03d", 300 + i), true);
  engine.rebuild();
  run.draw.sequence_seed = "rival-seed-2026";
  run.draw.candidates = {Id("talent.001")};
  run.draw.chances = int64_t{1} << 40;
  for (auto _ : state) {
    run.draw.guarantees = {Id("guard")};
    if (DrawController::refresh(engine) != Err::OK) {
      state.SkipWithError("refresh refused");
      break;
    }
    while (engine.is_busy()) engine.pump(1 << 30);
  }
  if (!engine.error_message.empty()) state.SkipWithError(engine.error_message.c_str());
  state.counters["candidates"] = static_cast<double>(run.draw.candidates.size());
}
BENCHMARK(BM_SeededTalentDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
