// Action executions a second through EXECUTE_ACTION: permissions, pricing and
// payment, the EXECUTION phase, the cooldown, then a two-step action (an attack
// and an effects step) and the finish, on small fixture content: the player
// owns 8 such actions and 10 talents answering the execution's phases.
#include <benchmark/benchmark.h>

#include "bench_actors.h"
#include "engine/game_engine.h"
#include "model/contexts/action_context.h"
#include "model/contexts/adjustment_context.h"
#include "model/definitions/action_definition.h"
#include "model/records/attack_request.h"
#include "model/records/cost_plan.h"
#include "platform/printf_format.h"

namespace wf {
namespace {

using Phase = RuleAdjustment::Phase;

// Gives one adjustment each time it is asked: an execution one in EXECUTION, a flat damage term in
// ATTACK and DAMAGE alike. A phase added to the list would also fall to the damage term.
struct Tuner : ContentDefinition {
  Tuner() {
    kind = Kind::TALENT;
    listened_phases = {Phase::EXECUTION, Phase::ATTACK, Phase::DAMAGE};
  }
  void before(AdjustmentPhase phase, const AdjustmentContext&, RuleAdjustments& out) const override {
    // Static, so the Id is made once and its construction is not part of each answer.
    static const Id damage("damage");
    if (phase == Phase::EXECUTION)
      out.push_back(RuleAdjustment::execution_damage(1.01));
    else
      out.push_back(RuleAdjustment::term(ValueModifier::flat(damage, 0.1)));
  }
};

struct Swing : ActionDefinition {
  Swing() { cooldown_turns = 1; }
  CostPlan costs(const ActionContext&) const override { return CostPlan().add("mp", 1); }
  // Each step holds a function rather than a finished request, so the AttackRequest and the effect
  // list are made when the step's function is called.
  ActionSteps steps(const ActionContext&) const override {
    return {ActionStep::attack([](const ActionContext&) { return AttackRequest(100); }),
            ActionStep::effects([](const ActionContext&) { return EffectList{RuleEffect::gold(1)}; })};
  }
};

const ContentRegistry& content() {
  static ContentRegistry registry = [] {
    std::vector<std::unique_ptr<ContentDefinition>> list;
    for (int i = 0; i < 10; ++i) {
      list.push_back(std::make_unique<Tuner>());
      list.back()->id = Id(wf::printf_format("tuner.%02d", i));
    }
    for (int i = 0; i < 8; ++i) {
      list.push_back(std::make_unique<Swing>());
      list.back()->id = Id(wf::printf_format("swing.%d", i));
    }
    // Runs after both loops to name tuners and swings alike, and before commit() takes the list
    // away.
    for (auto& definition : list) definition->display_name = definition->id.str();
    ContentRegistry made;
    made.commit(std::move(list));
    return made;
  }();
  return registry;
}

// The pools are huge so that a long run does not drain them: at 1 mp a swing and 8 swings a pass,
// 1e9 mp covers 125 million passes.
void add_actor(GameEngine& engine, Id id) {
  bench::add_actor(engine, id, {{"hp_max", 1e12}, {"mp_max", 1e9}, {"armor", 50}}, 1e12, 1e9);
}

void BM_Executions(benchmark::State& state) {
  GameEngine engine(content());
  add_actor(engine, Id("player"));
  add_actor(engine, Id("enemy"));
  bench::own_tuners(engine, Id("player"), 0, 10);
  for (int i = 0; i < 8; ++i) {
    // The same ids are registered in content() and executed in the loop below; the three formats
    // and the count of 8 must change together.
    const Id id(wf::printf_format("swing.%d", i));
    engine.state.instances.push_back(engine.state.make_numbered(id, Id("player")));
    engine.state.loadout.push_back(id);
  }
  engine.state.battle.phase = BattleState::Phase::READY;
  // Instances, loadout and battle phase are written directly, so the rebuild comes after them all.
  engine.rebuild();

  int64_t executions = 0;
  for (auto _ : state) {
    EffectList effects;
    for (int i = 0; i < 8; ++i)
      effects.push_back(RuleEffect::execute(Id(wf::printf_format("swing.%d", i)), Id("player"), Id("enemy")));
    // Hands over all 8 executions at once; pumping until the engine is idle keeps their whole work
    // inside this pass.
    engine.begin(effects);
    while (engine.is_busy()) engine.pump(1 << 30);
    executions += 8;
  }
  if (!engine.error_message.empty()) state.SkipWithError(engine.error_message.c_str());
  state.SetItemsProcessed(executions);
}
BENCHMARK(BM_Executions)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
