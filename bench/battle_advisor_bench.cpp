// The rival's battle advisor over the shipped catalog, its player owning 30
// shipped actions with 5 of them on the wheel: the battle loadout for a
// pending battle against the reference enemy (one projection, an estimate of
// every owned action), and one answer in that battle near round 100 (the
// trimmed wheel or a spin). Each prints its mean and its slowest single call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench_shipped.h"
#include "engine/game_engine.h"
#include "model/definitions/content_definition.h"
#include "model/values/stat_map.h"
#include "platform/id.h"
#include "platform/value.h"
#include "rival/battle_advisor.h"

namespace wf {
namespace {

const Id HERO("bench.advisor_hero");
const StatMap HERO_STATS = {{"hp_max", 5000}, {"mp_max", 500}, {"atk", 300}, {"roulette_capacity", 12}};
constexpr int OWNED = 30;
constexpr int SLOTTED = 5;

const ContentRegistry& advisor_content() {
  static const ContentRegistry registry =
      bench::committed_with_hero(bench::shipped_definitions(), HERO, HERO_STATS);
  return registry;
}

std::unique_ptr<GameEngine> advisor_engine() {
  const ContentRegistry& registry = advisor_content();
  std::vector<Id> actions;
  for (const ContentDefinition* definition : registry.by_kind(ContentDefinition::Kind::ACTION)) {
    if (static_cast<int>(actions.size()) == OWNED) break;
    actions.push_back(definition->id);
  }
  const std::vector<Id> slotted(actions.begin(), actions.begin() + std::min<size_t>(SLOTTED, actions.size()));
  std::unique_ptr<GameEngine> engine = bench::hero_engine(registry, 31, HERO, HERO_STATS, slotted);
  GameState& state = engine->state;
  for (size_t i = slotted.size(); i < actions.size(); ++i)
    state.instances.push_back(state.make_numbered(actions[i], Id("player")));
  engine->rebuild();
  return engine;
}

template <class Call>
void run_calls(benchmark::State& state, GameEngine& engine, Call&& call) {
  using Clock = std::chrono::steady_clock;
  double worst_us = 0;
  bool answered = false;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const Value answer = call(engine);
    worst_us = std::max(worst_us, std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    answered = answered || (answer.is_dict() && !answer.as_dict().empty());
    benchmark::DoNotOptimize(answer);
  }
  state.counters["worst_call_us"] = worst_us;
  state.counters["answered"] = answered ? 1 : 0;
}

void BM_BattleLoadout(benchmark::State& state) {
  std::unique_ptr<GameEngine> engine = advisor_engine();
  engine->state.pending_battle = BattleAdvisor::REFERENCE_ENEMY;
  run_calls(state, *engine, [](GameEngine& run) { return BattleAdvisor::battle_loadout(run); });
}
BENCHMARK(BM_BattleLoadout)->Unit(benchmark::kMicrosecond);

void BM_AnswerNearRound100(benchmark::State& state) {
  std::unique_ptr<GameEngine> engine = advisor_engine();
  if (engine->start_battle(BattleAdvisor::REFERENCE_ENEMY) != Err::OK) {
    state.SkipWithError("the battle did not start");
    return;
  }
  while (engine->is_busy()) engine->pump(128);
  engine->state.battle.round_number = 99;
  engine->state.battle.rival_last_damage_round = 98;
  run_calls(state, *engine, [](GameEngine& run) { return BattleAdvisor::suggest(run); });
}
BENCHMARK(BM_AnswerNearRound100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
