// The worst enemy turns of the shipped bosses (Death near its last tenths, the
// shears after long growth, the witch at high action power), one small function per case:
// a spin of a player who hits hard and lives on, then the boss's whole turn,
// pumped one task at a time. Each prints the enemy turn in ms (from its first
// action's start to the end of the command), the longest single task of the
// command in µs (it must stay well under the pump's 4,000 µs; the mean over
// the turns and the longest of all) and the tasks of the enemy turn. The set-up of each iteration is not timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

#include "bench_late_run.h"
#include "bench_shipped.h"
#include "content/kit/action_row.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"

namespace wf {
namespace {

using content::ActionRow;
using content::attack;
namespace stat = content::stat;
using enum AttackRequest::DamageType;

const Id PLAYER("player"), ENEMY("enemy");

// A true blow for the player's ATK: enough to take a capped share of any boss.
constexpr ActionRow WORST_TURN_LOADOUT[] = {
    {.id = "bench.worst_blow", .steps = {attack(TRUE_DAMAGE, stat::ATK * 1.0).sure_hit()}}};

// One spin a chain, so every spin hands the turn to the boss.
const StatMap WORST_TURN_HERO = {
    {"hp_max", 1e300}, {"mp_max", 1000}, {"roulette_capacity", 10}, {"player_chain_limit", 1}};

const ContentRegistry& worst_turn_content() {
  static const ContentRegistry registry =
      bench::shipped_with(WORST_TURN_LOADOUT, "bench.worst_hero", WORST_TURN_HERO);
  return registry;
}

std::unique_ptr<GameEngine> boss_battle(Id enemy, double atk) {
  auto engine = std::make_unique<GameEngine>(worst_turn_content(), 29, EngineRules::standard());
  engine->log = [](const std::string&) {};
  GameState& state = engine->state;
  state.character_id = "bench.worst_hero";
  ActorState& player = state.player();
  player.definition_id = "bench.worst_hero";
  player.stats.base = WORST_TURN_HERO;
  player.stats.base.set("atk", atk);
  player.hp = WORST_TURN_HERO.get("hp_max");
  player.mp = WORST_TURN_HERO.get("mp_max");
  player.initialized = true;
  state.instances.push_back(state.make_numbered(Id("bench.worst_hero"), PLAYER));
  state.instances.push_back(state.make_numbered(Id("bench.worst_blow"), PLAYER));
  state.loadout.push_back(Id("bench.worst_blow"));
  engine->rebuild();
  if (engine->start_battle(enemy) == Err::OK)
    while (engine->is_busy()) engine->pump(128);
  return engine;
}

// The boss's own progress, as its mechanism would have written it.
void set_boss_progress(GameEngine& engine, Id enemy, Id key, Value value) {
  engine.state.find_owned(ENEMY, enemy)->edit_progress().set(key, std::move(value));
}

// The boss grown by factor, its HP at share of its maximum.
void grow_boss(GameEngine& engine, double factor, double share) {
  ActorState& boss = engine.state.actor(ENEMY);
  boss.stats.numerical_scale *= factor;
  engine.rebuild();
  boss.hp = share * boss.stats.value(Id("hp_max"));
  boss.mp = boss.stats.value(Id("mp_max"));
}

struct TurnFigures {
  double enemy_us = 0, longest_us = 0;
  int64_t enemy_tasks = 0;
};

// One spin and the boss's turn, task by task.
bool play_turn(GameEngine& engine, TurnFigures& figures) {
  using Clock = std::chrono::steady_clock;
  if (engine.spin() != Err::OK) return false;
  bool enemy_turn = false;
  while (engine.is_busy()) {
    const Clock::time_point start = Clock::now();
    engine.pump(1);
    const double spent = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    enemy_turn = enemy_turn || engine.state.battle.enemy_acting;
    figures.longest_us = std::max(figures.longest_us, spent);
    if (enemy_turn) {
      figures.enemy_us += spent;
      ++figures.enemy_tasks;
    }
  }
  return engine.error_message.empty();
}

template <class Prepare>
void run_worst_turn(benchmark::State& state, Prepare&& prepare) {
  TurnFigures total;
  double longest_max_us = 0;
  int64_t turns = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<GameEngine> engine = prepare();
    state.ResumeTiming();
    TurnFigures figures;
    if (!engine->state.battle.is_active() || !play_turn(*engine, figures)) {
      state.SkipWithError(engine->error_message.empty() ? "the turn was not played" : engine->error_message.c_str());
      return;
    }
    total.enemy_us += figures.enemy_us;
    total.longest_us += figures.longest_us;
    longest_max_us = std::max(longest_max_us, figures.longest_us);
    total.enemy_tasks = figures.enemy_tasks;
    ++turns;
  }
  const double per_turn = turns ? 1.0 / static_cast<double>(turns) : 0.0;
  state.counters["enemy_turn_ms"] = total.enemy_us / 1000.0 * per_turn;
  // The mean of each turn's longest task, and the longest of all (which a
  // loaded machine's preemption may lengthen).
  state.counters["longest_task_us"] = total.longest_us * per_turn;
  state.counters["longest_task_max_us"] = longest_max_us;
  state.counters["tasks"] = static_cast<double>(total.enemy_tasks);
}

// Death with eight tenths lost: three actions a turn from its final scythe
// on, a fifth of the damage taken, the round's annihilation; grown by 10^80.
void BM_DeathNearItsLastTenths(benchmark::State& state) {
  run_worst_turn(state, [] {
    std::unique_ptr<GameEngine> engine = boss_battle(Id("enemy.death"), 1e120);
    set_boss_progress(*engine, Id("enemy.death"), Id("lost_tenths"), int64_t{8});
    set_boss_progress(*engine, Id("enemy.death"), Id("actions_used"), int64_t{4});
    grow_boss(*engine, 1e80, 0.15);
    return engine;
  });
}
BENCHMARK(BM_DeathNearItsLastTenths)->Unit(benchmark::kMillisecond);

// The shears after sixty doublings, acting twice a turn, a hair short of a
// strike-back that the player's blow sets off.
void BM_ShearsAfterLongGrowth(benchmark::State& state) {
  run_worst_turn(state, [] {
    std::unique_ptr<GameEngine> engine = boss_battle(Id("enemy.death_shears"), 1e40);
    const double grown = std::ldexp(1.0, 60);
    set_boss_progress(*engine, Id("enemy.death_shears"), Id("damage_factor"), grown);
    set_boss_progress(*engine, Id("enemy.death_shears"), Id("extra_actions"), int64_t{1});
    set_boss_progress(*engine, Id("enemy.death_shears"), Id("injury"), 0.19);
    set_boss_progress(*engine, Id("enemy.death_shears"), Id("actions_used"), int64_t{1});
    grow_boss(*engine, grown, 1.0);
    return engine;
  });
}
BENCHMARK(BM_ShearsAfterLongGrowth)->Unit(benchmark::kMillisecond);

// The white-night witch in her seventh life at action power 64: 128 actions
// a turn (her double turn), 128 blades, stars or suns an action, against a
// player whose HP no blow can end; in the late-run case the player also
// carries a late run's eighteen statuses, which every blow's rebuilds walk.
std::unique_ptr<GameEngine> witch_at_high_action_power(bool late_run) {
  const double inf = std::numeric_limits<double>::infinity();
  std::unique_ptr<GameEngine> engine = boss_battle(Id("enemy.white_night_witch"), 100);
  ActorState& player = engine->state.player();
  player.stats.base.set("hp_max", inf);
  player.hp = inf;
  engine->state.battle.round_number = 2;  // an even round: her sanctuary lets the blows through
  AttackRequest blow(std::numeric_limits<double>::max(), AttackRequest::DamageType::TRUE_DAMAGE);
  blow.can_evade = false;
  blow.can_crit = false;
  for (int death = 0; death < 6 && engine->state.battle.is_active(); ++death) {
    if (engine->begin({RuleEffect::damage(blow, PLAYER, ENEMY)}) != Err::OK) break;
    while (engine->is_busy()) engine->pump(128);
  }
  if (late_run && engine->begin(bench::late_run_status_effects(PLAYER, ENEMY, Id("late_run"))) == Err::OK)
    while (engine->is_busy()) engine->pump(128);
  engine->state.actor(ENEMY).stats.base.set("action_power", 64);
  engine->rebuild();
  return engine;
}

void BM_WitchAtHighActionPower(benchmark::State& state) {
  run_worst_turn(state, [] { return witch_at_high_action_power(false); });
}
BENCHMARK(BM_WitchAtHighActionPower)->Unit(benchmark::kMillisecond);

void BM_WitchAtHighActionPowerLateRun(benchmark::State& state) {
  int64_t carried = 0;
  run_worst_turn(state, [&carried] {
    std::unique_ptr<GameEngine> engine = witch_at_high_action_power(true);
    carried = static_cast<int64_t>(engine->state.player().effects.size());
    return engine;
  });
  state.counters["player_statuses"] = static_cast<double>(carried);
}
BENCHMARK(BM_WitchAtHighActionPowerLateRun)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wf
