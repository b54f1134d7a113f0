// Spins a second through the spin command: the wheel's draw over an 8-action
// loadout, the landing, the execution of a two-step action (an attack and an
// effects step) and the chain's decision, on small fixture content; and the
// same over a loadout of six shipped player actions (computed costs, an
// auxiliary that listens to every attack, a hit that leaves a status, multi-hit
// strikes with cooldowns) on the shipped catalog, which should stay within 30%
// of the fixture's; and one with about two attacks a landing.
#include <benchmark/benchmark.h>

#include "battle/enemy_turns.h"
#include "bench_shipped.h"
#include "engine/game_engine.h"
#include "model/contexts/action_context.h"
#include "model/definitions/action_definition.h"
#include "model/records/attack_request.h"
#include "platform/printf_format.h"

namespace wf {
namespace {

// No cooldown, so every landing executes.
struct SpunAction : ActionDefinition {
  ActionSteps steps(const ActionContext&) const override {
    return {ActionStep::attack([](const ActionContext&) { return AttackRequest(100); }),
            ActionStep::effects([](const ActionContext&) { return EffectList{RuleEffect::gold(1)}; })};
  }
};

const ContentRegistry& spin_content() {
  static ContentRegistry registry = [] {
    std::vector<std::unique_ptr<ContentDefinition>> list;
    for (int i = 0; i < 8; ++i) {
      list.push_back(std::make_unique<SpunAction>());
      list.back()->id = Id(wf::printf_format("spun.%d", i));
      list.back()->display_name = list.back()->id.str();
    }
    ContentRegistry made;
    made.commit(std::move(list));
    return made;
  }();
  return registry;
}

// The shipped catalog, as the game makes it.
const ContentRegistry& shipped_content() {
  static ContentRegistry registry = [] {
    std::vector<std::unique_ptr<ContentDefinition>> list = bench::shipped_definitions();
    ContentRegistry made;
    made.commit(std::move(list));
    return made;
  }();
  return registry;
}

const std::vector<Id>& fixture_loadout() {
  static const std::vector<Id> ids = [] {
    std::vector<Id> made;
    for (int i = 0; i < 8; ++i) made.emplace_back(wf::printf_format("spun.%d", i));
    return made;
  }();
  return ids;
}

// One attack a landing, as the fixture's: the thrust's bleeding, the strikes
// paid with HP, the reply that hears every attack, the normal attack and the
// missile.
const std::vector<Id>& player_action_loadout() {
  static const std::vector<Id> ids = {Id("A05"), Id("A10"), Id("A12"), Id("A11"), Id("A01"), Id("A03")};
  return ids;
}

// About two attacks a landing: the five bolts priced from the MP maximum,
// two cuts and the gale's three beside the thrust, the strike and the reply.
const std::vector<Id>& multi_hit_loadout() {
  static const std::vector<Id> ids = {Id("A05"), Id("A07"), Id("A10"),
                                      Id("A11"), Id("A04"), Id("action.roadside.gale_cut")};
  return ids;
}

// Both sides can take every blow for longer than a benchmark runs (the strike
// paid with HP grows with the HP held), and the player regains each spin what
// its costs take.
void BM_Spins(benchmark::State& state, const ContentRegistry& (*content)(),
              const std::vector<Id>& (*loadout)()) {
  GameEngine engine(content());
  for (Id id : {Id("player"), Id("enemy")}) {
    ActorState actor(id);
    const double hp = id == Id("enemy") ? 1e300 : 1e12;
    actor.stats.base = {
        {"hp_max", hp},           {"mp_max", 1e9},          {"atk", 100}, {"hp_regeneration", 1e11},
        {"mp_regeneration", 1e9}, {"roulette_capacity", 30}};
    actor.hp = hp;
    actor.mp = 1e9;
    actor.initialized = true;
    engine.state.set_actor(std::move(actor));
  }
  for (Id id : loadout()) {
    engine.state.instances.push_back(engine.state.make_numbered(id, Id("player")));
    engine.state.loadout.push_back(id);
  }
  engine.state.battle.phase = BattleState::Phase::READY;
  engine.state.battle.round_number = 1;
  engine.rebuild();

  int64_t spins = 0;
  for (auto _ : state) {
    // Neither side falls, so the battle would be lost at the round limit: it
    // goes back to its first round well before.
    if (engine.state.battle.round_number >= EnemyTurns::ROUND_LIMIT / 2) {
      state.PauseTiming();
      engine.state.battle.round_number = 1;
      state.ResumeTiming();
    }
    if (engine.spin() != Err::OK) {
      state.SkipWithError(engine.error_message.empty() ? "spin refused" : engine.error_message.c_str());
      break;
    }
    while (engine.is_busy()) engine.pump(1 << 30);
    ++spins;
  }
  if (!engine.error_message.empty()) state.SkipWithError(engine.error_message.c_str());
  state.SetItemsProcessed(spins);
}
BENCHMARK_CAPTURE(BM_Spins, fixture, spin_content, fixture_loadout)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Spins, player_actions, shipped_content, player_action_loadout)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Spins, player_multi_hit, shipped_content, multi_hit_loadout)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
