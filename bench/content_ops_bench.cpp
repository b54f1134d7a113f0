// The content operations' share of the engine's hot paths: (a) a rebuild in
// which nothing changed, over a mid-run state of 200 instances, with and
// without the granted action sync (each costs one build fingerprint per
// actor); (b) a command that acquires a talent and removes it again (two
// rebuilds that reassemble the player, the acquisition and removal facts).
#include <benchmark/benchmark.h>

#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "platform/printf_format.h"

namespace wf {
namespace {

struct Plain : ContentDefinition {
  Plain() { kind = Kind::TALENT; }
};

const ContentRegistry& content() {
  static ContentRegistry registry = [] {
    std::vector<std::unique_ptr<ContentDefinition>> list;
    for (int i = 0; i <= 50; ++i) {
      auto definition = std::make_unique<Plain>();
      definition->id = wf::printf_format("talent.%02d", i);  // talent.50 is never owned by fill()
      list.push_back(std::move(definition));
    }
    ContentRegistry made;
    made.commit(std::move(list));
    return made;
  }();
  return registry;
}

void fill(GameEngine& engine) {
  GameState& run = engine.state;
  run.player().stats.base = {{"hp_max", 300}, {"mp_max", 40}, {"atk", 25}};
  run.set_actor(ActorState(Id("enemy")));
  for (int i = 0; i < 200; ++i) {
    auto instance =
        run.make_numbered(wf::printf_format("talent.%02d", i % 50), i % 4 == 0 ? Id("enemy") : Id("player"));
    instance->edit_progress() = {{"charges", i % 5}};
    run.instances.push_back(std::move(instance));
  }
  engine.rebuild();
}

void BM_RebuildUnchanged(benchmark::State& state) {
  GameEngine engine(content());
  fill(engine);
  for (auto _ : state) engine.rebuild();
}
BENCHMARK(BM_RebuildUnchanged)->Unit(benchmark::kMicrosecond);

// The share of an unchanged rebuild that the granted action sync takes.
void BM_GrantSyncUnchanged(benchmark::State& state) {
  GameEngine engine(content());
  fill(engine);
  for (auto _ : state) benchmark::DoNotOptimize(engine.grant_sync.sync(engine));
}
BENCHMARK(BM_GrantSyncUnchanged)->Unit(benchmark::kMicrosecond);

void BM_AcquireRemove(benchmark::State& state) {
  GameEngine engine(content());
  fill(engine);
  for (auto _ : state) {
    const std::string uid = wf::printf_format("i%08d", engine.state.next_instance);
    engine.begin({RuleEffect::acquire("talent.50"), RuleEffect::remove(uid)});
    while (engine.is_busy()) engine.pump(1 << 30);
  }
  if (!engine.error_message.empty()) state.SkipWithError(engine.error_message.c_str());
}
BENCHMARK(BM_AcquireRemove)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
