// Hook contexts are made for every listener of every fact and every source of
// every adjustment query: what one costs to make from a delivery's shared
// values, against deep-copying those values per hook, and what a build costs.
#include <benchmark/benchmark.h>

#include "model/contexts/adjustment_context.h"
#include "model/contexts/modifier_context.h"
#include "model/contexts/rule_context.h"
#include "model/definitions/content_registry.h"
#include "model/records/build_snapshot.h"
#include "model/records/content_instance.h"
#include "model/values/calculation_rules.h"
#include "platform/printf_format.h"

namespace wf {
namespace {

// What one delivery's snapshot holds for the owner, at the sizes of a run.
struct Delivery {
  StatMap stats, rates;
  Array actions;
  Dict journey, actors, source_values, cooldowns;

  Delivery() {
    // Numbers the stats 1, 2, 3 and so on in the order of the targets, so that each holds a
    // different value; the rates are all 1.
    double v = 1;
    for (Id target : CalculationRules::standard().targets()) stats.set(target, v++);
    for (Id target : CalculationRules::rate_targets()) rates.set(target, 1.0);
    // Eight actions, of which the first alone is the normal attack. Their cooldowns run 0, 1, 2
    // and repeat under the same ids, A00 to A07.
    for (int i = 0; i < 8; ++i) {
      std::string id = wf::printf_format("A%02d", i);
      actions.push_back(Dict{{"id", id},
                             {"name", "斩击"},
                             {"category", "attack"},
                             {"normal_attack", i == 0},
                             {"on_wheel", true},
                             {"cooldown", 0}});
      cooldowns.set(id, i % 3);
    }
    journey = {{"region_id", "region.forest"}, {"stage", 2},        {"steps", 14}, {"route_steps", 30},
               {"location_id", "loc.ford"},    {"travelling", true}};
    // Comes after the stats, rates and actions are filled, because each actor's entry takes in
    // their contents as they stand here. It makes this the largest of the values: both actors
    // carry the full stats and all eight actions.
    for (const char* actor : {"player", "enemy"})
      actors.set(actor, Dict{{"stats", stats.to_record()},
                             {"rates", rates.to_record()},
                             {"hp", 300.0},
                             {"mp", 40.0},
                             {"gold", 120.0},
                             {"alive", true},
                             {"level", 9},
                             {"actions", actions}});
    for (const char* family : {"talent", "equipment", "status", "character"})
      source_values.set(family, Dict{{"atk", 12.0}, {"armor", 3.0}, {"hp_max", 40.0}});
  }
};

// The delivery's seven values in frozen form. The constructor takes the delivery as const, so it
// copies and leaves the original as it was. Where a benchmark builds it, before the loop or inside
// it, decides whether those copies are timed.
struct Shared {
  Frozen<StatMap> stats, rates;
  Frozen<Array> actions;
  Frozen<Dict> journey, actors, source_values, cooldowns;
  explicit Shared(const Delivery& d)
      : stats(d.stats),
        rates(d.rates),
        actions(d.actions),
        journey(d.journey),
        actors(d.actors),
        source_values(d.source_values),
        cooldowns(d.cooldowns) {}
};

// One instance with a little progress of its own, standing for the content whose hook is called.
ContentInstance source() {
  ContentInstance instance;
  instance.uid = "i00000012";
  instance.order = 12;
  instance.definition_id = "T264";
  instance.edit_progress() = {{"charges", 2}, {"steps", 3.5}};
  return instance;
}

// The snapshot is filled while it is still mutable and handed out as const, so the contexts that
// share it cannot change it.
std::shared_ptr<const BuildSnapshot> build() {
  auto snapshot = std::make_shared<BuildSnapshot>();
  for (Id tag : {"travel", "magic", "echo", "guard"}) snapshot->tag_counts.set(tag, 3);
  return snapshot;
}

// Sets what a delivery adds after construction. The same frozen stats serve as the original,
// caster's and opponent's stats. It does not touch context.stats, which comes from the
// constructor, and it takes the base type, so adjustment contexts go through it too.
void fill(RuleContext& context, const Shared& shared) {
  context.actions = shared.actions;
  context.original_stats = shared.stats;
  context.rates = shared.rates;
  context.journey = shared.journey;
  context.actors = shared.actors;
  context.source_values = shared.source_values;
  context.cooldowns = shared.cooldowns;
  context.caster_stats = shared.stats;
  context.opponent_stats = shared.stats;
  context.hp = 300;
  context.level = 9;
  context.battle_active = true;
}

void BM_ContentContext(benchmark::State& state) {
  ContentInstance instance = source();
  auto snapshot = build();
  // Lives outside the loop and is passed by address, so its own construction is not part of the
  // figure.
  Dict reads;
  for (auto _ : state) {
    ContentContext context(instance, snapshot, &reads);
    benchmark::DoNotOptimize(context.progress().size());
  }
}
BENCHMARK(BM_ContentContext);

// The path of a fact delivery: one context per listener from shared values.
void BM_RuleContextShared(benchmark::State& state) {
  Delivery delivery;
  // Made once, before timing starts, so an iteration pays for building the context and assigning
  // the shared values, not for copying them.
  Shared shared(delivery);
  ContentInstance instance = source();
  auto snapshot = build();
  Rng rng(1);
  for (auto _ : state) {
    RuleContext context(instance, snapshot, shared.stats, rng);
    fill(context, shared);
    benchmark::DoNotOptimize(context.stats->get("atk"));
  }
}
BENCHMARK(BM_RuleContextShared);

// The same with every dictionary deep-copied per hook, as a copying context would.
void BM_RuleContextDeepCopies(benchmark::State& state) {
  Delivery delivery;
  ContentInstance instance = source();
  auto snapshot = build();
  Rng rng(1);
  for (auto _ : state) {
    RuleContext context(instance, snapshot, delivery.stats, rng);
    // Building this inside the loop is the one step that BM_RuleContextShared does not repeat per
    // hook. The gap between the two results is therefore mainly the price of copying, and freeing,
    // the seven values.
    Shared copies(delivery);
    fill(context, copies);
    benchmark::DoNotOptimize(context.stats->get("atk"));
  }
}
BENCHMARK(BM_RuleContextDeepCopies);

void BM_AdjustmentContextShared(benchmark::State& state) {
  Delivery delivery;
  Shared shared(delivery);
  // The query is frozen once for all iterations, as one query is put to many sources.
  Frozen<Query> query = Query{{"actor_id", "player"}, {"target_id", "enemy"}, {"damage_type", "physical"}};
  ContentInstance instance = source();
  auto snapshot = build();
  Rng rng(1);
  for (auto _ : state) {
    AdjustmentContext context(instance, snapshot, shared.stats, rng, query, 120.0);
    fill(context, shared);
    benchmark::DoNotOptimize(context.subject().target_id());
  }
}
BENCHMARK(BM_AdjustmentContextShared);

void BM_ModifierContext(benchmark::State& state) {
  Delivery delivery;
  // Frozen before the loop, so the stats are copied once. This context gets all it needs through
  // its constructor, which is why fill is not called here.
  Frozen<StatMap> originals = delivery.stats;
  ContentInstance instance = source();
  auto snapshot = build();
  // These and the checks below are handed over by address and kept across iterations, so an
  // iteration does not pay for creating or freeing them.
  Dict resources, progress;
  std::vector<ThresholdCheck> checks;
  for (auto _ : state) {
    ModifierContext context(instance, snapshot, originals, 300, 40, 120, 9, &resources, &progress, &checks);
    benchmark::DoNotOptimize(context.original_values().get("atk"));
  }
}
BENCHMARK(BM_ModifierContext);

// A build of 40 talents over the vocabulary, 10 actions and 6 items.
void BM_BuildSnapshot(benchmark::State& state) {
  std::vector<std::unique_ptr<ContentDefinition>> definitions;
  std::vector<ContentInstance> instances;
  const auto& tags = BuildTags::tag_labels();
  for (int i = 0; i < 56; ++i) {
    auto definition = std::make_unique<ContentDefinition>();
    definition->id = wf::printf_format("C%02d", i);
    // Indices 0 to 39 are talents, 40 to 49 actions and 50 to 55 equipment. The later loops depend
    // on this layout when they name actions by number.
    definition->kind = i < 40
                           ? ContentDefinition::Kind::TALENT
                           : (i < 50 ? ContentDefinition::Kind::ACTION : ContentDefinition::Kind::EQUIPMENT);
    if (i < 40) definition->tags = {tags[i % tags.size()].first, tags[(i + 3) % tags.size()].first};
    // The reference is used within this iteration alone, because the next emplace_back may move
    // the vector's elements.
    ContentInstance& instance = instances.emplace_back();
    instance.order = i + 1;
    instance.uid = wf::printf_format("i%08d", i + 1);
    instance.definition_id = definition->id;
    // Half of the six items are equipped: 50, 52 and 54.
    instance.equipped = i >= 50 && i % 2 == 0;
    // The definition is moved away here, so its id had to be copied into the instance before this.
    definitions.push_back(std::move(definition));
  }
  ContentRegistry registry;
  registry.commit(std::move(definitions));
  BuildSnapshot::Input input;
  // Pointers to the instances are taken only now that the vector has stopped growing; collected in
  // the loop above, they could dangle after a reallocation.
  for (ContentInstance& instance : instances) {
    input.instances.push_back(&instance);
    // Every instance names a definition committed just above, so the lookup finds one. The
    // registry must outlive the input, which keeps the pointers.
    const ContentDefinition* definition = registry.find(instance.definition_id);
    if (definition->kind == ContentDefinition::Kind::TALENT)
      input.active_sources.push_back({&instance, definition});
    if (definition->kind == ContentDefinition::Kind::EQUIPMENT)
      input.items.push_back({&instance, ItemCategory::WEAPON});
  }
  // Puts eight of the ten actions, C40 to C47, in the loadout; the other two are owned but not on
  // it.
  for (int i = 0; i < 8; ++i)
    input.loadout.push_back({.id = wf::printf_format("C%02d", 40 + i), .category = "attack"});
  // The input is prepared once and reused, so the time covers making the snapshot and releasing
  // it.
  for (auto _ : state) benchmark::DoNotOptimize(BuildSnapshot::make(input, registry));
}
BENCHMARK(BM_BuildSnapshot);

}  // namespace
}  // namespace wf
