// Battles per second from a READY battle to the claimed rewards: spins of a
// sure 10-damage strike against an enemy of 10 hit points per spin, the battle's end
// with its packed gold, the reward summary, then the claim.
// The battle is set up by hand; its start by command is measured elsewhere.
#include <benchmark/benchmark.h>

#include "engine/game_engine.h"
#include "model/contexts/action_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/records/attack_request.h"
#include "run/reward_controller.h"

namespace wf {
namespace {

struct BenchStrike : ActionDefinition {
  ActionSteps steps(const ActionContext&) const override {
    return {ActionStep::attack([](const ActionContext&) {
      AttackRequest request(10);
      request.can_evade = false;
      request.can_crit = false;
      return request;
    })};
  }
};

const ContentRegistry& battle_content() {
  static ContentRegistry registry = [] {
    std::vector<std::unique_ptr<ContentDefinition>> list;
    list.push_back(std::make_unique<BenchStrike>());
    list.back()->id = Id("bench.strike");
    auto enemy = std::make_unique<EnemyDefinition>();
    enemy->id = Id("bench.enemy");
    enemy->reward_gold = 10;
    enemy->experience_coefficient = 0;  // no level-up, whose talent draw would wait for the player
    enemy->actions = {Id("bench.strike")};
    list.push_back(std::move(enemy));
    for (auto& definition : list) definition->display_name = definition->id.str();
    ContentRegistry made;
    made.commit(std::move(list));
    return made;
  }();
  return registry;
}

void settle(GameEngine& engine) {
  while (engine.is_busy()) engine.pump(128);
}

void BM_BattlesToClaimedRewards(benchmark::State& state) {
  GameEngine engine(battle_content());
  ActorState player(Id("player"));
  player.stats.base = {{"hp_max", 1e6}, {"mp_max", 10}};  // outlives every enemy turn
  player.hp = 1e6;
  player.initialized = true;
  engine.state.set_actor(std::move(player));
  ActorState enemy(Id("enemy"));
  enemy.definition_id = Id("bench.enemy");
  enemy.stats.base = {{"hp_max", 1000}, {"mp_max", 10}};
  enemy.actions = {Id("bench.strike")};  // the enemy's turns strike back
  enemy.initialized = true;
  engine.state.set_actor(std::move(enemy));
  engine.state.instances.push_back(engine.state.make_numbered(Id("bench.enemy"), Id("enemy")));
  engine.state.instances.push_back(engine.state.make_numbered(Id("bench.strike"), Id("enemy")));
  engine.state.instances.push_back(engine.state.make_numbered(Id("bench.strike"), Id("player")));
  engine.state.loadout = {Id("bench.strike")};

  int64_t battles = 0;
  for (auto _ : state) {
    ActorState& foe = engine.state.actor(Id("enemy"));
    foe.hp = 10.0 * static_cast<double>(state.range(0));
    foe.alive = true;
    engine.state.player().hp = 1e6;
    engine.state.battle = BattleState();
    engine.state.battle.phase = BattleState::Phase::READY;
    engine.state.battle.round_number = 1;
    engine.rebuild();
    while (engine.state.battle.phase == BattleState::Phase::READY && engine.spin() == Err::OK) settle(engine);
    if (engine.state.battle.phase != BattleState::Phase::ENDED ||
        RewardController::claim_battle(engine) != Err::OK) {
      state.SkipWithError(engine.error_message.empty() ? "the battle did not end"
                                                       : engine.error_message.c_str());
      break;
    }
    settle(engine);
    ++battles;
  }
  if (!engine.error_message.empty()) state.SkipWithError(engine.error_message.c_str());
  state.SetItemsProcessed(battles);
}
// The argument is the number of spins; one spin shows what the end and the claim cost.
BENCHMARK(BM_BattlesToClaimedRewards)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
