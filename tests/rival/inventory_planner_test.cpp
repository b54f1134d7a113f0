#include "rival/inventory_planner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/game_engine.h"
#include "fixtures/engine_fixture.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/event_node.h"
#include "model/definitions/merchant_definition.h"
#include "model/records/game_fact.h"
#include "model/records/merchant_offer.h"
#include "model/records/rule_effect.h"
#include "model/records/value_modifier.h"
#include "platform/value.h"
#include "rival/event_policy.h"
#include "run/event_instance.h"
#include "run/merchant_controller.h"
#include "run/pending_reward.h"
#include "session/game_command.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using Quality = ItemDefinition::ItemQuality;

// Grows strength by 5 on every use: a consumable with a growth use.
struct GrowthTonic : ConsumableDefinition {
  EffectList used(const RuleContext&) const override { return {RuleEffect::grow(Id("strength"), 5)}; }
};

Value command(const char* op, Array args = {}) {
  return GameCommand::make(op, std::move(args));
}

// Hp salves of grades C (two kinds) and B, an mp-only ether of grade A, an
// elixir that recovers both, two kinds of plain pebbles, the growth tonic;
// a blade (strength +50), an axe (strength +100) and a ring (luck only).
// The player: 1000 hp, 100 mp, no attributes (which would add to both), one
// equipment slot.
struct Bag {
  Bag() {
    consumable("item.salve.c", Quality::C, {"hp"});
    consumable("item.salve.c2", Quality::C, {"hp"});
    consumable("item.salve.b", Quality::B, {"hp"});
    consumable("item.ether", Quality::A, {"mp"});
    consumable("item.elixir", Quality::C, {"hp", "mp"});
    consumable("item.pebble", Quality::D, {});
    consumable("item.shell", Quality::C, {});
    GrowthTonic& tonic = f.content.define<GrowthTonic>("item.tonic");
    tonic.stackable = true;
    equipment("item.blade", Quality::C, ValueModifier::flat(Id("strength"), 50));
    equipment("item.axe", Quality::C, ValueModifier::flat(Id("strength"), 100));
    equipment("item.ring", Quality::B, ValueModifier::flat(Id("luck"), 5));
  }
  void consumable(const char* id, Quality quality, std::vector<Id> recovers) {
    ConsumableDefinition& item = f.content.define<ConsumableDefinition>(id);
    item.item_quality = quality;
    item.stackable = true;
    item.recovery_resources = std::move(recovers);
    item.shop_price = 10.0;
    item.shop_stock = 3;
  }
  void equipment(const char* id, Quality quality, ValueModifier term) {
    EquipmentDefinition& item = f.content.define<EquipmentDefinition>(id);
    item.item_quality = quality;
    item.stat_modifiers = {std::move(term)};
    item.shop_price = 20.0;
    item.shop_stock = 1;
  }
  GameEngine& start(double slots = 8) {
    GameEngine& engine = f.start(7);
    engine.state.player().stats.base = {{"hp_max", 1000}, {"mp_max", 100},        {"strength", 0},
                                        {"agility", 0},   {"intelligence", 0},   {"inventory_slots", slots},
                                        {"equipment_slots", 1}, {"roulette_capacity", 10}};
    engine.rebuild();
    vitals(1000, 100);
    return engine;
  }
  void vitals(double hp, double mp) {
    f.engine().state.player().hp = hp;
    f.engine().state.player().mp = mp;
  }
  // An owned item in the inventory's order, as a delivery leaves it.
  std::string hold(const char* id, int64_t quantity = 1, bool equipped = false) {
    GameState& state = f.engine().state;
    const InstanceRef instance = f.own(id);
    instance->quantity = quantity;
    instance->equipped = equipped;
    state.item_order.edit().push_back(instance->uid);
    state.note_order_appended(instance->uid);
    f.engine().rebuild();
    return instance->uid;
  }
  void offer_reward(const char* uid, const char* id) {
    PendingReward reward;
    reward.uid = uid;
    reward.item_id = id;
    f.engine().state.rewards.push_back(std::move(reward));
  }
  // The answer, checked to change nothing of the run and to come out the same twice.
  Value ask() {
    GameEngine& engine = f.engine();
    Bytes before, after;
    const int64_t generator = engine.rng.state();
    engine.encode_checkpoint(before);
    const Value first = InventoryPlanner::next_command(engine, engine.view());
    EXPECT_EQ(InventoryPlanner::next_command(engine, engine.view()), first);
    engine.encode_checkpoint(after);
    EXPECT_EQ(before, after);
    EXPECT_EQ(engine.rng.state(), generator);
    return first;
  }
  EngineFixture f;
};

TEST(InventoryPlanner, DrinksTheBestPotionForTheMostPressingNeed) {
  struct Held {
    const char* id;
    int64_t quantity;
  };
  struct Case {
    const char* name;
    double hp, mp;
    std::vector<Held> held;
    int expected;  // index into held; -1 for no command
  };
  const std::vector<Case> cases = {
      {"the better grade first", 400, 100, {{"item.salve.c", 1}, {"item.salve.b", 1}}, 1},
      {"equal grades: the bigger stack", 400, 100, {{"item.salve.c", 1}, {"item.salve.c2", 3}}, 1},
      {"equal stacks: the first owned", 400, 100, {{"item.salve.c", 2}, {"item.salve.c2", 2}}, 0},
      {"hp need over a better mp potion", 400, 10, {{"item.ether", 1}, {"item.salve.c", 1}}, 1},
      {"hp at half is no need", 500, 100, {{"item.salve.b", 1}}, -1},
      {"an mp-only potion as soon as mp is missing", 1000, 99, {{"item.ether", 1}}, 0},
      {"a potion of both not for a little mp", 1000, 60, {{"item.elixir", 1}}, -1},
      {"a potion of both below half mp", 1000, 40, {{"item.elixir", 1}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bag bag;
    bag.start();
    std::vector<std::string> uids;
    for (const Held& held : c.held) uids.push_back(bag.hold(held.id, held.quantity));
    bag.vitals(c.hp, c.mp);
    EXPECT_EQ(bag.ask(), c.expected < 0 ? Value(Dict()) : command("use", {uids[static_cast<size_t>(c.expected)]}));
  }
}

}  // namespace
}  // namespace wf
