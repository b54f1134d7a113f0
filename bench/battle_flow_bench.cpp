// Whole battles a second, from the "battle" command to the enemy's last form
// dying: about 20 spins, each an attack that also burns the enemy, a player
// chain decided by the continuation roll, enemy turns that claw or chill the
// player, statuses that tick and expire, and one change of the enemy's form.
// Each command is pumped in frames of 128 tasks, as the frame loop does.
// Beside it, the same battles against a player who owns 50 or 200 talents,
// each answering the DAMAGE phase with a term and holding one stat term: the
// size of a late build (targets: 1,000 and 500 battles a second).
//
// The late-run battle does the same with the game's own statuses: a player
// carrying twelve standing statuses and six timed ones of the bosses'
// families against a boss whose every action puts one of its own on the
// player or on itself. scripts/status_profile.sh prints the share of status
// application and of status ticks in its profile.
//
// Statuses in number: 25, 200 and 800 lasting statuses, each holding a stat
// term, put on the player in one command (the cost should grow linearly:
// each arrival reassembles what it touches, not every source), and the
// fixture battle played by a player who holds 200 of them (target: a third
// of the fixture battle's rate or better).
//
// A late build of the game's own talents: the fixture battle beside the same
// battle of a player who owns the first 24 travel and knowledge talents the
// catalog has (it prints which), over the shipped catalog (target: half the
// fixture battle's rate or better).
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/enemy_turns.h"
#include "bench_late_run.h"
#include "content/content_catalog.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/contexts/action_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/status_definition.h"
#include "model/records/attack_request.h"
#include "model/records/game_fact.h"
#include "model/records/rule_effect.h"
#include "platform/printf_format.h"
#include "platform/value.h"
#include "run/reward_controller.h"
#include "support/build_battles.h"

