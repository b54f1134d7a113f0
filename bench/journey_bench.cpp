// A whole journey played headless by commands: "start", then every step of
// two regions of 20 steps each, each boss confirmed, felled by one spin and
// its rewards claimed, to the run's completion; after every command the checkpoint is captured,
// encoded and hashed with SHA-256, as a recorded run pays. Prints ms per run
// and us per command (target: at most 100 us per command on average).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench_recorded_command.h"
#include "engine/game_engine.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/region_definition.h"
#include "model/records/attack_request.h"
#include "run/journey_state.h"
#include "run/run_controller.h"
#include "session/game_command.h"

namespace wf {
namespace {

constexpr int REGION_STEPS = 20;

// A sure hit of 1000: each boss falls to the first spin.
struct BenchStrike : ActionDefinition {
  ActionSteps steps(const ActionContext&) const override {
    return {ActionStep::attack([](const ActionContext&) {
      AttackRequest request(1000, AttackRequest::DamageType::PHYSICAL);
      request.can_evade = false;
      request.can_crit = false;
      return request;
    })};
  }
};

const ContentRegistry& journey_content() {
  static ContentRegistry registry = [] {
    std::vector<std::unique_ptr<ContentDefinition>> list;
    auto character = std::make_unique<CharacterDefinition>();
    character->id = Id("character.bench.walker");
    character->display_name = "行者";
    character->starting_gold = 40;
    character->base_stats = {{"hp_max", 100}, {"mp_max", 20}, {"roulette_capacity", 10}};
    character->starting_region = Id("region.bench.first");
    character->starting_actions = {Id("action.bench.strike")};
    character->starting_loadout = {Id("action.bench.strike")};
    list.push_back(std::move(character));
    auto strike = std::make_unique<BenchStrike>();
    strike->id = Id("action.bench.strike");
    strike->display_name = "斩击";
    list.push_back(std::move(strike));
    auto boss = std::make_unique<EnemyDefinition>();
    boss->id = Id("enemy.bench.boss");
    boss->display_name = "头目";
    boss->base_stats = {{"hp_max", 10}, {"mp_max", 5}};
    boss->actions = {Id("action.bench.strike")};
    list.push_back(std::move(boss));
    for (const char* id : {"region.bench.first", "region.bench.second"}) {
      auto region = std::make_unique<RegionDefinition>();
      region->id = Id(id);
      region->display_name = id;
      region->default_steps = REGION_STEPS;
      region->boss_id = Id("enemy.bench.boss");
      if (std::string(id) == "region.bench.first") region->next_region = Id("region.bench.second");
      list.push_back(std::move(region));
    }
    ContentRegistry made;
    made.commit(std::move(list));
    return made;
  }();
  return registry;
}

// The command the run waits for: the boss's confirmation, a spin, the claim
// of the battle's rewards, else the next step.
Value next_command(const GameEngine& engine) {
  const GameState& state = engine.state;
  if (!state.pending_battle.empty()) return GameCommand::make("confirm");
  if (state.battle.is_active()) return GameCommand::make("spin");
  if (!state.battle.pending_rewards.empty()) return GameCommand::make("claim_battle");
  return GameCommand::make("advance");
}

void BM_JourneyRunWithCheckpoints(benchmark::State& state) {
  const std::shared_ptr<CommandTable> table = CommandTable::standard();
  int64_t commands = 0;
  const auto began = std::chrono::steady_clock::now();
  for (auto _ : state) {
    GameEngine engine(journey_content(), 7);
    Bytes bytes;
    Value command = GameCommand::make("start", {"character.bench.walker"});
    for (int i = 0; i < 1000 && !RunController::is_finished(engine); ++i) {
      if (!bench::play_recorded(engine, command, *table, bytes)) {
        state.SkipWithError("a command was refused");
        return;
      }
      ++commands;
      command = next_command(engine);
    }
    if (engine.state.journey.phase != JourneyState::Phase::COMPLETE) {
      state.SkipWithError("the run did not complete");
      return;
    }
  }
  const double elapsed_us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - began).count();
  state.counters["commands_per_run"] =
      static_cast<double>(commands) / static_cast<double>(state.iterations());
  state.counters["us_per_command"] = commands ? elapsed_us / static_cast<double>(commands) : 0.0;
}
BENCHMARK(BM_JourneyRunWithCheckpoints)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wf
