// The engine's hot paths on small fixture content: (a) a chain of effects in
// which every effect publishes a fact that ten listeners hear (target: at least
// 250,000 effects a second, each with its delivery), (b) one adjustment query
// over an actor with 50 active sources (target: at most 5 us), (c) a checkpoint
// of a mid-run state with 200 instances, captured, encoded and hashed (target:
// at most 150 us).
#include <benchmark/benchmark.h>

#include "engine/game_engine.h"
#include "model/contexts/adjustment_context.h"
#include "model/records/game_fact.h"
#include "platform/digest.h"
#include "platform/printf_format.h"
#include "platform/value_codec.h"

namespace wf {
namespace {

using Phase = RuleAdjustment::Phase;

// A command of 100 chains of 10 links: 1,000 effects, each publishing a notice
// that 10 relays hear, one of which answers with the next link. Causes stay a
// few links deep, as content chains do (every link carries its ancestry).
constexpr int CHAINS = 100;
constexpr int CHAIN = 10;

FactRef relay_fact(int64_t step) {
  return std::make_shared<GameFact>(GameFact::NOTICE, Dict{{"step", step}});
}

// Hears every notice; the first relay answers with the next link of the chain.
struct Relay : ContentDefinition {
  explicit Relay(bool answers) : answers_(answers) {
    kind = Kind::TALENT;
    listened_facts = {GameFact::NOTICE};
  }
  EffectList react(const GameFact& fact, const RuleContext&) const override {
    const int64_t step = fact.data.at("step").as_int();
    if (!answers_ || step >= CHAIN) return {};
    return {RuleEffect::publish(relay_fact(step + 1))};
  }
  bool answers_;
};

// Proposes one damage term when it listens for damage.
struct Proposer : ContentDefinition {
  explicit Proposer(bool listens) {
    kind = Kind::TALENT;
    if (listens) listened_phases = {Phase::DAMAGE};
  }
  void before(AdjustmentPhase, const AdjustmentContext& context, RuleAdjustments& out) const override {
    static const Id damage("damage");
    out.push_back(RuleAdjustment::term(ValueModifier::flat(damage, context.requested * 0.1)));
  }
};

// Listens for damage but says it may not answer: what it costs to ask is what
// a source that cannot answer costs a question.
struct Decliner : Proposer {
  Decliner() : Proposer(true) {}
  void before(AdjustmentPhase, const AdjustmentContext&, RuleAdjustments&) const override {}
  bool may_answer(AdjustmentPhase, const AdjustmentQuestion&) const override { return false; }
};

template <class T, class... A>
void add(std::vector<std::unique_ptr<ContentDefinition>>& list, Id id, A... args) {
  auto definition = std::make_unique<T>(args...);
  definition->id = id;
  definition->display_name = id.str();
  list.push_back(std::move(definition));
}

InstanceRef own(GameState& state, Id definition, Id owner = Id("player")) {
  InstanceRef instance = state.make_numbered(definition, owner);
  state.instances.push_back(instance);
  return instance;
}

void base_stats(ActorState& actor) {
  actor.stats.base = {{"hp_max", 300}, {"mp_max", 40}, {"atk", 25}, {"armor", 6}, {"strength", 9}};
  actor.hp = 250;
  actor.mp = 30;
  actor.initialized = true;
}

const ContentRegistry& content() {
  static ContentRegistry registry = [] {
    std::vector<std::unique_ptr<ContentDefinition>> list;
    for (int i = 0; i < 10; ++i) add<Relay>(list, wf::printf_format("relay.%02d", i), i == 0);
    for (int i = 0; i < 50; ++i) add<Proposer>(list, wf::printf_format("proposer.%02d", i), true);
    for (int i = 0; i < 50; ++i) add<Proposer>(list, wf::printf_format("quiet.%02d", i), false);
    for (int i = 0; i < 50; ++i) add<Decliner>(list, wf::printf_format("decliner.%02d", i));
    ContentRegistry made;
    made.commit(std::move(list));
    return made;
  }();
  return registry;
}

void BM_EffectChain(benchmark::State& state) {
  GameEngine engine(content());
  base_stats(engine.state.player());
  for (int i = 0; i < 10; ++i) own(engine.state, wf::printf_format("relay.%02d", i));
  engine.rebuild();
  int64_t effects = 0;
  for (auto _ : state) {
    EffectList starts;
    for (int i = 0; i < CHAINS; ++i) starts.push_back(RuleEffect::publish(relay_fact(1)));
    engine.begin(starts);
    while (engine.is_busy()) engine.pump(1 << 30);
    effects += CHAINS * CHAIN;
  }
  if (!engine.error_message.empty()) state.SkipWithError(engine.error_message.c_str());
  state.SetItemsProcessed(effects);
  state.counters["listeners"] = 10;
}
BENCHMARK(BM_EffectChain)->Unit(benchmark::kMicrosecond);

// One adjustment query over fifty active sources, the first `answering` of
// them proposers and the rest of the kind named; with hp moving between
// queries, the snapshot's player part is made again each time.
void ask_fifty(benchmark::State& state, int answering, const char* rest, bool moving) {
  GameEngine engine(content());
  base_stats(engine.state.player());
  ActorState enemy(Id("enemy"));
  base_stats(enemy);
  engine.state.set_actor(std::move(enemy));
  for (int i = 0; i < 50; ++i)
    own(engine.state,
        i < answering ? wf::printf_format("proposer.%02d", i) : wf::printf_format("%s.%02d", rest, i));
  engine.rebuild();
  const Query query{{"actor_id", "player"}, {"target_id", "enemy"}, {"damage_type", "physical"}};
  size_t answers = 0;
  double hp = 250;
  for (auto _ : state) {
    if (moving) engine.state.player().hp = (hp -= 0.5);
    answers = engine.before("player", Phase::DAMAGE, query, 100.0).size();
    benchmark::DoNotOptimize(answers);
  }
  state.counters["sources"] = 50;
  state.counters["answers"] = static_cast<double>(answers);
}

// Fifty active sources of which `listening` answer the phase, the rest
// listening for none.
void BM_BeforeQuery(benchmark::State& state) {
  ask_fifty(state, static_cast<int>(state.range(0)), "quiet", state.range(1) != 0);
}
BENCHMARK(BM_BeforeQuery)
    ->Args({50, 0})
    ->Args({50, 1})
    ->Args({5, 0})
    ->Args({5, 1})
    ->Unit(benchmark::kMicrosecond);

// Fifty sources that listen for the phase, of which `answering` may answer and
// the rest say they may not; hp moves between queries.
void BM_BeforeQueryDeclined(benchmark::State& state) {
  const int answering = static_cast<int>(state.range(0));
  ask_fifty(state, answering, "decliner", true);
  state.counters["declining"] = 50 - answering;
}
BENCHMARK(BM_BeforeQueryDeclined)->Arg(0)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

// A mid-run state: two actors in battle, 200 instances with progress, statuses.
void fill_mid_run(GameEngine& engine) {
  GameState& run = engine.state;
  base_stats(run.player());
  run.player().stats.grow("atk", 4);
  ActorState enemy(Id("enemy"));
  base_stats(enemy);
  enemy.actions = {"A.1", "A.2"};
  run.set_actor(std::move(enemy));
  for (int i = 0; i < 200; ++i) {
    InstanceRef instance =
        own(run, wf::printf_format("quiet.%02d", i % 50), i % 4 == 0 ? Id("enemy") : Id("player"));
    instance->edit_progress() = {{"charges", i % 5}, {"timer", Dict{{"unit", 1}, {"ready_at", i}}}};
    if (i % 3 == 0) instance->item_growth = {{"atk", 1.5}};
    if (i % 7 == 0) run.item_order.push_back(instance->uid);
  }
  for (int i = 0; i < 6; ++i) {
    auto status = run.make_numbered<EffectInstance>("status.bench", i % 2 ? Id("enemy") : Id("player"));
    status->caster_values = {{"atk", 25.0}, {"strength", 9.0}};
    run.actor(status->owner_id).effects.push_back(status);
  }
  run.loadout = {"A.1", "A.2", "A.3"};
  run.battle.phase = BattleState::Phase::READY;
  run.battle.round_number = 4;
  run.battle.cooldowns.set("A.1", 2);
  engine.rebuild();
}

void BM_CheckpointDigest(benchmark::State& state) {
  GameEngine engine(content());
  fill_mid_run(engine);
  size_t bytes = 0;
  for (auto _ : state) {
    Bytes encoded;
    engine.encode_checkpoint(encoded);
    bytes = encoded.size();
    benchmark::DoNotOptimize(sha256_hex(encoded));
  }
  state.counters["instances"] = 200;
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CheckpointDigest)->Unit(benchmark::kMicrosecond);

// Its parts, for where the time goes: the stored form written straight, and
// the tree that to_record() builds, then encoded.
void BM_CheckpointWrite(benchmark::State& state) {
  GameEngine engine(content());
  fill_mid_run(engine);
  for (auto _ : state) {
    Bytes encoded;
    engine.encode_checkpoint(encoded);
    benchmark::DoNotOptimize(encoded.data());
  }
}
BENCHMARK(BM_CheckpointWrite)->Unit(benchmark::kMicrosecond);

void BM_CheckpointCapture(benchmark::State& state) {
  GameEngine engine(content());
  fill_mid_run(engine);
  for (auto _ : state) benchmark::DoNotOptimize(engine.capture_checkpoint());
}
BENCHMARK(BM_CheckpointCapture)->Unit(benchmark::kMicrosecond);

void BM_CheckpointEncode(benchmark::State& state) {
  GameEngine engine(content());
  fill_mid_run(engine);
  const Value checkpoint = engine.capture_checkpoint();
  for (auto _ : state) benchmark::DoNotOptimize(encode_value(checkpoint));
}
BENCHMARK(BM_CheckpointEncode)->Unit(benchmark::kMicrosecond);

void BM_CheckpointHash(benchmark::State& state) {
  GameEngine engine(content());
  fill_mid_run(engine);
  const Bytes encoded = encode_value(engine.capture_checkpoint());
  for (auto _ : state) benchmark::DoNotOptimize(sha256_hex(encoded));
}
BENCHMARK(BM_CheckpointHash)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
