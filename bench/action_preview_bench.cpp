// The battle screen's previews: every action of an 8-action loadout previewed
// against the current enemy (availability, the priced frame and, for actions
// with resource or status steps, the projection on a copy of the run), on
// small fixture content with 10 talents answering the permission and cost
// phases, each loadout asked through one preview batch. "Mixed" projects 4 of
// the 8 actions, "AllProjected" every one; the figure to hold to 400 us is Mixed.
#include <benchmark/benchmark.h>

#include <array>

#include "battle/action_execution.h"
#include "battle/action_preview.h"
#include "engine/game_engine.h"
#include "model/contexts/action_context.h"
#include "model/contexts/modifier_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/status_definition.h"
#include "model/records/attack_request.h"
#include "model/records/cost_plan.h"
#include "platform/printf_format.h"

namespace wf {
namespace {

using Phase = RuleAdjustment::Phase;

struct PreviewedTalent : ContentDefinition {
  PreviewedTalent() {
    kind = Kind::TALENT;
    listened_phases = {Phase::ACTION_PERMISSIONS, Phase::COST};
  }
  void before(AdjustmentPhase phase, const AdjustmentContext&, RuleAdjustments& out) const override {
    if (phase == Phase::COST) out.push_back(RuleAdjustment::term(ValueModifier::flat("mp_cost", 0.1)));
  }
};

struct PreviewedMight : StatusDefinition {
  std::vector<ValueModifier> modifiers(const ModifierContext&) const override {
    return {ValueModifier::flat("atk", 5)};
  }
};

enum class Shape { STRIKE, MEND, RALLY };

struct PreviewedAction : ActionDefinition {
  explicit PreviewedAction(Shape kind) : shape(kind) { cooldown_turns = 1; }
  Shape shape;
  CostPlan costs(const ActionContext&) const override { return CostPlan().add("mp", 5); }
  ActionSteps steps(const ActionContext&) const override {
    ActionSteps made;
    if (shape == Shape::MEND)
      made.push_back(ActionStep::resource(
          "mend", [](const ActionContext& c) { return ResourceRequest(50, "hp", c.actor_id); }));
    if (shape == Shape::RALLY)
      made.push_back(ActionStep::status(
          [](const ActionContext& c) { return RuleEffect::status("bench.might", c.actor_id, "might"); }));
    made.push_back(ActionStep::attack(
        [](const ActionContext& c) { return AttackRequest(100 + c.actor_stats.get("atk")); }));
    return made;
  }
};

const ContentRegistry& preview_content() {
  static ContentRegistry registry = [] {
    std::vector<std::unique_ptr<ContentDefinition>> list;
    for (int i = 0; i < 10; ++i) {
      list.push_back(std::make_unique<PreviewedTalent>());
      list.back()->id = Id(wf::printf_format("bench.talent.%02d", i));
    }
    list.push_back(std::make_unique<PreviewedMight>());
    list.back()->id = Id("bench.might");
    const Shape shapes[] = {Shape::STRIKE, Shape::MEND, Shape::RALLY};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 8; ++j) {
        list.push_back(std::make_unique<PreviewedAction>(shapes[i]));
        list.back()->id = Id(wf::printf_format("bench.action.%d.%d", i, j));
      }
    for (auto& definition : list) definition->display_name = definition->id.str();
    ContentRegistry made;
    made.commit(std::move(list));
    return made;
  }();
  return registry;
}

void add_fighter(GameEngine& engine, Id id) {
  ActorState actor(id);
  actor.stats.base = {{"hp_max", 1000}, {"mp_max", 500}, {"atk", 20}, {"armor", 10}};
  actor.hp = 600;
  actor.mp = 300;
  actor.initialized = true;
  engine.state.set_actor(std::move(actor));
}

// shapes: the shape of each of the 8 actions (0 strike, 1 mend, 2 rally).
// batched: the loadout asked through one batch, as a frame of the battle
// screen does; else each question on its own.
void preview_loadout(benchmark::State& state, const std::array<int, 8>& shapes, bool availability = false,
                     bool batched = true) {
  GameEngine engine(preview_content());
  add_fighter(engine, Id("player"));
  add_fighter(engine, Id("enemy"));
  for (int i = 0; i < 10; ++i)
    engine.state.instances.push_back(
        engine.state.make_numbered(Id(wf::printf_format("bench.talent.%02d", i)), Id("player")));
  std::vector<Id> loadout;
  for (int j = 0; j < 8; ++j) {
    const Id id(wf::printf_format("bench.action.%d.%d", shapes[static_cast<size_t>(j)], j));
    engine.state.instances.push_back(engine.state.make_numbered(id, Id("player")));
    loadout.push_back(id);
  }
  engine.state.loadout = loadout;
  engine.state.battle.phase = BattleState::Phase::READY;
  engine.rebuild();

  double paid = 0;
  for (auto _ : state) {
    if (!batched) {
      for (Id id : loadout) {
        if (availability) benchmark::DoNotOptimize(ActionPreview::availability(engine, id));
        paid += ActionPreview::preview(engine, id)->paid["mp"].as_real();
      }
      continue;
    }
    ActionPreview::Batch batch(engine);
    for (Id id : loadout) {
      if (availability) benchmark::DoNotOptimize(batch.availability(id));
      paid += batch.preview(id)->paid["mp"].as_real();
    }
  }
  benchmark::DoNotOptimize(paid);
  state.SetItemsProcessed(state.iterations() * 8);
}

void BM_PreviewLoadoutMixed(benchmark::State& state) {
  preview_loadout(state, {0, 1, 0, 2, 0, 1, 0, 2});
}
BENCHMARK(BM_PreviewLoadoutMixed)->Unit(benchmark::kMicrosecond);

void BM_PreviewLoadoutAllProjected(benchmark::State& state) {
  preview_loadout(state, {1, 2, 1, 2, 1, 2, 1, 2});
}
BENCHMARK(BM_PreviewLoadoutAllProjected)->Unit(benchmark::kMicrosecond);

// The same loadout asked for its availability as well, as the wheel panel does.
void BM_PreviewAndAvailabilityMixed(benchmark::State& state) {
  preview_loadout(state, {0, 1, 0, 2, 0, 1, 0, 2}, true);
}
BENCHMARK(BM_PreviewAndAvailabilityMixed)->Unit(benchmark::kMicrosecond);

// The mixed loadout asked one question at a time, each with its own snapshot.
void BM_PreviewLoadoutMixedUnbatched(benchmark::State& state) {
  preview_loadout(state, {0, 1, 0, 2, 0, 1, 0, 2}, false, false);
}
BENCHMARK(BM_PreviewLoadoutMixedUnbatched)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
