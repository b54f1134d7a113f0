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
#include "model/definitions/scroll_definition.h"
#include "model/records/game_fact.h"
#include "model/records/merchant_offer.h"
#include "model/records/rule_effect.h"
#include "model/records/value_modifier.h"
#include "platform/value.h"
#include "rival/event_policy.h"
#include "run/event_instance.h"
#include "run/merchant_controller.h"
#include "run/pending_reward.h"
#include "run/merchant_instance.h"
#include "run/run_history.h"
#include "session/game_command.h"
#include "fixtures/fixture_sure_hit.h"
#include "support/content_harness.h"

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

// A merchant of these offers and the event whose start node is its stall.
void define_market(fixtures::ContentFixture& content, const char* id, std::vector<MerchantOffer> offers) {
  content.define<MerchantDefinition>(id).offers = std::move(offers);
  EventDefinition& market = content.define<EventDefinition>(std::string("event.") + id);
  market.nodes[Id("start")] = EventNode::make("集市。");
  market.nodes[Id("start")]->merchant_id = id;
}

// The player stands at the merchant's stall on stage 1 with this much gold.
MerchantInstance& visit(GameEngine& engine, const char* id, double gold) {
  engine.state.journey.stage = 1;
  engine.state.player().gold = gold;
  auto event = std::make_shared<EventInstance>();
  event->uid = engine.state.next_uid();
  event->definition_id = std::string("event.") + id;
  event->node = "start";
  engine.state.events.instances = {event};
  engine.state.events.active_uid = event->uid;
  MerchantController::prepare(engine, *event);
  return *MerchantController::current(engine);
}

// The answer, checked to change nothing of the run and to come out the same twice.
Value ask(GameEngine& engine) {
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

// Hp salves of grades C (two kinds) and B, an mp-only ether of grade A, an
// elixir that recovers both, two kinds of plain pebbles, the growth tonic;
// a blade (strength +50), an axe (strength +100) and a ring (luck only); the
// roadside merchant (blade 20, axe 30), the apothecary (salves B 12, C 10) and
// the potion-growing talent. The player: 1000 hp, 100 mp, no attributes (which would add to both), one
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
    define_market(f.content, EventPolicy::EQUIPMENT, {MerchantOffer("O.blade", "item.blade", 20, 1),
                                      MerchantOffer("O.axe", "item.axe", 30, 1)});
    define_market(f.content, EventPolicy::APOTHECARY, {MerchantOffer("O.salve.b", "item.salve.b", 12, 5),
                                       MerchantOffer("O.salve.c", "item.salve.c", 10, 5)});
    f.content.talent({.id = "T140"});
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
    item.sale_price = 5;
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
  Value ask() { return wf::ask(f.engine()); }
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

// A use that consumed nothing (one a talent paid for, say) is not made again
// in the next decision, however available it stays; once the facts are
// forgotten, as the simulator forgets them at a commit, it is made again.
TEST(InventoryPlanner, DoesNotRepeatAUseThatConsumedNothing) {
  Bag bag;
  GameEngine& engine = bag.start();
  const std::string tonic = bag.hold("item.tonic", 2);
  const std::string pebble = bag.hold("item.pebble");
  const Value use = command("use", {tonic, ""});
  EXPECT_EQ(bag.ask(), use);
  auto used = [&](const std::string& uid, int64_t consumed) {
    ASSERT_EQ(bag.f.command({RuleEffect::publish(std::make_shared<GameFact>(
                  GameFact::ITEM_USED, Dict{{"uid", uid}, {"consumed", consumed}}))}),
              Err::OK);
  };
  used(tonic, 0);
  EXPECT_EQ(bag.ask(), Value(Dict()));
  used(tonic, 1);
  EXPECT_EQ(bag.ask(), use);
  used(pebble, 0);
  EXPECT_EQ(bag.ask(), use);
  used(tonic, 0);
  engine.forget_last_facts();
  EXPECT_EQ(bag.ask(), use);
}

// During a battle only potions are drunk: no spare is dropped, nothing
// claimed, worn or bought.
TEST(InventoryPlanner, DuringABattleOnlyDrinks) {
  Bag bag;
  bag.start(3);
  bag.hold("item.pebble");
  bag.hold("item.shell");
  const std::string salve = bag.hold("item.salve.c");
  bag.hold("item.blade");
  bag.offer_reward("r1", "item.axe");
  bag.f.start_battle();
  EXPECT_EQ(bag.ask(), Value(Dict()));
  bag.vitals(100, 100);
  EXPECT_EQ(bag.ask(), command("use", {salve}));
}

// With no free slot and more than two spares, the spare of the lowest keep
// rank goes: neither healing nor mana, then the smaller stack, then the lower
// grade; with two spares, or a free slot, none goes.
TEST(InventoryPlanner, DropsTheSpareOfTheLowestKeepRankOnlyWhenThePackIsFull) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, int64_t>> held;
    double slots;
    int dropped;  // -1: none
  };
  const std::vector<Case> cases = {
      {"plain before healing", {{"item.salve.c", 1}, {"item.pebble", 3}, {"item.ether", 1}}, 3, 1},
      {"the smaller stack", {{"item.shell", 2}, {"item.pebble", 1}, {"item.salve.c", 1}}, 3, 1},
      {"the lower grade", {{"item.pebble", 1}, {"item.shell", 1}, {"item.salve.c", 1}}, 3, 0},
      {"equal keep ranks: the last of them", {{"item.shell", 1}, {"item.shell", 1}, {"item.salve.c", 1}}, 3, 1},
      {"a free slot", {{"item.pebble", 1}, {"item.shell", 1}, {"item.salve.c", 1}}, 4, -1},
      {"two spares", {{"item.pebble", 1}, {"item.shell", 1}, {"item.blade", 1}}, 3, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bag bag;
    bag.start(c.slots);
    std::vector<std::string> uids;
    for (const auto& [id, quantity] : c.held) uids.push_back(bag.hold(id, quantity));
    const Value answer = bag.ask();
    if (c.dropped < 0) {
      EXPECT_NE(GameCommand::op_of(answer), "discard_item");
    } else {
      EXPECT_EQ(answer, command("discard_item", {uids[static_cast<size_t>(c.dropped)]}));
    }
  }
}

