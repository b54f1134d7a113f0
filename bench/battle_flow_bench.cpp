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
#include <functional>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "battle/enemy_turns.h"
#include "bench_late_run.h"
#include "bench_shipped.h"
#include "content/content_catalog.h"
#include "content/kit/status_row.h"
#include "content/kit/terms.h"
#include "content/kit/vocabulary.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/contexts/action_context.h"
#include "model/contexts/adjustment_context.h"
#include "model/contexts/modifier_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/status_definition.h"
#include "model/records/attack_request.h"
#include "model/records/build_snapshot.h"
#include "model/records/game_fact.h"
#include "model/records/resource_request.h"
#include "model/records/rule_effect.h"
#include "platform/printf_format.h"
#include "platform/value.h"
#include "run/reward_controller.h"

namespace wf {
namespace {

EffectRef bench_hp_loss(Id target, double amount) {
  ResourceRequest request(amount, Id("hp"), target);
  request.operation = ResourceRequest::Operation::LOSE;
  return RuleEffect::resource_change(request);
}

struct BenchAttack : ActionDefinition {
  double damage = 0;
  Id status;
  Id status_target;
  ActionSteps steps(const ActionContext&) const override {
    ActionSteps steps{ActionStep::attack([amount = damage](const ActionContext&) {
      AttackRequest request(amount, AttackRequest::DamageType::PHYSICAL);
      request.can_evade = false;
      return request;
    })};
    if (!status.empty())
      steps.push_back(ActionStep::effects([this](const ActionContext&) {
        return EffectList{RuleEffect::status(status, status_target, id)};
      }));
    return steps;
  }
};

struct BenchTicking : StatusDefinition {
  Id target;
  double loss = 0;
  EffectList on_tick(const RuleContext&) const override { return {bench_hp_loss(target, loss)}; }
};

// A talent of a late build: a small block whenever its owner's damage is
// asked, and a stat term.
struct BenchOwnedTalent : ContentDefinition {
  BenchOwnedTalent() {
    kind = Kind::TALENT;
    drawable = false;  // a victory's draw offers none of them
    listened_phases = {AdjustmentPhase::DAMAGE};
  }
  void before(AdjustmentPhase, const AdjustmentContext&, RuleAdjustments& out) const override {
    static const Id block("physical_block_flat");
    out.push_back(RuleAdjustment::term(ValueModifier::flat(block, 0.01)));
  }
  std::vector<ValueModifier> modifiers(const ModifierContext&) const override {
    static const Id armor("armor");
    return {ValueModifier::flat(armor, 0.01)};
  }
};

constexpr int OWNED_TALENTS = 200;

// A lasting status with a stat term: every application is one more instance.
// Written on the kit, as the game's statuses are: its term reads nothing, and
// the assembly knows it as they tell it.
constexpr content::StatusRow BENCH_PILE[] = {{.id = "bench.pile",
                                              .clock = content::clock::RUN,
                                              .duration = 1000000,
                                              .stacking = StatusDefinition::Stacking::INDEPENDENT,
                                              .ends_with_battle = false,
                                              .terms = {content::flat(content::stat::ARMOR, 0.01)}}};

// Made through a definition table, as catalog content is, so that the engine
// knows which hooks each class overrides.
template <class T>
std::unique_ptr<T> make(const DefinitionTable& table, const char* class_path) {
  return std::unique_ptr<T>(static_cast<T*>(table.make(class_path).release()));
}

// The HP of an ogre that the magic build fells in about as many spins as the
// fixture battle takes.
constexpr double MAGIC_OGRE_HP = 1.5e7;

// The fixture battle's strike, burn and chill, its ogre in two forms, the
// pile and the owned talents.
std::vector<std::unique_ptr<ContentDefinition>> fixture_battle_definitions() {
  DefinitionTable table;
  table.add<BenchAttack>("BenchAttack");
  table.add<BenchTicking>("BenchTicking");
  table.add<EnemyDefinition>("EnemyDefinition");
  table.add<BenchOwnedTalent>("BenchOwnedTalent");
  content::add_rows(table, BENCH_PILE);
  std::vector<std::unique_ptr<ContentDefinition>> list;
  auto attack = [&](Id id, double damage, Id status, Id target) {
    auto made = make<BenchAttack>(table, "BenchAttack");
    made->id = id;
    made->display_name = id.str();
    made->damage = damage;
    made->status = status;
    made->status_target = target;
    list.push_back(std::move(made));
  };
  attack("bench.strike", 10, "bench.burn", "enemy");
  attack("bench.claw", 5, Id(), Id());
  attack("bench.howl", 1, "bench.chill", "player");
  auto ticking = [&](Id id, GameClock::Unit clock, Id target, double loss) {
    auto made = make<BenchTicking>(table, "BenchTicking");
    made->id = id;
    made->display_name = id.str();
    made->clock = clock;
    made->duration = 2;
    made->target = target;
    made->loss = loss;
    list.push_back(std::move(made));
  };
  ticking("bench.burn", GameClock::Unit::ENEMY_ACTION, "enemy", 2);
  ticking("bench.chill", GameClock::Unit::CHAIN, "player", 1);
  auto enemy = [&](Id id, double hp, std::vector<Id> actions, Id next) {
    auto made = make<EnemyDefinition>(table, "EnemyDefinition");
    made->id = id;
    made->display_name = id.str();
    made->base_stats = {{"hp_max", hp}, {"mp_max", 10}};
    made->actions = std::move(actions);
    made->next_phase_id = next;
    list.push_back(std::move(made));
  };
  enemy("bench.ogre", 120, {"bench.claw", "bench.howl"}, "bench.ogre.risen");
  enemy("bench.ogre.risen", 100, {"bench.howl", "bench.claw"}, Id());
  // The ogre for builds that would fell the other in a spell, with its actions.
  enemy("bench.ogre.warded", MAGIC_OGRE_HP, {"bench.claw", "bench.howl"}, Id());
  auto pile = make<StatusDefinition>(table, "bench.pile");
  pile->display_name = "bench.pile";
  list.push_back(std::move(pile));
  for (int i = 0; i < OWNED_TALENTS; ++i) {
    auto made = make<BenchOwnedTalent>(table, "BenchOwnedTalent");
    made->id = Id(wf::printf_format("bench.talent.%03d", i));
    made->display_name = made->id.str();
    list.push_back(std::move(made));
  }
  return list;
}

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
const Id BENCH_PLAYER("player"), BENCH_BOSS("enemy");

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
    attack("bench.boss.reaping", 50, {{"status.death.frailty", BENCH_PLAYER, {{"stacks", 1.0}}}});
    attack("bench.boss.axis_shift", 50, {{"status.silver.mist_curse", BENCH_PLAYER, {}}});
    attack("bench.boss.molt", 0, {{"status.enemy.glass_molt", BENCH_BOSS, {{"shield", 1000.0}}}});
    attack("bench.boss.edict", 50,
           {{"status.enemy.death_edict", BENCH_PLAYER, {{"amount", 100.0}, {"remaining", int64_t{2}}}}});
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

void pump_frames(GameEngine& engine) {
  while (engine.is_busy()) engine.pump(128);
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

// The fixture battle's player, who owns the first talents of the list.
void set_up_player(GameEngine& engine, int64_t talents, Id strike = Id("bench.strike")) {
  ActorState& player = engine.state.player();
  player.stats.base = {{"hp_max", 1e9}, {"mp_max", 100}, {"roulette_capacity", 10}};
  player.hp = 1e9;
  player.mp = 100;
  player.initialized = true;
  engine.state.instances.push_back(engine.state.make_numbered(strike, Id("player")));
  for (int i = 0; i < talents; ++i)
    engine.state.instances.push_back(
        engine.state.make_numbered(Id(wf::printf_format("bench.talent.%03d", i)), Id("player")));
  engine.state.loadout.push_back(strike);
  engine.rebuild();
}

// Whole battles against a player who owns state.range(0) of the talents.
void BM_WholeBattles(benchmark::State& state) {
  GameEngine engine(battle_content(), 11, EngineRules::standard());
  set_up_player(engine, state.range(0));
  play_battles(state, engine, Id("bench.ogre"), [](GameEngine&) {});
}
BENCHMARK(BM_WholeBattles)->Arg(0)->Arg(50)->Arg(OWNED_TALENTS)->Unit(benchmark::kMicrosecond);

// The talents of the travel and knowledge families, in the order the game
// lists them; the late build owns the first 24 of them the catalog has.
constexpr const char* TRAVEL_AND_KNOWLEDGE[] = {
    "T01",  "T02",  "T03",  "T05",  "T06",  "T64",  "T66",  "T67",  "T142", "T158", "T183", "T272", "T04",
    "T65",  "T68",  "T69",  "T159", "T160", "T205", "T206", "T273", "T274", "T275", "T276", "T277", "T55",
    "T59",  "T122", "T123", "T229", "T230", "T231", "T311", "T314", "T316", "T317", "T186", "T187", "T188",
    "T189", "T190", "T191", "T192", "T193", "T194", "T195", "T196", "T56",  "T60",  "T318", "T57",  "T244",
    "T259", "T315", "T58",  "T118", "T119", "T120", "T121", "T312", "T313"};
static_assert(std::size(TRAVEL_AND_KNOWLEDGE) == 61, "the two families have 61 talents");
constexpr size_t LATE_BUILD = 24;

// The shipped catalog beside the fixture battle's own definitions.
const ContentRegistry& talent_build_content() {
  static const ContentRegistry registry = [] {
    std::vector<std::unique_ptr<ContentDefinition>> list = bench::shipped_definitions();
    for (std::unique_ptr<ContentDefinition>& own : fixture_battle_definitions())
      list.push_back(std::move(own));
    ContentRegistry made;
    made.commit(std::move(list));
    return made;
  }();
  return registry;
}

const std::vector<Id>& late_build() {
  static const std::vector<Id> build = [] {
    std::vector<Id> found;
    for (const char* id : TRAVEL_AND_KNOWLEDGE)
      if (found.size() < LATE_BUILD && talent_build_content().find(Id(id))) found.push_back(Id(id));
    std::string listed;
    for (Id id : found) listed += " " + id.str();
    std::printf("late build: %zu of %zu talents:%s\n", found.size(), LATE_BUILD, listed.c_str());
    return found;
  }();
  return build;
}

// One whole battle against the ogre, the rewards taken and any draw they
// open put aside, so that every battle starts as the first did; the time it took.
std::chrono::steady_clock::duration timed_battle(GameEngine& engine, int64_t& spins, std::string& error,
                                                 Id enemy = Id("bench.ogre")) {
  const auto start = std::chrono::steady_clock::now();
  if (engine.start_battle(enemy) != Err::OK) error = "battle refused";
  pump_frames(engine);
  while (error.empty() && engine.state.battle.is_active()) {
    if (engine.spin() != Err::OK) error = "spin refused";
    pump_frames(engine);
    ++spins;
  }
  if (error.empty() && RewardController::claim_battle(engine) != Err::OK)
    error = "the rewards could not be claimed";
  pump_frames(engine);
  const auto spent = std::chrono::steady_clock::now() - start;
  if (!engine.error_message.empty()) error = engine.error_message;
  engine.state.draw.candidates.clear();
  engine.state.draw.chances = 0;
  return spent;
}

// What a build's battles need beyond its talents: a step after the talents
// are owned (stats and actions of the player's own), one before each battle,
// outside the timing (growth undone, so that its battles last as the first
// did), and the enemy it fights (of the fixture's actions).
struct BuildBattles {
  std::function<void(GameEngine&)> set_up{};
  std::function<void(GameEngine&)> before_each{};
  Id enemy = Id("bench.ogre");
};

// The player of the fixture battle who owns the build; false when a talent is missing.
bool own_build(GameEngine& engine, const std::vector<Id>& build, const BuildBattles& extra) {
  set_up_player(engine, 0);
  for (Id talent : build) engine.state.instances.push_back(engine.state.make_numbered(talent, BENCH_PLAYER));
  if (extra.set_up) extra.set_up(engine);
  engine.rebuild();
  for (Id talent : build)
    if (!engine.build(BENCH_PLAYER) || !engine.build(BENCH_PLAYER)->has(talent)) return false;
  return true;
}

// The fixture battle and the same battle of a player who owns the build, one
// after the other in each iteration, so that both see the same machine. Over
// one registry for both; the ratio is the build's share of the fixture
// battle's rate (the target: half or more).
void compare_build_battles(benchmark::State& state, const ContentRegistry& registry, const std::vector<Id>& build,
                           const BuildBattles& extra = {}) {
  GameEngine fixture(registry, 11, EngineRules::standard());
  GameEngine late(registry, 11, EngineRules::standard());
  for (GameEngine* engine : {&fixture, &late}) engine->log = [](const std::string&) {};
  set_up_player(fixture, 0);
  if (!own_build(late, build, extra)) {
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
  // WF_CALLGRIND_BATTLES=fixture or =build, counted over every run.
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
    fixture_time += battle(fixture, fixture_spins, collect_fixture, Id("bench.ogre"));
    if (extra.before_each) {
      state.PauseTiming();
      extra.before_each(late);
      state.ResumeTiming();
    }
    late_time += battle(late, late_spins, collect_build, extra.enemy);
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
  state.SetLabel(wf::printf_format("%d talents", static_cast<int64_t>(build.size())));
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
  compare_build_battles(state, talent_build_content(), late_build());
}
BENCHMARK(BM_TalentBuildBattles)->Unit(benchmark::kMicrosecond);

// Puts count statuses of the definition on the player in one command, one after another.
[[gnu::noinline]] void apply_piles(GameEngine& engine, int64_t count, Id status = Id("bench.pile"),
                                   const Dict& params = {}) {
  if (engine.start_command(Id("piles")) != Err::OK) return;
  EffectList piles;
  for (int64_t i = 0; i < count; ++i) {
    EffectRef pile = RuleEffect::status(status, BENCH_PLAYER, "bench", params);
    pile->caster_id = BENCH_PLAYER;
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
  engine.state.instances.push_back(engine.state.make_numbered(Id("bench.late.strike"), BENCH_PLAYER));
  engine.state.loadout.push_back(Id("bench.late.strike"));
  engine.rebuild();
  play_battles(state, engine, Id("bench.boss"), [](GameEngine& battle) {
    if (battle.start_command(Id("late_run")) != Err::OK) return;
    EffectList carried = bench::late_run_status_effects(BENCH_PLAYER, BENCH_BOSS, Id("late_run"));
    battle.push_task([&battle, carried] { battle.enqueue(carried); });
    pump_frames(battle);
  });
}
BENCHMARK(BM_LateRunBattles)->Unit(benchmark::kMicrosecond);

// The martial family, R and SR first, then the rare talents; the martial build
// owns every one the registry has, the recipe products that wait for their
// recipes included.
constexpr const char* MARTIAL[] = {"T07",  "T70", "T74",  "T75",  "T151", "T175", "T177", "T180",
                                   "T201", "T09", "T10",  "T12",  "T72",  "T73",  "T247", "T278",
                                   "T351", "T08", "T154", "T207", "T208", "T209", "T210", "T279",
                                   "T352", "T38", "T253", "T254", "T11"};
static_assert(std::size(MARTIAL) == 29, "the martial family has 29 talents");


// A late-run critical build: the fixture battle beside the same battle of a
// player who owns the game's rare critical talents, T40's endless chain among
// them, at a critical chance above certainty, so that every strike chains a
// few criticals and each critical grows the owner (target: half the fixture
// battle's rate or better). The build's multiplier is held at 1 and its
// growth undone before each battle, so that its battles last as the fixture's do.
//
// Beside it, the longest single task of one hit whose chain runs 128 links
// (the chance of its first roll is 2^127, each next one half the last).
constexpr const char* CRITICAL_BUILD[] = {"T40",  "T37",  "T41",  "T305", "T301", "T302",
                                          "T303", "T353", "T225", "T153", "T42",  "T226"};

// The rare rotation talents, the recipe products among them, and
// four light strikes that fill the wheel beside the fixture's own. The two
// that multiply damage (T48's repeats, T145's crown) would end the ogre in two
// spins, so the build leaves them out and its battles stay long.
constexpr const char* ROTATION_BUILD[] = {"T143", "T144", "T155", "T156", "T157", "T162",
                                          "T227", "T308", "T44",  "T45",  "T47",  "T262"};
constexpr const char* ROTATION_STRIKES[] = {"bench.rotation.1", "bench.rotation.2", "bench.rotation.3",
                                            "bench.rotation.4"};

// The shipped catalog and the fixture battle's own definitions, with the
// rotation build's strikes.
const ContentRegistry& build_battle_content() {
  static const ContentRegistry registry = [] {
    std::vector<std::unique_ptr<ContentDefinition>> list = bench::shipped_definitions();
    for (std::unique_ptr<ContentDefinition>& own : fixture_battle_definitions())
      list.push_back(std::move(own));
    DefinitionTable table;
    table.add<BenchAttack>("BenchAttack");
    for (const char* id : ROTATION_STRIKES) {
      auto strike = make<BenchAttack>(table, "BenchAttack");
      strike->id = Id(id);
      strike->display_name = id;
      strike->damage = 1;
      list.push_back(std::move(strike));
    }
    ContentRegistry made;
    made.commit(std::move(list));
    return made;
  }();
  return registry;
}

// The family's talents that the registry has, in the order listed, printed.
std::vector<Id> family_build(const ContentRegistry& registry, std::span<const char* const> family,
                             const char* label) {
  std::vector<Id> found;
  std::string listed;
  for (const char* id : family)
    if (registry.find(Id(id))) {
      found.push_back(Id(id));
      listed += std::string(" ") + id;
    }
  std::printf("%s build: %zu of %zu talents:%s\n", label, found.size(), family.size(), listed.c_str());
  return found;
}

const std::vector<Id>& martial_build() {
  static const std::vector<Id> build = family_build(build_battle_content(), MARTIAL, "martial");
  return build;
}

void BM_MartialBuildBattles(benchmark::State& state) {
  compare_build_battles(state, build_battle_content(), martial_build());
}
BENCHMARK(BM_MartialBuildBattles)->Unit(benchmark::kMicrosecond);

// The player owns the build at this critical chance.
BuildBattles at_critical_chance(double crit_chance) {
  return {.set_up = [crit_chance](GameEngine& engine) {
    engine.state.player().stats.base.set("crit_chance", crit_chance);
  }};
}

std::vector<Id> ids_of(std::span<const char* const> talents) { return {talents.begin(), talents.end()}; }

// The build's multiplier back at 1, its growth undone. The multiplier is its
// base and ADD terms times its factors (T42's while T41 is held).
void reset_critical_player(GameEngine& engine) {
  ActorState& player = engine.state.player();
  player.stats.permanent = {};
  const auto multiplier_at = [&engine, &player](double base) {
    player.stats.base.set("crit_multiplier", base);
    engine.rebuild();
    return player.stats.value(Id("crit_multiplier"));
  };
  const double at_zero = multiplier_at(0);
  const double factor = multiplier_at(1) - at_zero;
  multiplier_at((1 - at_zero) / factor);
}

int64_t criticals_in(const GameEngine& engine) {
  int64_t count = 0;
  for (const FactRef& fact : engine.settled_facts()) count += fact->kind == GameFact::CRITICAL_RESOLVED;
  return count;
}

void BM_CriticalBuildBattles(benchmark::State& state) {
  BuildBattles critical = at_critical_chance(1.2);
  critical.before_each = reset_critical_player;
  compare_build_battles(state, build_battle_content(), ids_of(CRITICAL_BUILD), critical);
}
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
  if (!own_build(engine, ids_of(CHAIN_BUILD), at_critical_chance(std::ldexp(1.0, 127))) ||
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
    ActorState& enemy = engine.state.actor(BENCH_BOSS);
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

// Three UR talents, so that every spell runs four times; both granted spells
// go on the wheel beside the strike.
constexpr const char* MAGIC_BUILD[] = {"T18",  "T147", "T166", "T211", "T212", "T213", "T283",
                                       "T284", "T15",  "T171", "T263", "T16",  "T17"};

// The fixture battle beside the same battle of a mage who holds every rare
// magic talent and casts both granted spells with their repeats, against the
// warded ogre. Every battle from the same checkpoint: the growths, counters
// and charged statuses of the last one would shorten the next.
void BM_MagicBuildBattles(benchmark::State& state) {
  auto start = std::make_shared<Value>();
  BuildBattles magic{
      .set_up =
          [](GameEngine& mage) {
            for (Id spell : {Id("A06"), Id("A07")}) mage.state.loadout.push_back(spell);
            ActorState& player = mage.state.player();
            player.stats.base.set("mp_max", 4000);
            player.stats.base.set("roulette_capacity", 20);
            player.stats.base.set("intelligence", 60);
          },
      .before_each =
          [start, &state](GameEngine& mage) {
            if (start->is_null()) {
              mage.state.player().mp = mage.state.player().stats.value(Id("mp_max"));
              *start = mage.capture_checkpoint();
            } else if (mage.load_checkpoint(*start) != Err::OK) {
              state.SkipWithError("the checkpoint does not load");
            }
          },
      .enemy = Id("bench.ogre.warded")};
  compare_build_battles(state, build_battle_content(), ids_of(MAGIC_BUILD), magic);
}
BENCHMARK(BM_MagicBuildBattles)->Unit(benchmark::kMicrosecond);

// The echo family, R and SR first, then the rare talents; the echo build owns
// every one the registry has, the recipe products that wait for their recipes
// included: a player who idles, counts spins and dreams.
constexpr const char* ECHO[] = {"T49",  "T112", "T113", "T116", "T202", "T50",  "T53",  "T114",
                                "T115", "T117", "T309", "T51",  "T54",  "T163", "T164", "T167",
                                "T197", "T228", "T240", "T310", "T170", "T198", "T199", "T52"};
static_assert(std::size(ECHO) == 24, "the echo family has 24 talents");

void BM_EchoBuildBattles(benchmark::State& state) {
  static const std::vector<Id> build = family_build(build_battle_content(), ECHO, "echo");
  compare_build_battles(state, build_battle_content(), build);
}
BENCHMARK(BM_EchoBuildBattles)->Unit(benchmark::kMicrosecond);

// The fixture battle beside the same battle of a late rotation build: five
// actions on the wheel, each landing running the other four for free.
void BM_RotationBuildBattles(benchmark::State& state) {
  const BuildBattles rotation{.set_up = [](GameEngine& engine) {
    for (const char* id : ROTATION_STRIKES) {
      engine.state.instances.push_back(engine.state.make_numbered(Id(id), BENCH_PLAYER));
      engine.state.loadout.push_back(Id(id));
    }
  }};
  compare_build_battles(state, build_battle_content(), ids_of(ROTATION_BUILD), rotation);
}
BENCHMARK(BM_RotationBuildBattles)->Unit(benchmark::kMicrosecond);


// The guard, blood, evasion and curse families, R and SR first, then the rare
// talents, as the game lists them.
constexpr const char* GUARD[] = {"T19",  "T84",  "T176", "T178", "T179", "T20",  "T21",  "T82",  "T83",  "T85",
                                 "T86",  "T87",  "T152", "T286", "T386", "T387", "T388", "T22",  "T24",  "T146",
                                 "T148", "T214", "T215", "T216", "T217", "T245", "T287", "T255", "T389", "T23"};
static_assert(std::size(GUARD) == 30, "the guard family has 30 talents");
constexpr const char* BLOOD[] = {"T25",  "T88",  "T89",  "T93",  "T161", "T288", "T27",  "T29",  "T90",
                                 "T91",  "T92",  "T289", "T26",  "T30",  "T218", "T219", "T220", "T221",
                                 "T222", "T257", "T290", "T291", "T350", "T256", "T258", "T28"};
static_assert(std::size(BLOOD) == 26, "the blood family has 26 talents");
constexpr const char* EVASION[] = {"T31",  "T94",  "T95",  "T98",  "T172", "T173", "T292", "T96",  "T97",
                                   "T99",  "T150", "T200", "T295", "T354", "T293", "T32",  "T149", "T165",
                                   "T223", "T224", "T294", "T358", "T34",  "T35",  "T174", "T33",  "T36"};
static_assert(std::size(EVASION) == 27, "the evasion family has 27 talents");
constexpr const char* CURSE[] = {"T264", "T265", "T266", "T267", "T268", "T269", "T270", "T271"};
static_assert(std::size(CURSE) == 8, "the curse family has 8 talents");

// A late-run build of every family: the fixture battle beside the same battle
// of a player who owns 24 talents taken from the nine families in turn (each
// family's next one the registry has, the recipe products that wait for
// their recipes included; it prints which) and wears eight pieces whose
// hooks put statuses on the player and the ogre (target: half the fixture
// battle's rate or better).
constexpr size_t MIXED_BUILD = 24;
constexpr const char* MIXED_ITEMS[] = {"GW005", "GC002", "GC003", "GC005", "GC011", "GC015", "GC024", "GC025"};

const std::vector<Id>& mixed_build() {
  static const std::vector<Id> build = [] {
    const std::span<const char* const> families[] = {MARTIAL, CRITICAL_BUILD, MAGIC_BUILD, ROTATION_BUILD, ECHO,
                                                     GUARD,   BLOOD,          EVASION,     CURSE};
    std::vector<std::vector<Id>> found;
    for (std::span<const char* const> family : families) {
      found.emplace_back();
      for (const char* id : family)
        if (build_battle_content().find(Id(id))) found.back().push_back(Id(id));
    }
    std::vector<Id> taken;
    std::string listed;
    for (size_t turn = 0; taken.size() < MIXED_BUILD; ++turn) {
      const size_t before = taken.size();
      for (const std::vector<Id>& family : found)
        if (turn < family.size() && taken.size() < MIXED_BUILD) {
          taken.push_back(family[turn]);
          listed += " " + family[turn].str();
        }
      if (taken.size() == before) break;  // every family spent
    }
    std::string families_held;
    for (const std::vector<Id>& family : found) families_held += wf::printf_format(" %zu", family.size());
    std::printf("mixed build: %zu of %zu talents (per family in the registry:%s):%s\n", taken.size(), MIXED_BUILD,
                families_held.c_str(), listed.c_str());
    return taken;
  }();
  return build;
}

// The player wears the pieces, with a slot for each.
void wear_mixed_items(GameEngine& engine) {
  GameState& run = engine.state;
  const double slots = static_cast<double>(std::size(MIXED_ITEMS));
  run.player().stats.base.set("equipment_slots", slots);
  run.player().stats.base.set("inventory_slots", slots);
  for (const char* id : MIXED_ITEMS) {
    InstanceRef worn = run.make_numbered(Id(id), BENCH_PLAYER);
    worn->equipped = true;
    run.instances.push_back(worn);
    run.item_order.push_back(worn->uid);
  }
  run.renew_holdings(BENCH_PLAYER);
}

void BM_MixedBuildBattles(benchmark::State& state) {
  // Every battle from the same sheet: the growth of the last would shorten the next.
  compare_build_battles(state, build_battle_content(), mixed_build(),
                        {.set_up = wear_mixed_items, .before_each = reset_critical_player});
}
BENCHMARK(BM_MixedBuildBattles)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
