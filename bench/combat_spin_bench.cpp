// Spins a second with six actions of the combat series on the wheel (costs
// computed from the mana pool, an auxiliary that refunds defence actions, a
// completion that returns mana and one that reads the first strike) beside
// the fixture's loadout of six plain two-step actions, in the same engine over
// the shipped catalog, against the corrupt worm: a battle that ends starts
// again, its start left out of the time. The real loadout should stay within 30 % of the fixture's rate.
// A third loadout of the rotation series recasts statuses that still stand.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench_shipped.h"
#include "content/kit/action_row.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "model/values/battle_outcome.h"
#include "platform/value.h"

namespace wf {
namespace {

using content::ActionRow;
using content::attack;
using content::gain_gold;
namespace stat = content::stat;
using enum AttackRequest::DamageType;

// The fixture's spun action: an attack and an effects step, no cooldown.
constexpr ActionRow spun(const char* id) {
  return {.id = id, .steps = {attack(PHYSICAL, stat::ATK * 1.0), gain_gold(content::num(1))}};
}
constexpr ActionRow FIXTURE_ROWS[] = {spun("bench.spun.0"), spun("bench.spun.1"), spun("bench.spun.2"),
                                      spun("bench.spun.3"), spun("bench.spun.4"), spun("bench.spun.5")};

const std::vector<Id>& fixture_loadout() {
  static const std::vector<Id> ids = [] {
    std::vector<Id> made;
    for (const ActionRow& row : FIXTURE_ROWS) made.push_back(row.id.id());
    return made;
  }();
  return ids;
}
const std::vector<Id> COMBAT_LOADOUT = {Id("CB019"), Id("CB023"), Id("CB025"),
                                        Id("CB003"), Id("CB010"), Id("CB005")};
// Statuses recast while they stand: each such status step reads the stats
// without its own status, on a copy of the run.
const std::vector<Id> ROTATION_LOADOUT = {Id("RT008"), Id("RT016"), Id("RT001"),
                                          Id("RT022"), Id("RT006"), Id("RT003")};

// Mana enough to pay every cost each spin, so no landing idles for want of it.
const StatMap PLAYER_STATS = {{"hp_max", 1e15},      {"mp_max", 20000},    {"mp_regeneration", 2000},
                              {"atk", 50},           {"intelligence", 5},  {"agility", 5},
                              {"armor", 20},         {"crit_chance", 0.2}, {"roulette_capacity", 40}};

const ContentRegistry& combat_spin_content() {
  static const ContentRegistry registry = bench::shipped_with(FIXTURE_ROWS, "bench.combat_hero", PLAYER_STATS);
  return registry;
}

std::unique_ptr<GameEngine> engine_with(const std::vector<Id>& loadout) {
  return bench::hero_engine(combat_spin_content(), 29, Id("bench.combat_hero"), PLAYER_STATS, loadout);
}

void BM_CombatSpins(benchmark::State& state) {
  const int64_t which = state.range(0);
  state.SetLabel(which == 2 ? "rotation series" : which == 1 ? "combat series" : "fixture loadout");
  std::unique_ptr<GameEngine> engine =
      engine_with(which == 2 ? ROTATION_LOADOUT : which == 1 ? COMBAT_LOADOUT : fixture_loadout());
  // The fixture's strikes cannot fell the worm before the round limit, which
  // loses the battle and ends the run: its next battle starts from the run as
  // it was before the first.
  const Value before_battles = engine->capture_checkpoint();
  int64_t spins = 0;
  for (auto _ : state) {
    if (!engine->state.battle.is_active()) {
      // A new battle is no spin: its start stays out of the figure.
      state.PauseTiming();
      if (engine->state.battle.outcome == BattleOutcome::DEFEAT && engine->load_checkpoint(before_battles) != Err::OK) {
        state.SkipWithError("the run before its battles does not load");
        return;
      }
      ActorState& player = engine->state.player();
      player.hp = player.stats.base.get("hp_max");
      player.mp = player.stats.base.get("mp_max");
      engine->state.battle.pending_rewards.clear();
      if (engine->start_battle(Id("enemy.corrupt_worm")) != Err::OK) {
        state.SkipWithError("battle refused");
        return;
      }
      while (engine->is_busy()) engine->pump(1 << 30);
      state.ResumeTiming();
    }
    if (engine->spin() != Err::OK) {
      state.SkipWithError(engine->error_message.empty() ? "spin refused" : engine->error_message.c_str());
      return;
    }
    while (engine->is_busy()) engine->pump(1 << 30);
    ++spins;
  }
  if (!engine->error_message.empty()) state.SkipWithError(engine->error_message.c_str());
  state.SetItemsProcessed(spins);
  state.counters["spins_per_second"] = benchmark::Counter(static_cast<double>(spins), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CombatSpins)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
