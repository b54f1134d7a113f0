// The resource rules' hot paths on small fixture content: (a) resource changes
// resolved through their phases and published, with 10 adjustment sources on
// each actor answering RECOVERY and RESOURCE_LOSS in an active battle, so
// recoveries also ask the other actor as observer (target: at least 200,000
// changes a second); (b) one defense calculation, captured and applied, and
// applied alone, in ns.
#include <benchmark/benchmark.h>

#include "battle/defense_snapshot.h"
#include "bench_actors.h"
#include "engine/game_engine.h"
#include "model/contexts/adjustment_context.h"
#include "model/records/attack_request.h"
#include "model/records/attack_result.h"
#include "platform/printf_format.h"

namespace wf {
namespace {

using Phase = RuleAdjustment::Phase;

// Proposes a small term for the recovery or loss it is asked about; observes recoveries.
struct Tuner : ContentDefinition {
  Tuner() {
    kind = Kind::TALENT;
    listened_phases = {Phase::RECOVERY, Phase::RESOURCE_LOSS};
    observed_phases = {Phase::RECOVERY};
  }
  void before(AdjustmentPhase phase, const AdjustmentContext&, RuleAdjustments& out) const override {
    static const Id healing("healing");
    static const Id loss("resource_loss");
    out.push_back(RuleAdjustment::term(ValueModifier::flat(phase == Phase::RECOVERY ? healing : loss, 0.1)));
  }
};

const ContentRegistry& content() {
  static ContentRegistry registry = [] {
    std::vector<std::unique_ptr<ContentDefinition>> list;
    for (int i = 0; i < 20; ++i) {
      auto definition = std::make_unique<Tuner>();
      definition->id = Id(wf::printf_format("tuner.%02d", i));
      definition->display_name = definition->id.str();
      list.push_back(std::move(definition));
    }
    ContentRegistry made;
    made.commit(std::move(list));
    return made;
  }();
  return registry;
}

void add_actor(GameEngine& engine, Id id, int first_source) {
  bench::add_actor(engine, id,
                   {{"hp_max", 1000},
                    {"mp_max", 100},
                    {"armor", 50},
                    {"absolute_damage_reduction", 0.1},
                    {"physical_block_ratio", 0.2},
                    {"physical_block_flat", 10}},
                   500, 50);
  bench::own_tuners(engine, id, first_source, 10);
}

void prepare(GameEngine& engine) {
  add_actor(engine, Id("player"), 0);
  add_actor(engine, Id("enemy"), 10);
  engine.state.battle.phase = BattleState::Phase::READY;
  engine.rebuild();
}

// A command of 100 changes: hit-point losses and recoveries of both actors in turn.
void BM_ResourceChanges(benchmark::State& state) {
  GameEngine engine(content());
  prepare(engine);
  constexpr int CHANGES = 100;
  int64_t changes = 0;
  for (auto _ : state) {
    EffectList effects;
    for (int i = 0; i < CHANGES; ++i) {
      ResourceRequest request(5, Id("hp"), i % 4 < 2 ? Id("player") : Id("enemy"));
      if (i % 2 == 0) request.operation = ResourceRequest::Operation::LOSE;
      effects.push_back(RuleEffect::resource_change(request));
    }
    engine.begin(effects);
    while (engine.is_busy()) engine.pump(1 << 30);
    changes += CHANGES;
  }
  if (!engine.error_message.empty()) state.SkipWithError(engine.error_message.c_str());
  state.SetItemsProcessed(changes);
  state.counters["sources_per_actor"] = 10;
}
BENCHMARK(BM_ResourceChanges)->Unit(benchmark::kMicrosecond);

void BM_DefenseCaptureAndApply(benchmark::State& state) {
  GameEngine engine(content());
  prepare(engine);
  AttackRequest request(1000);
  request.armor_penetration_ratio = 0.3;
  const Query query{{"actor_id", "player"}, {"target_id", "enemy"}, {"damage_type", "physical"}};
  for (auto _ : state) {
    auto snapshot = DefenseSnapshot::capture(engine, request, Id("player"), Id("enemy"), query, {}, {});
    AttackResult result;
    snapshot->apply(1000, result);
    benchmark::DoNotOptimize(result.after_defense);
  }
}
BENCHMARK(BM_DefenseCaptureAndApply)->Unit(benchmark::kNanosecond);

void BM_DefenseApply(benchmark::State& state) {
  GameEngine engine(content());
  prepare(engine);
  const Query query{{"actor_id", "player"}, {"target_id", "enemy"}, {"damage_type", "physical"}};
  auto snapshot =
      DefenseSnapshot::capture(engine, AttackRequest(1000), Id("player"), Id("enemy"), query, {}, {});
  for (auto _ : state) {
    AttackResult result;
    snapshot->apply(1000, result);
    benchmark::DoNotOptimize(result.after_defense);
  }
}
BENCHMARK(BM_DefenseApply)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace wf