namespace wf {
namespace {
using namespace build_battles;

const ContentRegistry& battle_content() {
  static ContentRegistry registry = [] {
    ContentRegistry made;
    made.commit(fixture_battle_definitions());
    return made;
  }();
  return registry;
}

// An attack of a fixed amount, then statuses applied with their parameters.
struct BenchStatusAttack : ActionDefinition {
  struct Applied {
    Id status;
    Id target;
    Dict params;
  };
  double damage = 0;
  std::vector<Applied> applied;
  ActionSteps steps(const ActionContext&) const override {
    ActionSteps steps{ActionStep::attack([amount = damage](const ActionContext&) {
      AttackRequest request(amount, AttackRequest::DamageType::PHYSICAL);
      request.can_evade = false;
      return request;
    })};
    steps.push_back(ActionStep::effects([this](const ActionContext&) {
      EffectList effects;
      for (const Applied& status : applied)
        effects.push_back(RuleEffect::status(status.status, status.target, id, status.params));
      return effects;
    }));
    return steps;
  }
};

using Applied = BenchStatusAttack::Applied;

// The game's statuses, the late-run player's strike and the boss's four
// actions, which put statuses on the player and on the boss itself.
const ContentRegistry& late_run_content() {
  static ContentRegistry registry = [] {
    DefinitionTable table;
    register_content(table);
    table.add<BenchStatusAttack>("BenchStatusAttack");
    table.add<EnemyDefinition>("EnemyDefinition");
    std::vector<std::unique_ptr<ContentDefinition>> list;
    for (const std::string& name : table.names())
      if (name.starts_with("status.")) list.push_back(table.make(name));
    auto attack = [&](Id id, double damage, std::vector<Applied> applied) {
      auto made = make<BenchStatusAttack>(table, "BenchStatusAttack");
      made->id = id;
      made->display_name = id.str();
      made->damage = damage;
      made->applied = std::move(applied);
      list.push_back(std::move(made));
    };
    attack("bench.late.strike", 1000, {});
    // Each of the boss's actions puts on one status, as the bosses' own do.
    attack("bench.boss.reaping", 50, {{"status.death.frailty", PLAYER, {{"stacks", 1.0}}}});
    attack("bench.boss.axis_shift", 50, {{"status.silver.mist_curse", PLAYER, {}}});
    attack("bench.boss.molt", 0, {{"status.enemy.glass_molt", ENEMY, {{"shield", 1000.0}}}});
    attack("bench.boss.edict", 50,
           {{"status.enemy.death_edict", PLAYER, {{"amount", 100.0}, {"remaining", int64_t{2}}}}});
    auto boss = make<EnemyDefinition>(table, "EnemyDefinition");
    boss->id = Id("bench.boss");
    boss->display_name = "bench.boss";
    boss->base_stats = {{"hp_max", 17500}, {"mp_max", 10}, {"atk", 300}, {"armor", 50}};
    boss->actions = {"bench.boss.reaping", "bench.boss.axis_shift", "bench.boss.molt", "bench.boss.edict"};
    list.push_back(std::move(boss));
    ContentRegistry made;
    made.commit(std::move(list));
    return made;
  }();
  return registry;
}

// Plays whole battles against the enemy until the benchmark stops; prepare
// runs once each battle has begun.
template <class Prepare>
void play_battles(benchmark::State& state, GameEngine& engine, Id enemy, Prepare prepare) {
  int64_t battles = 0;
  int64_t spins = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    if (engine.start_battle(enemy) != Err::OK) {
      state.SkipWithError("battle refused");
      break;
    }
    pump_frames(engine);
    prepare(engine);
    while (engine.state.battle.is_active()) {
      if (engine.spin() != Err::OK) {
        state.SkipWithError(engine.error_message.empty() ? "spin refused" : engine.error_message.c_str());
        return;
      }
      pump_frames(engine);
      ++spins;
    }
    rounds += engine.state.battle.round_number;
    if (RewardController::claim_battle(engine) != Err::OK) {
      state.SkipWithError("the rewards could not be claimed");
      return;
    }
    pump_frames(engine);
    ++battles;
  }
  if (!engine.error_message.empty()) state.SkipWithError(engine.error_message.c_str());
  state.SetItemsProcessed(battles);
  state.counters["battles_per_second"] =
      benchmark::Counter(static_cast<double>(battles), benchmark::Counter::kIsRate);
  state.counters["spins_per_battle"] =
      battles ? static_cast<double>(spins) / static_cast<double>(battles) : 0.0;
  state.counters["rounds_per_battle"] =
      battles ? static_cast<double>(rounds) / static_cast<double>(battles) : 0.0;
}

// Whole battles against a player who owns state.range(0) of the talents.
void BM_WholeBattles(benchmark::State& state) {
  GameEngine engine(battle_content(), 11, EngineRules::standard());
  set_up_player(engine, state.range(0));
  play_battles(state, engine, Id("bench.ogre"), [](GameEngine&) {});
}
BENCHMARK(BM_WholeBattles)->Arg(0)->Arg(50)->Arg(OWNED_TALENTS)->Unit(benchmark::kMicrosecond);

// One whole battle of the engine, the time it took.
std::chrono::steady_clock::duration timed_battle(GameEngine& engine, int64_t& spins, std::string& error, Id enemy) {
  const auto start = std::chrono::steady_clock::now();
  play_battle(engine, spins, error, enemy);
  return std::chrono::steady_clock::now() - start;
}

// The fixture battle and the same battle of a player who owns the build, one
// after the other in each iteration, so that both see the same machine. Over
// one registry for both; the ratio is the build's share of the fixture
// battle's rate (the target: half or more).
// Each build's talents are printed once.
void compare_build_battles(benchmark::State& state, const Build& build) {
  static std::set<std::string> printed;
  if (!build.listed.empty() && printed.insert(build.listed).second) std::printf("%s\n", build.listed.c_str());
  const BuildBattles& extra = build.battles;
  GameEngine fixture(*build.registry, 11, EngineRules::standard());
  GameEngine late(*build.registry, 11, EngineRules::standard());
  for (GameEngine* engine : {&fixture, &late}) engine->log = [](const std::string&) {};
  set_up_player(fixture, 0);
  if (!own_build(late, build.talents, extra)) {
    state.SkipWithError("the build is not held whole");
    return;
  }
  int64_t criticals = 0, repeats = 0, statuses = 0;
  late.fact_published.connect([&criticals, &repeats, &statuses](const FactRef& fact) {
    criticals += fact->kind == GameFact::CRITICAL_RESOLVED;
    repeats += fact->kind == GameFact::ACTION_USED && fact->subject.extra_execution();
    statuses += fact->kind == GameFact::STATUS_APPLIED;
  });
  std::chrono::steady_clock::duration fixture_time{}, late_time{};
  int64_t battles = 0, fixture_spins = 0, late_spins = 0;
  std::string error;
  // Under callgrind (--collect-atstart=no): only the battles of one side, by
  // WF_CALLGRIND_BATTLES=fixture or =build, counted over every run. The other
  // side's battles are not played then: callgrind counts calls outside the
  // collected span too, and they would blur the calls per battle.
  const char* measured = std::getenv("WF_CALLGRIND_BATTLES");
  const bool collect_fixture = measured && std::string(measured) == "fixture";
  const bool collect_build = measured && std::string(measured) == "build";
  static int64_t collected = 0;
  auto battle = [&](GameEngine& engine, int64_t& spins, bool collect, Id enemy) {
    if (collect) CALLGRIND_TOGGLE_COLLECT;
    const auto spent = timed_battle(engine, spins, error, enemy);
    if (collect) CALLGRIND_TOGGLE_COLLECT;
    collected += collect;
    return spent;
  };
  for (auto _ : state) {
    if (!collect_build) fixture_time += battle(fixture, fixture_spins, collect_fixture, Id("bench.ogre"));
    if (extra.before_each && !collect_fixture) {
      state.PauseTiming();
      if (!extra.before_each(late)) error = "the build's battle could not start as the first did";
      state.ResumeTiming();
    }
    if (!collect_fixture) late_time += battle(late, late_spins, collect_build, extra.enemy);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    ++battles;
  }
  const auto rate = [battles](std::chrono::steady_clock::duration spent) {
    const double seconds = std::chrono::duration<double>(spent).count();
    return seconds > 0 ? static_cast<double>(battles) / seconds : 0.0;
  };
  const auto per_battle = [battles](int64_t count) {
    return battles ? static_cast<double>(count) / static_cast<double>(battles) : 0.0;
  };
  state.SetLabel(wf::printf_format("%d talents", static_cast<int64_t>(build.talents.size())));
  state.counters["fixture_battles_per_second"] = rate(fixture_time);
  state.counters["build_battles_per_second"] = rate(late_time);
  state.counters["build_share_of_fixture_rate"] =
      rate(fixture_time) > 0 ? rate(late_time) / rate(fixture_time) : 0;
  // A build that kills sooner wins its battles in fewer spins: the rate per spin tells the cost.
  const double fixture_spin_rate = rate(fixture_time) * per_battle(fixture_spins);
  state.counters["build_share_of_fixture_spin_rate"] =
      fixture_spin_rate > 0 ? rate(late_time) * per_battle(late_spins) / fixture_spin_rate : 0;
  state.counters["fixture_spins_per_battle"] = per_battle(fixture_spins);
  state.counters["build_spins_per_battle"] = per_battle(late_spins);
  state.counters["build_criticals_per_battle"] = per_battle(criticals);
  state.counters["build_repeats_per_battle"] = per_battle(repeats);
  state.counters["build_statuses_per_battle"] = per_battle(statuses);
  if (measured)
    std::printf("callgrind collected %lld %s battles in all\n", static_cast<long long>(collected), measured);
}
void BM_TalentBuildBattles(benchmark::State& state) {
  compare_build_battles(state, talent_build());
}
BENCHMARK(BM_TalentBuildBattles)->Unit(benchmark::kMicrosecond);

// Puts count statuses of the definition on the player in one command, one after another.
[[gnu::noinline]] void apply_piles(GameEngine& engine, int64_t count, Id status = Id("bench.pile"),
                                   const Dict& params = {}) {
  if (engine.start_command(Id("piles")) != Err::OK) return;
  EffectList piles;
  for (int64_t i = 0; i < count; ++i) {
    EffectRef pile = RuleEffect::status(status, PLAYER, "bench", params);
    pile->caster_id = PLAYER;
    piles.push_back(pile);
  }
  engine.push_task([&engine, piles] { engine.enqueue(piles); });
  pump_frames(engine);
}

template <class Apply>
void apply_statuses(benchmark::State& state, GameEngine& engine, Apply apply) {
  for (auto _ : state) {
    apply(engine, state.range(0));
    state.PauseTiming();
    if (engine.state.player().effects.size() != static_cast<size_t>(state.range(0)))
      state.SkipWithError("the statuses did not all arrive");
    engine.state.player().effects.clear();
    engine.rebuild();
    state.ResumeTiming();
  }
  if (!engine.error_message.empty()) state.SkipWithError(engine.error_message.c_str());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_ApplyStatuses(benchmark::State& state) {
  GameEngine engine(battle_content(), 11, EngineRules::standard());
  set_up_player(engine, 0);
  apply_statuses(state, engine, [](GameEngine& e, int64_t count) { apply_piles(e, count); });
}
BENCHMARK(BM_ApplyStatuses)->Arg(25)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

// The same with one of the game's own statuses that stack independently, a
// row whose terms read only its parameters.
void BM_ApplyGameStatuses(benchmark::State& state) {
  GameEngine engine(late_run_content(), 11, EngineRules::standard());
  set_up_player(engine, 0, Id("bench.late.strike"));
  const Dict params{{"stat", "strength"}, {"value", -0.01}};
  apply_statuses(state, engine, [&params](GameEngine& e, int64_t count) {
    apply_piles(e, count, Id("status.death.drain_trait"), params);
  });
}
BENCHMARK(BM_ApplyGameStatuses)->Arg(25)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

// The fixture battle, against a player who holds 200 lasting statuses.
void BM_Battles200Statuses(benchmark::State& state) {
  GameEngine engine(battle_content(), 11, EngineRules::standard());
  set_up_player(engine, 0);
  apply_piles(engine, 200);
  state.counters["statuses"] = static_cast<double>(engine.state.player().effects.size());
  play_battles(state, engine, Id("bench.ogre"), [](GameEngine&) {});
}
BENCHMARK(BM_Battles200Statuses)->Unit(benchmark::kMicrosecond);

// The late-run player puts on what it carries as each battle begins.
void BM_LateRunBattles(benchmark::State& state) {
  GameEngine engine(late_run_content(), 11, EngineRules::standard());
  ActorState& player = engine.state.player();
  player.stats.base = {{"hp_max", 1e9}, {"mp_max", 400},   {"roulette_capacity", 10}, {"atk", 800},
                       {"armor", 300},  {"strength", 120}, {"agility", 90},           {"evade_chance", 0.1}};
  player.hp = 1e9;
  player.mp = 400;
  player.initialized = true;
  engine.state.instances.push_back(engine.state.make_numbered(Id("bench.late.strike"), PLAYER));
  engine.state.loadout.push_back(Id("bench.late.strike"));
  engine.rebuild();
  play_battles(state, engine, Id("bench.boss"), [](GameEngine& battle) {
    if (battle.start_command(Id("late_run")) != Err::OK) return;
    EffectList carried = bench::late_run_status_effects(PLAYER, ENEMY, Id("late_run"));
    battle.push_task([&battle, carried] { battle.enqueue(carried); });
    pump_frames(battle);
  });
}
BENCHMARK(BM_LateRunBattles)->Unit(benchmark::kMicrosecond);

int64_t criticals_in(const GameEngine& engine) {
  int64_t count = 0;
  for (const FactRef& fact : engine.settled_facts()) count += fact->kind == GameFact::CRITICAL_RESOLVED;
  return count;
}

void BM_MartialBuildBattles(benchmark::State& state) { compare_build_battles(state, martial_build()); }
BENCHMARK(BM_MartialBuildBattles)->Unit(benchmark::kMicrosecond);

// A late-run critical build: the fixture battle beside the same battle of a
// player who owns the game's rare critical talents at a critical chance above
// certainty (target: half the fixture battle's rate or better).
//
// Beside it, the longest single task of one hit whose chain runs 128 links
// (the chance of its first roll is 2^127, each next one half the last).
void BM_CriticalBuildBattles(benchmark::State& state) { compare_build_battles(state, critical_build()); }
BENCHMARK(BM_CriticalBuildBattles)->Unit(benchmark::kMicrosecond);

// One spin of the build's player, whose strike chains on an enemy that cannot
// die of it, and the enemy's turn, their tasks run one at a time: the longest
// of them, and the whole spin. Without T305, whose multiplier would make the
// hit infinite.
void BM_CriticalChainLongestTask(benchmark::State& state) {
  constexpr const char* CHAIN_BUILD[] = {"T40",  "T37",  "T41",  "T301", "T302",
                                         "T303", "T353", "T225", "T153", "T42"};
  GameEngine engine(build_battle_content(), 11, EngineRules::standard());
  engine.log = [](const std::string&) {};
  if (!own_build(engine, {std::begin(CHAIN_BUILD), std::end(CHAIN_BUILD)},
                 at_critical_chance(std::ldexp(1.0, 127))) ||
      engine.start_battle(Id("bench.ogre")) != Err::OK) {
    state.SkipWithError("the build or its battle could not be set up");
    return;
  }
  pump_frames(engine);
  // The enemy never falls, so the battle would be lost at the round limit:
  // it starts again from its first round well before.
  const Value battle_begun = engine.capture_checkpoint();
  // The longest task of each spin: a busy machine stretches a few of them, so the median tells.
  std::vector<double> longest;
  double spin_usec = 0;
  int64_t spins = 0, links = 0, fewest_links = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (engine.state.battle.round_number >= EnemyTurns::ROUND_LIMIT / 2 &&
        engine.load_checkpoint(battle_begun) != Err::OK) {
      state.SkipWithError("the battle's start does not load");
      return;
    }
    ActorState& enemy = engine.state.actor(ENEMY);
    engine.state.player().stats.permanent = {};
    enemy.stats.base.set("hp_max", 1e300);
    engine.rebuild();
    enemy.hp = 1e300;
    state.ResumeTiming();
    if (engine.spin() != Err::OK) {
      state.SkipWithError("the spin was refused");
      return;
    }
    const auto begun = std::chrono::steady_clock::now();
    double spin_longest = 0;
    while (engine.is_busy()) {
      const auto start = std::chrono::steady_clock::now();
      engine.pump(1);
      spin_longest = std::max(
          spin_longest,
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    longest.push_back(spin_longest);
    spin_usec += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begun).count();
    const int64_t hit_links = criticals_in(engine);
    fewest_links = spins ? std::min(fewest_links, hit_links) : hit_links;
    links += hit_links;
    ++spins;
  }
  if (!engine.error_message.empty()) state.SkipWithError(engine.error_message.c_str());
  // 128 sure links, then a tail rolled at one half, one quarter...: about 128.6 a hit.
  state.counters["links_per_hit"] = spins ? static_cast<double>(links) / static_cast<double>(spins) : 0.0;
  state.counters["links_fewest"] = static_cast<double>(fewest_links);
  std::sort(longest.begin(), longest.end());
  state.counters["longest_task_usec_median"] = longest.empty() ? 0.0 : longest[longest.size() / 2];
  state.counters["longest_task_usec_max"] = longest.empty() ? 0.0 : longest.back();
  state.counters["spin_usec"] = spins ? spin_usec / static_cast<double>(spins) : 0.0;
}
BENCHMARK(BM_CriticalChainLongestTask)->Unit(benchmark::kMicrosecond);

// The fixture battle beside the same battle of a mage who holds every rare
// magic talent and casts both granted spells with their repeats, against the
// warded ogre.
void BM_MagicBuildBattles(benchmark::State& state) { compare_build_battles(state, magic_build()); }
BENCHMARK(BM_MagicBuildBattles)->Unit(benchmark::kMicrosecond);

// The echo build: a player who idles, counts spins and dreams.
void BM_EchoBuildBattles(benchmark::State& state) { compare_build_battles(state, echo_build()); }
BENCHMARK(BM_EchoBuildBattles)->Unit(benchmark::kMicrosecond);

// The fixture battle beside the same battle of a late rotation build: five
// actions on the wheel, each landing running the other four for free.
void BM_RotationBuildBattles(benchmark::State& state) { compare_build_battles(state, rotation_build()); }
BENCHMARK(BM_RotationBuildBattles)->Unit(benchmark::kMicrosecond);

// A late-run build of every family: the fixture battle beside the same battle
// of a player who owns 24 talents taken from the nine families in turn (it
// prints which) and wears eight pieces whose hooks put statuses on the player
// and the ogre (target: half the fixture battle's rate or better).
void BM_MixedBuildBattles(benchmark::State& state) { compare_build_battles(state, mixed_build()); }
BENCHMARK(BM_MixedBuildBattles)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
