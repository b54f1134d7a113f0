// Spins a second through the spin command: the wheel's draw over an 8-action
// loadout, the landing, the execution of a two-step action (an attack and an
// effects step) and the chain's decision, on small fixture content.
#include <benchmark/benchmark.h>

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

void BM_Spins(benchmark::State& state) {
  GameEngine engine(spin_content());
  for (Id id : {Id("player"), Id("enemy")}) {
    ActorState actor(id);
    actor.stats.base = {{"hp_max", 1e12}, {"mp_max", 1e9}};
    actor.hp = 1e12;
    actor.mp = 1e9;
    actor.initialized = true;
    engine.state.set_actor(std::move(actor));
  }
  for (int i = 0; i < 8; ++i) {
    const Id id(wf::printf_format("spun.%d", i));
    engine.state.instances.push_back(engine.state.make_numbered(id, Id("player")));
    engine.state.loadout.push_back(id);
  }
  engine.state.battle.phase = BattleState::Phase::READY;
  engine.state.battle.round_number = 1;
  engine.rebuild();

  int64_t spins = 0;
  for (auto _ : state) {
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
BENCHMARK(BM_Spins)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
