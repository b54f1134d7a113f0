// Effect records and facts on the task path: what making, sharing and copying a
// record costs (why the stack holds shared records), and reading a fact's view.
#include <benchmark/benchmark.h>

#include "model/records/game_fact.h"
#include "model/records/rule_effect.h"

namespace wf {
namespace {

// Fills the ancestry and causal fields as well as the status parameters, so the make and copy
// timings include those containers; dropping one would make both look cheaper.
EffectRef typical_effect() {
  EffectRef effect =
      RuleEffect::status("status.talent.titan_growth", "enemy", "burn", {{"stacks", 2}, {"timer", 1.5}});
  effect->ancestry = {"i00000004", "i00000012"};
  effect->causal = {{"actor_id", "player"}, {"hit", true}, {"hp_loss", 40.0}, {"critical", false}};
  return effect;
}

// The temporary dies at the end of each pass, so the figure covers destroying the record as well
// as building it.
void BM_MakeEffect(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(typical_effect());
}
BENCHMARK(BM_MakeEffect);

void BM_ShareEffect(benchmark::State& state) {
  EffectRef effect = typical_effect();
  for (auto _ : state) {
    // Copies just the handle; the record is built once, before the loop, and stays alive through
    // effect.
    EffectRef task = effect;
    benchmark::DoNotOptimize(task);
  }
}
BENCHMARK(BM_ShareEffect);

void BM_CopyEffectRecord(benchmark::State& state) {
  EffectRef effect = typical_effect();
  // sizeof counts the object itself, not heap memory its members own, so a copy may touch more
  // bytes than this counter shows.
  state.counters["record_bytes"] = static_cast<double>(sizeof(RuleEffect));
  for (auto _ : state) {
    RuleEffect copy = *effect;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopyEffectRecord);

void BM_ReadAttackView(benchmark::State& state) {
  GameFact fact(GameFact::DAMAGE_DEALT, {{"actor_id", "player"},
                                         {"target_id", "enemy"},
                                         {"hit", true},
                                         {"hp_loss", 40.0},
                                         {"delivery", "direct"},
                                         {"normal_attack", true},
                                         {"critical_count", 1}});
  for (auto _ : state) {
    const AttackFactView& view = fact.attack();
    // && stops at the first false test, so the fact's values (player, hit, direct, 40 HP lost)
    // must satisfy all four or the later reads go untimed.
    benchmark::DoNotOptimize(view.is_from("player") && view.hit() && view.is_direct() && view.hp_loss() > 0);
  }
}
BENCHMARK(BM_ReadAttackView);

}  // namespace
}  // namespace wf
