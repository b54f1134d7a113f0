// A whole journey played headless by commands: "start", then every step of
// two regions of 20 steps each, both bosses won at once by a stand-in battle,
// to the run's completion; after every command the checkpoint is captured,
// encoded and hashed with SHA-256, as a recorded run pays. Prints ms per run
// and us per command (target: at most 100 us per command on average).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/region_definition.h"
#include "platform/digest.h"
#include "run/journey_state.h"
#include "session/game_command.h"

namespace wf {
namespace {

constexpr int REGION_STEPS = 20;

const ContentRegistry& journey_content() {
  static ContentRegistry registry = [] {
    std::vector<std::unique_ptr<ContentDefinition>> list;
    auto character = std::make_unique<CharacterDefinition>();
    character->id = Id("character.bench.walker");
    character->display_name = "行者";
    character->base_stats = {{"hp_max", 100}, {"mp_max", 20}};
    character->starting_gold = 40;
    character->starting_region = Id("region.bench.first");
    list.push_back(std::move(character));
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

std::shared_ptr<const EngineRules> journey_rules() {
  auto rules = std::make_shared<EngineRules>(*EngineRules::standard());
  rules->seams.request_battle = [](GameEngine& engine, Id) {
    engine.state.battle.phase = BattleState::Phase::ENDED;
    engine.state.battle.outcome = BattleOutcome::VICTORY;
    engine.state.battle.is_stage_boss = true;
    return Err::OK;
  };
  return rules;
}

void BM_JourneyRunWithCheckpoints(benchmark::State& state) {
  const std::shared_ptr<const EngineRules> rules = journey_rules();
  const std::shared_ptr<CommandTable> table = CommandTable::standard();
  std::vector<Value> script{GameCommand::make("start", {"character.bench.walker"})};
  for (int i = 0; i < 2 * REGION_STEPS; ++i) script.push_back(GameCommand::make("advance"));
  int64_t commands = 0;
  const auto began = std::chrono::steady_clock::now();
  for (auto _ : state) {
    GameEngine engine(journey_content(), 7, rules);
    Bytes bytes;
    for (const Value& command : script) {
      if (GameCommand::execute(engine, command, *table).error != Err::OK) {
        state.SkipWithError("a command was refused");
        return;
      }
      while (engine.is_busy()) engine.pump();
      bytes.clear();
      engine.encode_checkpoint(bytes);
      benchmark::DoNotOptimize(sha256_hex(bytes));
      ++commands;
    }
    if (engine.state.journey.phase != JourneyState::Phase::COMPLETE) {
      state.SkipWithError("the run did not complete");
      return;
    }
  }
  const double elapsed_us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - began).count();
  state.counters["us_per_command"] = commands ? elapsed_us / static_cast<double>(commands) : 0.0;
}
BENCHMARK(BM_JourneyRunWithCheckpoints)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wf
