// The rival's inventory planner over the shipped catalog at a late-run state:
// a stage-3 hero holding the potion-growing talent, wearing ten pieces of
// equipment in its ten slots and holding four field healing potions (the
// reserve) in a pack with no free slot, with gold to spend, standing at each
// shipped merchant in turn. Nothing is drunk or worn, so the whole purchase
// selection runs: every offer that wants room weighs the weakest piece; at the
// scrollwright, given one free slot, each scroll is estimated on a projection
// engine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "bench_shipped.h"
#include "engine/game_engine.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/merchant_event_definition.h"
#include "rival/event_policy.h"
#include "rival/inventory_planner.h"
#include "run/event_instance.h"
#include "run/inventory_rules.h"
#include "run/merchant_controller.h"
#include "session/game_command.h"

namespace wf {
namespace {

const Id HERO("bench.inventory_hero");

const ContentRegistry& shipped() {
  static const ContentRegistry registry = bench::committed_with_hero(
      bench::shipped_definitions(), HERO, {{"hp_max", 1000}, {"mp_max", 100}, {"equipment_slots", 10}, {"roulette_capacity", 10}});
  return registry;
}

// The hero at the merchant, the pack full; null when the catalog has no event of that merchant.
std::unique_ptr<GameEngine> late_engine(Id merchant_id, int64_t free_slots) {
  const ContentRegistry& registry = shipped();
  std::unique_ptr<GameEngine> engine =
      bench::hero_engine(registry, 41, HERO, {{"hp_max", 1000}, {"mp_max", 100}, {"equipment_slots", 10}, {"roulette_capacity", 10}}, {});
  GameState& run = engine->state;
  run.journey.stage = 3;
  run.completed_steps = 40;
  run.player().gold = 5000;
  auto hold = [&run](Id id, int64_t quantity, bool worn) {
    InstanceRef instance = run.make_numbered(id, Id("player"));
    instance->quantity = quantity;
    instance->equipped = worn;
    run.instances.push_back(instance);
    run.item_order.edit().push_back(instance->uid);
    run.note_order_appended(instance->uid);
  };
  run.instances.push_back(run.make_numbered(Id("T140"), Id("player")));
  const auto& equipment = registry.by_kind(ContentDefinition::Kind::EQUIPMENT);
  for (size_t i = 0; i < std::min<size_t>(10, equipment.size()); ++i) hold(equipment[i]->id, 1, true);
  size_t kinds = 0;
  for (const ContentDefinition* item : registry.by_kind(ContentDefinition::Kind::CONSUMABLE))
    if (kinds < 2 && EventPolicy::is_field_healing(*item)) hold(item->id, 1 + 2 * static_cast<int64_t>(kinds++), false);
  engine->rebuild();
  run.player().stats.base.set("inventory_slots",
                              InventoryRules::used_space(*engine) + static_cast<double>(free_slots));
  engine->rebuild();
  run.player().hp = run.player().stats.value(Id("hp_max"));
  run.player().mp = run.player().stats.value(Id("mp_max"));
  for (const ContentDefinition* definition : registry.by_kind(ContentDefinition::Kind::EVENT)) {
    const auto* event = dynamic_cast<const MerchantEventDefinition*>(definition);
    if (!event || event->merchant_id != merchant_id) continue;
    auto instance = std::make_shared<EventInstance>();
    instance->uid = run.next_uid();
    instance->definition_id = event->id;
    instance->node = event->entry_node;
    run.events.instances = {instance};
    run.events.active_uid = instance->uid;
    MerchantController::prepare(*engine, *instance);
    if (MerchantController::current(*engine)) return engine;
  }
  return nullptr;
}

void BM_RivalInventoryAtMerchant(benchmark::State& state, const char* merchant, int64_t free_slots) {
  std::unique_ptr<GameEngine> engine = late_engine(Id(merchant), free_slots);
  if (!engine) {
    state.SkipWithError("no shipped event of that merchant");
    return;
  }
  const Value view = engine->view();
  int64_t worst = 0;
  Value answer;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    answer = InventoryPlanner::next_command(*engine, view);
    benchmark::DoNotOptimize(answer);
    const auto spent = std::chrono::steady_clock::now() - begin;
    worst = std::max<int64_t>(worst, std::chrono::duration_cast<std::chrono::microseconds>(spent).count());
  }
  state.counters["worst_us"] = static_cast<double>(worst);
  state.counters["offers"] = static_cast<double>(view["merchant"]["goods"].as_array().size());
  state.counters["free_slots"] = static_cast<double>(view["inventory"]["free"].as_int());
  state.SetLabel(GameCommand::op_of(answer));
  if (!engine->error_message.empty()) state.SkipWithError(engine->error_message.c_str());
}
BENCHMARK_CAPTURE(BM_RivalInventoryAtMerchant, roadside, EventPolicy::EQUIPMENT, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RivalInventoryAtMerchant, apothecary, EventPolicy::APOTHECARY, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RivalInventoryAtMerchant, scrollwright, EventPolicy::SCROLLWRIGHT, 1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
