// Whole battles against the shipped enemies, one of each kind the journey and
// the courtyard put up: a weak one (the corrupt worm), a strong one (the fire
// elemental), an elite (the abyss champion, with five passives) and a floor
// enemy (the bell minotaur). The player carries a mid-run loadout (strikes, a
// spell that bleeds, a guard and a heal), with the ATK and HP to win: the
// champion heals 3% of its HP after each action and doubles its ATK in two.
// From the "battle" command to the enemy's death, each command pumped in
// frames of 128 tasks; the rewards are given up so the player stays as it is.
//
// BM_EnemyBattles: battles a second. BM_EnemyTurnShare: the same battles one
// task at a time, ten an iteration, with the share of the time spent in the
// enemy's turn (from its first action's start to the end of the command).
// bench/enemy_turn_share.sh counts that share in instructions under callgrind:
// with WF_CALLGRIND_ENEMY set only the enemy's tasks are collected, otherwise
// every task of the battles.
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench_shipped.h"
#include "content/kit/action_row.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"

namespace wf {
namespace {

using content::ActionRow;
using content::apply;
using content::attack;
using content::recover;
using content::Who;
namespace stat = content::stat;
using enum AttackRequest::DamageType;

// Each enemy with the ATK and HP maximum of a player who wins against it.
struct Foe {
  const char* id;
  double atk;
  double hp_max;
};
constexpr std::array<Foe, 4> FOES = {
    Foe{"enemy.corrupt_worm", 15000, 1.5e6}, Foe{"enemy.fire_elemental", 15000, 1.5e6},
    Foe{"enemy.abyss_champion", 250000, 1e7}, Foe{"enemy.bell_minotaur", 15000, 1.5e6}};

constexpr ActionRow LOADOUT[] = {
    {.id = "bench.cleave", .weight = 3, .steps = {attack(PHYSICAL, stat::ATK * 1.6)}},
    {.id = "bench.flurry",
     .weight = 2,
     .steps = {attack(PHYSICAL, stat::ATK * 0.7), attack(PHYSICAL, stat::ATK * 0.7).keyed("second")}},
    {.id = "bench.hex",
     .category = ActionRow::Category::MAGIC,
     .mp = 40,
     .steps = {attack(MAGICAL, stat::ATK * 1.2 + stat::INTELLIGENCE * 2.0)
                   .on_hit("status.action.bleeding", Who::TARGET, "bench_hex",
                           {{"amount", stat::ATK * 0.3}})}},
    {.id = "bench.brace",
     .category = ActionRow::Category::DEFENSE,
     .steps = {apply("status.action.next_direct_guard", Who::SELF, "bench_brace",
                     {{"amount", stat::ARMOR * 4.0}})}},
    {.id = "bench.mend",
     .category = ActionRow::Category::DEFENSE,
     .steps = {recover("hp", stat::HP_MAX * 0.08)}},
};

const StatMap PLAYER_STATS = {{"mp_max", 3000},         {"armor", 150},           {"intelligence", 800},
                              {"crit_chance", 0.25},    {"crit_multiplier", 1.8}, {"evade_chance", 0.1},
                              {"roulette_capacity", 10}};

// The shipped catalog, as the game makes it, with the bench's player and loadout.
const ContentRegistry& enemy_battle_content() {
  static const ContentRegistry registry = bench::shipped_with(LOADOUT, "bench.hero", PLAYER_STATS);
  return registry;
}

std::unique_ptr<GameEngine> mid_run_engine(const Foe& foe) {
  StatMap stats = PLAYER_STATS;
  stats.set("atk", foe.atk);
  stats.set("hp_max", foe.hp_max);
  std::vector<Id> loadout;
  for (const ActionRow& row : LOADOUT) loadout.push_back(row.id.id());
  return bench::hero_engine(enemy_battle_content(), 23, Id("bench.hero"), stats, loadout);
}

// Before each battle: the player whole again, the last battle's rewards given up.
void ready_for_battle(GameEngine& engine) {
  ActorState& player = engine.state.player();
  player.hp = player.stats.base.get("hp_max");
  player.mp = player.stats.base.get("mp_max");
  engine.state.battle.pending_rewards.clear();
}

// Plays one battle, pumping through pump(); false when something refused or failed.
template <class Pump>
bool play_battle(GameEngine& engine, Id enemy, int64_t& spins, Pump&& pump) {
  ready_for_battle(engine);
  if (engine.start_battle(enemy) != Err::OK) return false;
  pump(engine);
  while (engine.state.battle.is_active()) {
    if (engine.spin() != Err::OK) return false;
    pump(engine);
    ++spins;
  }
  return engine.error_message.empty() && engine.state.battle.winner() == Id("player");
}

void report(benchmark::State& state, int64_t battles, int64_t spins) {
  state.SetItemsProcessed(battles);
  state.counters["battles_per_second"] =
      benchmark::Counter(static_cast<double>(battles), benchmark::Counter::kIsRate);
  state.counters["spins_per_battle"] =
      battles ? static_cast<double>(spins) / static_cast<double>(battles) : 0.0;
}

void BM_EnemyBattles(benchmark::State& state) {
  const Foe& foe = FOES[static_cast<size_t>(state.range(0))];
  const Id enemy(foe.id);
  state.SetLabel(enemy.str());
  std::unique_ptr<GameEngine> engine = mid_run_engine(foe);
  int64_t battles = 0, spins = 0;
  auto frames = [](GameEngine& e) {
    while (e.is_busy()) e.pump(128);
  };
  for (auto _ : state) {
    if (!play_battle(*engine, enemy, spins, frames)) {
      state.SkipWithError(engine->error_message.empty() ? "the battle was not won"
                                                        : engine->error_message.c_str());
      return;
    }
    ++battles;
  }
  report(state, battles, spins);
}
BENCHMARK(BM_EnemyBattles)->DenseRange(0, FOES.size() - 1)->Unit(benchmark::kMicrosecond);

// A fixed batch per iteration, so that one iteration (as under callgrind) is
// the same work in both of the script's runs.
constexpr int BATTLES_PER_SHARE = 10;

void BM_EnemyTurnShare(benchmark::State& state) {
  const Foe& foe = FOES[static_cast<size_t>(state.range(0))];
  const Id enemy(foe.id);
  state.SetLabel(enemy.str());
  const bool callgrind_enemy_only = std::getenv("WF_CALLGRIND_ENEMY") != nullptr;
  std::unique_ptr<GameEngine> engine = mid_run_engine(foe);
  using Clock = std::chrono::steady_clock;
  Clock::duration enemy_time{}, all_time{};
  bool collecting = false;
  auto collect = [&collecting](bool on) {
    if (on != collecting) CALLGRIND_TOGGLE_COLLECT;
    collecting = on;
  };
  // Task by task: a command's tasks from the enemy's first action on are its turn.
  auto tasks = [&](GameEngine& e) {
    bool enemy_turn = false;
    while (e.is_busy()) {
      enemy_turn = enemy_turn || e.state.battle.enemy_acting;
      collect(!callgrind_enemy_only || enemy_turn);
      const Clock::time_point start = Clock::now();
      e.pump(1);
      const Clock::duration spent = Clock::now() - start;
      all_time += spent;
      if (enemy_turn || e.state.battle.enemy_acting) enemy_time += spent;
    }
    collect(false);
  };
  int64_t battles = 0, spins = 0;
  for (auto _ : state) {
    for (int i = 0; i < BATTLES_PER_SHARE; ++i) {
      if (!play_battle(*engine, enemy, spins, tasks)) {
        state.SkipWithError(engine->error_message.empty() ? "the battle was not won"
                                                          : engine->error_message.c_str());
        return;
      }
      ++battles;
    }
  }
  report(state, battles, spins);
  state.counters["enemy_turn_share_percent"] =
      all_time.count()
          ? 100.0 * static_cast<double>(enemy_time.count()) / static_cast<double>(all_time.count())
          : 0.0;
}
BENCHMARK(BM_EnemyTurnShare)->DenseRange(0, FOES.size() - 1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
