// Attacks resolved a second through the whole pipeline (payments, hit,
// criticals, damage, blocks, defense, protections, finalisation and facts) on
// small fixture content: 10 adjustment sources on each actor answering the
// ATTACK and DAMAGE phases, and on the enemy a shield, a budgeted mana guard
// and a debt it owes (target: at least 100,000 attacks a second).
#include <benchmark/benchmark.h>

#include "battle/damage_debt.h"
#include "bench_actors.h"
#include "engine/game_engine.h"
#include "model/contexts/adjustment_context.h"
#include "model/definitions/status_definition.h"
#include "model/records/attack_request.h"
#include "platform/printf_format.h"

namespace wf {
namespace {

using Phase = RuleAdjustment::Phase;

const Id BALANCE("balance");
const Id BUDGET("budget");

// A small damage term for the attacker's phases, a small flat block for the target's.
struct Tuner : ContentDefinition {
  Tuner() {
    kind = Kind::TALENT;
    listened_phases = {Phase::ATTACK, Phase::DAMAGE};
  }
  void before(AdjustmentPhase phase, const AdjustmentContext&, RuleAdjustments& out) const override {
    static const Id damage("damage");
    static const Id block("physical_block_flat");
    out.push_back(RuleAdjustment::term(ValueModifier::flat(phase == Phase::ATTACK ? damage : block, 0.1)));
  }
};

struct Ward : StatusDefinition {
  Ward() { listened_phases = {Phase::DAMAGE}; }
  void before(AdjustmentPhase, const AdjustmentContext&, RuleAdjustments& out) const override {
    out.push_back(RuleAdjustment::shield(BALANCE));
  }
  RuleAdjustments shield_budgets(const ContentContext&) const override {
    return {RuleAdjustment::shield(BALANCE)};
  }
};

struct Keeper : ContentDefinition {
  Keeper() {
    kind = Kind::TALENT;
    listened_phases = {Phase::DAMAGE};
  }
  void before(AdjustmentPhase, const AdjustmentContext&, RuleAdjustments& out) const override {
    out.push_back(RuleAdjustment::budget_guard(Id("mp"), 1.0, BUDGET));
  }
};

const ContentRegistry& content() {
  static ContentRegistry registry = [] {
    std::vector<std::unique_ptr<ContentDefinition>> list;
    for (int i = 0; i < 20; ++i) {
      auto definition = std::make_unique<Tuner>();
      definition->id = Id(wf::printf_format("tuner.%02d", i));
      list.push_back(std::move(definition));
    }
    list.push_back(std::make_unique<Ward>());
    list.back()->id = Id("ward");
    list.push_back(std::make_unique<Keeper>());
    list.back()->id = Id("keeper");
    for (auto& definition : list) definition->display_name = definition->id.str();
    ContentRegistry made;
    made.commit(std::move(list));
    return made;
  }();
  return registry;
}

void add_actor(GameEngine& engine, Id id, int first_source) {
  bench::add_actor(
      engine, id, {{"hp_max", 1e9}, {"mp_max", 1e6}, {"armor", 50}, {"physical_block_ratio", 0.2}}, 1e9, 1e6);
  bench::own_tuners(engine, id, first_source, 10);
}

void BM_Attacks(benchmark::State& state) {
  GameEngine engine(content());
  add_actor(engine, Id("player"), 0);
  add_actor(engine, Id("enemy"), 10);
  InstanceRef keeper = engine.state.make_numbered(Id("keeper"), Id("enemy"));
  engine.state.instances.push_back(keeper);
  auto ward = engine.state.make_numbered<EffectInstance>(Id("ward"), Id("enemy"));
  ward->caster_id = Id("enemy");
  engine.state.actor(Id("enemy")).effects.push_back(ward);
  engine.state.battle.phase = BattleState::Phase::READY;
  engine.rebuild();

  const RuleAdjustment debt = RuleAdjustment::defer_damage(1.0, GameClock::Unit::SPIN, 1000);
  constexpr int ATTACKS = 100;
  int64_t attacks = 0;
  for (auto _ : state) {
    // Each command meets a fresh shield and guard budget and one debt not yet due.
    ward->edit_progress().set(BALANCE, 500.0);
    keeper->edit_progress().set(BUDGET, 300.0);
    engine.state.scheduled_damage.clear();
    DamageDebt::add(engine, 50, Id("player"), Id("enemy"), Query(), debt, nullptr);
    EffectList effects;
    for (int i = 0; i < ATTACKS; ++i) {
      AttackRequest request(100);
      effects.push_back(RuleEffect::damage(request, Id("player"), Id("enemy")));
    }
    engine.begin(effects);
    while (engine.is_busy()) engine.pump(1 << 30);
    attacks += ATTACKS;
  }
  if (!engine.error_message.empty()) state.SkipWithError(engine.error_message.c_str());
  state.SetItemsProcessed(attacks);
  state.counters["sources_per_actor"] = 10;
}
BENCHMARK(BM_Attacks)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
