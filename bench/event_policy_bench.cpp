// The rival's event policy over the shipped catalog at a late-run state: a
// stage-3 hero holding the potion-growing talent, ten pieces of equipment and
// ten kinds of consumables, with no gold, so that every merchant entry is
// weighed in full (the healing-only visit, the need, the whole visit). One
// entry choice among every shipped merchant event, a battle and an ordinary
// event; and one choice in the first shipped event that offers several.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "bench_shipped.h"
#include "engine/game_engine.h"
#include "model/definitions/battle_event_definition.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/event_node.h"
#include "model/definitions/merchant_event_definition.h"
#include "rival/event_policy.h"
#include "run/event_controller.h"
#include "run/event_instance.h"

namespace wf {
namespace {

const Id HERO("bench.policy_hero");

const ContentRegistry& shipped() {
  // Built on the first call and then shared by both benchmarks, always before their timed loops,
  // so loading the catalog is in neither figure.
  static const ContentRegistry registry =
      bench::committed_with_hero(bench::shipped_definitions(), HERO, {{"hp_max", 1000}, {"inventory_slots", 40}});
  return registry;
}

std::unique_ptr<GameEngine> late_engine() {
  const ContentRegistry& registry = shipped();
  std::unique_ptr<GameEngine> engine = bench::hero_engine(registry, 41, HERO, {{"hp_max", 1000}}, {});
  GameState& run = engine->state;
  run.journey.stage = 3;
  run.completed_steps = 40;
  run.instances.push_back(run.make_numbered(Id("T140"), Id("player")));
  for (ContentDefinition::Kind kind : {ContentDefinition::Kind::EQUIPMENT, ContentDefinition::Kind::CONSUMABLE}) {
    const auto& items = registry.by_kind(kind);
    // Takes the first ten definitions in registry order, or all of them when the catalog has fewer
    // of that kind.
    for (size_t i = 0; i < std::min<size_t>(10, items.size()); ++i)
      run.instances.push_back(run.make_numbered(items[i]->id, Id("player")));
  }
  // The items were pushed straight into the state's list, so the rebuild has to follow the last of
  // them.
  engine->rebuild();
  return engine;
}

Value entry(const EventDefinition& event, int64_t index) {
  return Dict{{"kind", "event"},
              {"category", event.entry_category},
              {"uid", "bench.entry." + std::to_string(index)},
              {"id", event.id}};
}

// One pass in registry order that takes every merchant event but only the first battle and the
// first event that is neither. With battle, merchant, battle, ordinary in the catalog, the second
// battle is passed over and the list ends up with four entries, counting the boss.
Value late_entries(const ContentRegistry& registry) {
  Array entries;
  bool battle = false, ordinary = false;
  for (const ContentDefinition* definition : registry.by_kind(ContentDefinition::Kind::EVENT)) {
    const auto* event = dynamic_cast<const EventDefinition*>(definition);
    if (!event) continue;
    const bool merchant = dynamic_cast<const MerchantEventDefinition*>(event) != nullptr;
    const bool fight = dynamic_cast<const BattleEventDefinition*>(event) != nullptr;
    // The entry's index is the list's size before the push, so uids run bench.entry.0,
    // bench.entry.1 and on without gaps for skipped events.
    if (merchant || (fight && !battle) || (!fight && !merchant && !ordinary))
      entries.push_back(entry(*event, static_cast<int64_t>(entries.size())));
    // The flags change only after the test above; set any earlier, they would shut out the very
    // first battle or ordinary event.
    battle = battle || fight;
    ordinary = ordinary || (!fight && !merchant);
  }
  // Added whatever the catalog holds, so the list is never empty; the "entries" counter includes
  // it.
  entries.push_back(Dict{{"kind", "boss"}});
  return entries;
}

// Times each call; the slowest single one is printed beside the mean.
template <class Call>
void timed(benchmark::State& state, Call call) {
  int64_t worst = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(call());
    const auto spent = std::chrono::steady_clock::now() - begin;
    // The cast drops fractions: a slowest call of 12.9 us shows as 12, and one below a microsecond
    // as 0.
    worst = std::max<int64_t>(worst, std::chrono::duration_cast<std::chrono::microseconds>(spent).count());
  }
  state.counters["worst_us"] = static_cast<double>(worst);
}

void BM_RivalEntryChoice(benchmark::State& state) {
  std::unique_ptr<GameEngine> engine = late_engine();
  const Value entries = late_entries(engine->registry);
  // The entries and the view are made once, ahead of the loop, so the time is that of the policy's
  // choice alone.
  const Value view = engine->view();
  timed(state, [&] { return EventPolicy::entry(*engine, entries, view); });
  state.counters["entries"] = static_cast<double>(entries.as_array().size());
  if (!engine->error_message.empty()) state.SkipWithError(engine->error_message.c_str());
}
BENCHMARK(BM_RivalEntryChoice)->Unit(benchmark::kMicrosecond);

void BM_RivalEventChoice(benchmark::State& state) {
  std::unique_ptr<GameEngine> engine = late_engine();
  for (const ContentDefinition* definition : engine->registry.by_kind(ContentDefinition::Kind::EVENT)) {
    const auto* event = dynamic_cast<const EventDefinition*>(definition);
    // A definition that is not an EventDefinition leaves node null, and the next line skips it
    // along with events whose entry node has fewer than two choices.
    const EventNode* node = event ? event->find_node(event->entry_node) : nullptr;
    if (!node || node->choices.size() < 2) continue;
    auto instance = std::make_shared<EventInstance>();
    instance->uid = "bench.event";
    instance->definition_id = event->id;
    instance->node = event->entry_node;
    engine->state.events.instances.push_back(instance);
    // The instance must be in the list and named active before current_view() is asked below, as
    // the view is taken from the engine's state.
    engine->state.events.active_uid = instance->uid;
    break;
  }
  const Value current = EventController::current_view(*engine);
  timed(state, [&] { return EventPolicy::choice(*engine, current, 1000); });
  // An empty view marks the run as failed, so that its time is not read as that of a real choice.
  if (current.as_dict().empty()) state.SkipWithError("no shipped event with choices");
}
BENCHMARK(BM_RivalEventChoice)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
