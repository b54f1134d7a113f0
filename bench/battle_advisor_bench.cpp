// The rival's battle advisor over the shipped catalog, its player owning 30
// shipped actions with 5 of them on the wheel: the battle loadout for a
// pending battle against the reference enemy (one projection, an estimate of
// every owned action), and one answer in that battle near round 100 (the
// trimmed wheel or a spin), with the first five owned on the wheel and with
// every owned support action on it beside an attack, which the trim measures
// on a projection of the battle each round. Each prints its mean and its
// slowest single call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/action_metrics.h"
#include "bench_shipped.h"
#include "engine/game_engine.h"
#include "model/definitions/action_definition.h"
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

bool supports(const ActionDefinition& action) {
  return action.category != ActionDefinition::Category::ATTACK &&
         action.category != ActionDefinition::Category::AUXILIARY;
}

// The owned actions' first five on the wheel; or the first attack, then the
// actions that may support, the smallest first, while the wheel's capacity
// lasts: each support is measured by the trim.
std::vector<Id> wheel_of(const GameEngine& engine, const std::vector<Id>& owned, bool with_supports) {
  if (!with_supports) return {owned.begin(), owned.begin() + std::min<size_t>(SLOTTED, owned.size())};
  std::vector<std::pair<int64_t, Id>> candidates;  // cost, then the attack before the supports
  std::vector<Id> wheel;
  int64_t room = static_cast<int64_t>(HERO_STATS.get(Id("roulette_capacity")));
  for (Id id : owned) {
    const auto* action = engine.registry.find_as<ActionDefinition>(id);
    if (!action) continue;
    const int64_t cost = ActionMetrics::capacity(engine, *action);
    if (!supports(*action) && wheel.empty()) {
      wheel.push_back(id);
      room -= cost;
    } else if (supports(*action)) {
      candidates.emplace_back(cost, id);
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [cost, id] : candidates)
    if (cost <= room) {
      room -= cost;
      wheel.push_back(id);
    }
  return wheel;
}

std::unique_ptr<GameEngine> advisor_engine(bool with_supports = false) {
  const ContentRegistry& registry = advisor_content();
  std::vector<Id> actions;
  for (const ContentDefinition* definition : registry.by_kind(ContentDefinition::Kind::ACTION)) {
    if (static_cast<int>(actions.size()) == OWNED) break;
    actions.push_back(definition->id);
  }
  std::unique_ptr<GameEngine> engine = bench::hero_engine(registry, 31, HERO, HERO_STATS, {});
  GameState& state = engine->state;
  for (Id id : actions) state.instances.push_back(state.make_numbered(id, Id("player")));
  state.loadout = wheel_of(*engine, actions, with_supports);
  engine->rebuild();
  return engine;
}

void count_actions(benchmark::State& state, const GameEngine& engine) {
  int64_t owned = 0;
  for (const InstanceRef& held : engine.state.instances)
    if (const ContentDefinition* definition = engine.registry.find(held->definition_id))
      owned += held->owned_by(Id("player")) && definition->kind == ContentDefinition::Kind::ACTION;
  state.counters["owned_actions"] = static_cast<double>(owned);
  state.counters["on_wheel"] = static_cast<double>(engine.state.loadout.size());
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
  count_actions(state, *engine);
}
BENCHMARK(BM_BattleLoadout)->Unit(benchmark::kMicrosecond);

void BM_AnswerNearRound100(benchmark::State& state) {
  std::unique_ptr<GameEngine> engine = advisor_engine(state.range(0) != 0);
  if (engine->start_battle(BattleAdvisor::REFERENCE_ENEMY) != Err::OK) {
    state.SkipWithError("the battle did not start");
    return;
  }
  while (engine->is_busy()) engine->pump(128);
  engine->state.battle.round_number = 99;
  engine->state.battle.rival_last_damage_round = 98;
  run_calls(state, *engine, [](GameEngine& run) { return BattleAdvisor::suggest(run); });
  count_actions(state, *engine);
  state.counters["round"] = static_cast<double>(engine->state.battle.round_number);
  state.SetLabel(state.range(0) ? "supports on the wheel" : "the first five on the wheel");
}
BENCHMARK(BM_AnswerNearRound100)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