// Rewards: growth first, then healing, then equipment by its rank, then plain
// consumables; clutter in a nearly full pack, and what does not fit without a
// weaker piece to make room, are given up.
TEST(InventoryPlanner, ClaimsTheBestRewardOrGivesThemUp) {
  struct Case {
    const char* name;
    std::vector<const char*> held;
    double slots;
    std::vector<const char*> rewards;
    Value expected;  // "r<index>" claims, or another command
  };
  const std::vector<Case> cases = {
      {"growth before healing and equipment", {}, 8, {"item.pebble", "item.axe", "item.salve.c", "item.tonic"},
       command("claim", {"r3"})},
      {"healing before equipment", {}, 8, {"item.axe", "item.salve.c"}, command("claim", {"r1"})},
      {"the stronger piece", {}, 8, {"item.ring", "item.blade", "item.axe"}, command("claim", {"r2"})},
      {"a plain consumable when room is plenty", {}, 8, {"item.pebble"}, command("claim", {"r0"})},
      {"clutter in a pack with one free slot", {"item.shell", "item.salve.c2"}, 3, {"item.pebble"},
       command("rewards_done")},
      {"an id held already stacks", {"item.pebble", "item.shell"}, 3, {"item.pebble"}, command("claim", {"r0"})},
      {"no room and nothing weaker to give up", {"item.axe"}, 1, {"item.blade"}, command("rewards_done")},
      {"no room: the weaker piece goes", {"item.blade"}, 1, {"item.axe"}, Value()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bag bag;
    bag.start(c.slots);
    std::vector<std::string> uids;
    for (const char* id : c.held) uids.push_back(bag.hold(id));
    for (size_t i = 0; i < c.rewards.size(); ++i) bag.offer_reward(("r" + std::to_string(i)).c_str(), c.rewards[i]);
    EXPECT_EQ(bag.ask(), c.expected.is_null() ? command("discard_item", {uids[0]}) : c.expected);
  }
}

// Wearing: the strongest piece that is not denied goes on while a slot is
// free; with the slots taken a stronger one takes the weakest's place (off
// first); one piece over the slots comes off.
TEST(InventoryPlanner, WearsTheStrongestPieceAndTakesOffTheWeakest) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, bool>> held;  // id, worn
    double equipment_slots;
    Value (*expected)(const std::vector<std::string>& uids);
  };
  const std::vector<Case> cases = {
      {"the strongest on", {{"item.ring", false}, {"item.axe", false}, {"item.blade", false}}, 1,
       [](const auto& uids) { return command("equip", {uids[1], true}); }},
      {"a stronger piece: the weaker off", {{"item.blade", true}, {"item.axe", false}}, 1,
       [](const auto& uids) { return command("equip", {uids[0], false}); }},
      {"a weaker piece stays off", {{"item.axe", true}, {"item.blade", false}}, 1,
       [](const auto&) { return Value(Dict()); }},
      {"over the slots: the weakest off", {{"item.axe", true}, {"item.ring", true}, {"item.blade", true}}, 2,
       [](const auto& uids) { return command("equip", {uids[1], false}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bag bag;
    GameEngine& engine = bag.start();
    std::vector<std::string> uids;
    for (const auto& [id, worn] : c.held) uids.push_back(bag.hold(id, 1, worn));
    engine.state.player().stats.base.set("equipment_slots", c.equipment_slots);
    engine.rebuild();
    EXPECT_EQ(bag.ask(), c.expected(uids));
  }
}

// Equipment is rated against the bare player: a piece's gain is the same
// whether it is worn or not, and what is worn does not lower another's.
TEST(InventoryPlanner, RatesEquipmentAgainstThePlayerWithoutAny) {
  Bag bag;
  GameEngine& engine = bag.start();
  const std::string axe = bag.hold("item.axe", 1, true);
  const std::string blade = bag.hold("item.blade");
  InventoryPlanner planner(engine, engine.view());
  // Strength 0 counts as 1: +100 is a gain of 100, the raw sum 100.
  EXPECT_EQ(planner.equipment_rank(*engine.state.find_instance(axe)), (RankArray{100, 1, 100}));
  EXPECT_EQ(planner.equipment_rank(*engine.state.find_instance(blade)), (RankArray{50, 1, 50}));
}

// At the roadside merchant: the first purchase of a visit needs gold for its
// two cheapest units; the best piece the rival does not own is bought, and
// without room a weaker piece is sold for it; once bought from in this stage,
// never again.
TEST(InventoryPlanner, BuysAtTheRoadsideByRankOncePerStage) {
  struct Case {
    const char* name;
    double gold;
    const char* owned;
    int64_t purchases;
    bool bought_here;
    const char* expected;  // the offer bought, "sell" for the owned piece; null for nothing
    bool full = false;     // no free slot
  };
  const std::vector<Case> cases = {
      {"the stronger piece", 50, nullptr, 0, false, "O.axe"},
      {"one unit affordable is not enough at first", 45, nullptr, 0, false, nullptr},
      {"after a first purchase one unit will do", 25, nullptr, 1, false, "O.blade"},
      {"an owned id is never bought (a slot is free)", 50, "item.axe", 0, false, "O.blade"},
      {"bought from in this stage", 50, nullptr, 0, true, nullptr},
      {"no room: the weaker piece goes for a stronger offer", 50, "item.blade", 0, false, "sell", true},
      {"no room and no weaker piece: nothing", 50, "item.axe", 0, false, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bag bag;
    GameEngine& engine = bag.start();
    engine.state.player().stats.base.set("equipment_slots", 2);
    const std::string owned = c.owned ? bag.hold(c.owned, 1, true) : "";
    if (c.full) {
      engine.state.player().stats.base.set("inventory_slots", 1);
      engine.rebuild();
    }
    MerchantInstance& stall = visit(engine, EventPolicy::EQUIPMENT, c.gold);
    stall.purchases = c.purchases;
    if (c.bought_here)
      engine.state.history.rival_purchases.set(RunHistory::purchase_key(1, Id(EventPolicy::EQUIPMENT)), true);
    const Value answer = bag.ask();
    if (!c.expected) {
      EXPECT_EQ(answer, Value(Dict()));
    } else if (std::string(c.expected) == "sell") {
      EXPECT_EQ(answer, command("sell", {owned}));
    } else {
      EXPECT_EQ(answer, command("buy", {stall.uid, c.expected}));
    }
  }
}

// The potion seeker at the apothecary: short of four healing potions it buys
// the wanted supply; holding exactly four it buys a fifth usable one, the
// cheapest; holding five it drinks one there.
TEST(InventoryPlanner, APotionSeekerFillsItsStockBuysAFifthAndDrinksTheSurplus) {
  struct Case {
    const char* name;
    bool seeker;
    int64_t held;
    const char* expected;  // offer bought; "use" drinks the held stack
  };
  const std::vector<Case> cases = {
      {"short of the reserve: the better grade", true, 2, "O.salve.b"},
      {"at the reserve: the cheapest fifth", true, 4, "O.salve.c"},
      {"over the reserve: drinks", true, 5, "use"},
      {"no seeker at the reserve buys nothing", false, 4, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bag bag;
    bag.start();
    if (c.seeker) bag.hold("T140");
    const std::string stack = bag.hold("item.salve.c2", c.held);
    MerchantInstance& stall = visit(bag.f.engine(), EventPolicy::APOTHECARY, 100);
    const Value answer = bag.ask();
    if (!c.expected) {
      EXPECT_EQ(answer, Value(Dict()));
    } else if (std::string(c.expected) == "use") {
      EXPECT_EQ(answer, command("use", {stack}));
    } else {
      EXPECT_EQ(answer, command("buy", {stall.uid, c.expected}));
    }
  }
}

// At the scrollwright: of the scrolls whose action fits the wheel, has damage
// per spin and can be paid for, the one of the highest dps is bought.
TEST(InventoryPlanner, BuysTheScrollOfTheHighestDamagePerSpin) {
  struct Scroll {
    const char* id;
    double damage;
    int64_t capacity = 1;
    double mp = 0;
  };
  struct Case {
    const char* name;
    std::vector<Scroll> scrolls;
    int expected;  // index of the scroll bought; -1 for none
  };
  const std::vector<Case> cases = {
      {"the highest dps", {{"s.small", 100}, {"s.big", 400}, {"s.mid", 200}}, 1},
      {"first of equals", {{"s.one", 200}, {"s.two", 200}}, 0},
      {"too wide for the wheel", {{"s.wide", 900, 20}, {"s.small", 100}}, 1},
      {"more mana than held", {{"s.dear", 900, 1, 500}, {"s.small", 100}}, 1},
      {"no damage", {{"s.none", 0}, {"s.zero", 0}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::ContentHarness h;
    h.player_stats.set(Id("inventory_slots"), 8);
    std::vector<MerchantOffer> offers;
    for (const Scroll& row : c.scrolls) {
      fixtures::SureHitAction& action = h.action(Id(std::string("action.") + row.id), row.damage);
      action.base_capacity = row.capacity;
      action.mp_cost = row.mp;
      ScrollDefinition& scroll = h.fixture().content.define<ScrollDefinition>(row.id);
      scroll.learned_action = action.id;
      offers.emplace_back(Id(std::string("O.") + row.id), Id(row.id), 10, 1);
    }
    define_market(h.fixture().content, EventPolicy::SCROLLWRIGHT, std::move(offers));
    GameEngine& engine = h.start();
    const std::string stall = visit(engine, EventPolicy::SCROLLWRIGHT, 100).uid;
    const Value answer = ask(engine);
    EXPECT_EQ(answer, c.expected < 0 ? Value(Dict())
                                     : command("buy", {stall, std::string("O.") +
                                                                  c.scrolls[static_cast<size_t>(c.expected)].id}));
  }
}

}  // namespace
}  // namespace wf
