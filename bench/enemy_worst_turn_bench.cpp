// The worst enemy turns the shipped bosses can make, one case per boss: each
// battle is brought to its worst moment, checkpointed, and the player's spin
// with the enemy's whole turn behind it is pumped one task at a time.
//
// Figures per case: turn_ms (one whole enemy turn), longest_task_us (the
// longest single task, which must stay well under the pump's 4000 us frame;
// of the quietest turn, and of any turn) and tasks (in the turn). The task in
// which the allocator first maps memory from the system takes milliseconds
// more (MIMALLOC_RESERVE_OS_MEMORY=2GiB takes that away), which the figure of
// any turn shows.
//
// Cases:
// - the white-night witch in her seventh life at action power 64: 128 actions
//   a turn (her double turn), 128 blades, stars or suns an action.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <memory>
#include <vector>

#include "bench_shipped.h"
#include "content/kit/action_row.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/definitions/content_registry.h"

namespace wf {
namespace {

using content::ActionRow;

const Id PLAYER("player");
const Id ENEMY("enemy");
constexpr double INF = std::numeric_limits<double>::infinity();

// The player only waits: the whole turn is the enemy's.
constexpr ActionRow LOADOUT[] = {{.id = "bench.wait", .category = ActionRow::Category::DEFENSE}};
// Infinite HP: no boss turn ends the battle early; each spin ends the chain.
const StatMap PLAYER_STATS = {
    {"hp_max", INF}, {"mp_max", 100}, {"atk", 100}, {"roulette_capacity", 10}, {"player_chain_limit", 1}};

const ContentRegistry& worst_turn_content() {
  static const ContentRegistry registry = bench::shipped_with(LOADOUT, "bench.hero", PLAYER_STATS);
  return registry;
}

std::unique_ptr<GameEngine> hero_engine() {
  auto engine =
      bench::hero_engine(worst_turn_content(), 41, Id("bench.hero"), PLAYER_STATS, {Id("bench.wait")});
  engine->state.player().hp = INF;
  return engine;
}

bool settle(GameEngine& engine) {
  while (engine.is_busy()) engine.pump(128);
  return !engine.is_failed();
}

// The effects as one command, run to its end.
bool run(GameEngine& engine, const EffectList& effects) {
  return engine.begin(effects) == Err::OK && settle(engine);
}

// Six deaths bring every passive of her lives; then her action power is 64.
bool witch_at_high_power(GameEngine& engine) {
  if (engine.start_battle(Id("enemy.white_night_witch")) != Err::OK || !settle(engine)) return false;
  engine.state.battle.round_number = 2;  // an even round: her sanctuary lets the blows through
  AttackRequest blow(std::numeric_limits<double>::max(), AttackRequest::DamageType::TRUE_DAMAGE);
  blow.can_evade = false;
  blow.can_crit = false;
  for (int death = 0; death < 6; ++death)
    if (!run(engine, {RuleEffect::damage(blow, PLAYER, ENEMY)})) return false;
  engine.state.actor(ENEMY).stats.base.set("action_power", 64);
  engine.rebuild();
  return engine.state.battle.is_active();
}

struct WorstTurn {
  const char* label;
  bool (*ready)(GameEngine& engine);  // false when the battle could not be brought there
};
constexpr std::array<WorstTurn, 1> TURNS = {WorstTurn{"the witch at action power 64", witch_at_high_power}};

void BM_EnemyWorstTurn(benchmark::State& state) {
  const WorstTurn& turn = TURNS[static_cast<size_t>(state.range(0))];
  state.SetLabel(turn.label);
  std::unique_ptr<GameEngine> engine = hero_engine();
  if (!turn.ready(*engine)) {
    state.SkipWithError(engine->error_message.empty() ? "the battle did not get there"
                                                      : engine->error_message.c_str());
    return;
  }
  const Value checkpoint = engine->capture_checkpoint();
  using Clock = std::chrono::steady_clock;
  Clock::duration all{};
  std::vector<Clock::duration> longest;  // each turn's
  int64_t turns = 0, tasks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (engine->load_checkpoint(checkpoint) != Err::OK) {
      state.SkipWithError("the checkpoint did not load");
      return;
    }
    state.ResumeTiming();
    Clock::duration turn_longest{};
    const Clock::time_point begun = Clock::now();
    if (engine->spin() != Err::OK) {
      state.SkipWithError("the spin was refused");
      return;
    }
    while (engine->is_busy()) {
      const Clock::time_point start = Clock::now();
      engine->pump(1);
      turn_longest = std::max(turn_longest, Clock::now() - start);
      ++tasks;
    }
    all += Clock::now() - begun;
    longest.push_back(turn_longest);
    ++turns;
    if (engine->is_failed()) {
      state.SkipWithError(engine->error_message.c_str());
      return;
    }
  }
  using std::chrono::duration;
  state.counters["turn_ms"] = duration<double, std::milli>(all).count() / static_cast<double>(turns);
  // Every turn runs the same tasks, so its longest is in each; the quietest
  // turn's figure leaves out what a shared machine's preemption adds to a
  // task now and then, which the figure over all turns keeps.
  state.counters["longest_task_us"] =
      duration<double, std::micro>(*std::min_element(longest.begin(), longest.end())).count();
  state.counters["longest_task_us_any_turn"] =
      duration<double, std::micro>(*std::max_element(longest.begin(), longest.end())).count();
  state.counters["tasks"] = static_cast<double>(tasks) / static_cast<double>(turns);
}
BENCHMARK(BM_EnemyWorstTurn)->DenseRange(0, TURNS.size() - 1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wf
