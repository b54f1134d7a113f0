#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_items.h"
#include "model/definitions/consumable_definition.h"
#include "run/inventory_controller.h"
#include "run/inventory_rules.h"

namespace wf {
namespace {

using fixtures::POTION;
using fixtures::SWORD;
using fixtures::TONIC;

struct Inventory : ::testing::Test {
  Inventory() {
    fixtures::add_item_fixtures(f.content);
    f.content.define<ConsumableDefinition>("I.elixir").use_on_claim = true;
  }
  GameEngine& start(double slots = 6) {
    GameEngine& engine = f.start();
    engine.state.player().stats.base = {{"inventory_slots", slots}, {"equipment_slots", 6}};
    engine.rebuild();
    return engine;
  }
  InstanceRef carry(Id id, int64_t quantity = 1, Id owner = "player") {
    InstanceRef item = f.own(id, owner);
    item->quantity = quantity;
    f.engine().state.item_order.push_back(item->uid);
    f.engine().state.renew_holdings();
    return item;
  }
  const ItemDefinition& item(Id id) { return *f.engine().registry.find_as<ItemDefinition>(id); }
  fixtures::EngineFixture f;
};

TEST_F(Inventory, SpaceStacksAndFreeSlots) {
  GameEngine& engine = start();
  for (int i = 0; i < 5; ++i) carry(TONIC);
  EXPECT_TRUE(InventoryRules::can_receive(engine, item(TONIC)));  // 5 + 1 <= 6
  carry(TONIC);
  EXPECT_FALSE(InventoryRules::can_receive(engine, item(TONIC)));
  EXPECT_FALSE(InventoryRules::can_receive(engine, item(POTION)));
  EXPECT_TRUE(InventoryRules::can_receive(engine, item("I.elixir")));  // used on claim: no space
  EXPECT_EQ(InventoryRules::free_slots(engine), 0);

  engine.state.instances.clear();
  engine.state.item_order.clear();
  engine.state.renew_holdings();
  carry(POTION, 5);
  for (int i = 0; i < 5; ++i) carry(TONIC);
  carry(TONIC, 1, "enemy");                          // the rival's copies take none of the player's room
  EXPECT_EQ(InventoryRules::used_space(engine), 6);  // a stack of five takes one slot
  EXPECT_TRUE(InventoryRules::can_receive(engine, item(POTION)));  // joins its stack
  engine.state.player().stats.base.set("inventory_slots", 6.5);
  engine.rebuild();
  EXPECT_EQ(InventoryRules::free_slots(engine), 0);
  engine.state.player().stats.base.set("inventory_slots", 5);
  engine.rebuild();
  EXPECT_EQ(InventoryRules::free_slots(engine), 0);
}

// The used space is kept while the items and the sheet read as they did: a
// new item, a renewed order or a changed sheet counts it again, and the tests'
// check catches a change of the items made under the old holdings number.
TEST_F(Inventory, TheUsedSpaceIsCountedAgainWhenItsItemsOrSheetChange) {
  f.scripted("T.light").on_modifiers = [](const ModifierContext&) {
    return std::vector<ValueModifier>{ValueModifier::flat("inventory_space", -0.5)};
  };
  GameEngine& engine = start(100);
  for (int i = 0; i < 30; ++i) carry(TONIC);
  EXPECT_EQ(InventoryRules::used_space(engine), 30);
  carry(POTION, 3);
  EXPECT_EQ(InventoryRules::used_space(engine), 31);
  std::reverse(engine.state.item_order.begin(), engine.state.item_order.end());
  engine.state.renew_holdings();
  EXPECT_EQ(InventoryRules::used_space(engine), 31);
  f.own("T.light");
  engine.rebuild();
  EXPECT_EQ(InventoryRules::used_space(engine), 15.5);
  engine.state.item_order.pop_back();  // and the number left as it is
  EXPECT_THROW(InventoryRules::used_space(engine), CheckFailure);
}

// A status changes the sheet and leaves the items as they were: the count
// follows one that changes the space, also when the count was kept through
// one that changed another stat or through a sheet read afresh.
TEST_F(Inventory, TheUsedSpaceFollowsAStatusThatChangesTheSpace) {
  f.status("S.strong");
  f.status("S.pack");
  GameEngine& engine = start(100);
  for (int i = 0; i < 4; ++i) carry(TONIC);
  EXPECT_EQ(InventoryRules::used_space(engine), 4);
  f.apply_status("S.strong")->accumulate(ValueModifier::flat("atk", 5));
  engine.rebuild();
  EXPECT_EQ(InventoryRules::used_space(engine), 4);
  // Every read renewed, the space stat still bare: the count is kept (and checked).
  engine.state.player().stats.clear_caches();
  EXPECT_EQ(InventoryRules::used_space(engine), 4);
  f.apply_status("S.pack")->accumulate(ValueModifier::flat("inventory_space", -0.5));
  engine.rebuild();
  EXPECT_EQ(InventoryRules::used_space(engine), 2);
}

// The count is keyed on the player's holdings alone: another owner's
// instances coming and going keep it (the check then finds items changed
// under it), as does one of theirs sharing a carried uid ahead of it, which
// no count takes; an item that changes hands is counted again.
TEST_F(Inventory, TheUsedSpaceFollowsThePlayersHoldingsAlone) {
  GameEngine& engine = start(100);
  const InstanceRef first = carry(TONIC);
  carry(TONIC);
  carry(POTION, 3);
  EXPECT_EQ(InventoryRules::used_space(engine), 3);
  GameState& state = engine.state;
  InstanceRef shared = std::make_shared<ContentInstance>(first->copy());
  shared->owner_id = "enemy";
  state.instances.insert(state.instances.begin(), shared);
  state.renew_holdings("enemy");
  EXPECT_EQ(InventoryRules::used_space(engine), 3);
  first->owner_id = "enemy";
  state.renew_holdings("player");
  state.renew_holdings("enemy");
  EXPECT_EQ(InventoryRules::used_space(engine), 2);
  f.own(SWORD, "enemy");
  state.item_order.pop_back();  // the potions, and the player's number left as it is
  EXPECT_THROW(InventoryRules::used_space(engine), CheckFailure);
}

TEST_F(Inventory, ASpaceBelowZeroTakesNone) {
  f.scripted("T.light").on_modifiers = [](const ModifierContext&) {
    return std::vector<ValueModifier>{ValueModifier::flat("inventory_space", -3)};
  };
  GameEngine& engine = start();
  f.own("T.light");
  engine.rebuild();
  EXPECT_EQ(InventoryRules::required_space(engine, item(TONIC)), 0);
}

TEST_F(Inventory, WearingFollowsSlotsDenialsAndConsumption) {
  f.scripted("T.monk", {}, {AdjustmentPhase::EQUIPMENT}).on_before = [](AdjustmentPhase,
                                                                        const AdjustmentContext& context) {
    const int64_t category = context.query().get("item_category").as_int();
    if (category == static_cast<int64_t>(ItemCategory::WEAPON))
      return RuleAdjustments{RuleAdjustment::consume_on_equip(), RuleAdjustment::deny_equipment()};
    if (category == static_cast<int64_t>(ItemCategory::ARMOR))
      return RuleAdjustments{RuleAdjustment::consume_on_equip()};
    return RuleAdjustments{};
  };
  GameEngine& engine = start();
  std::vector<InstanceRef> worn;
  for (int i = 0; i < 6; ++i) worn.push_back(carry(fixtures::CHARM));
  for (const InstanceRef& piece : worn) piece->equipped = true;
  const InstanceRef seventh = carry(fixtures::CHARM);
  engine.rebuild();
  EXPECT_FALSE(InventoryRules::can_equip(engine, *seventh));
  EXPECT_TRUE(InventoryRules::can_equip(engine, *worn[0]));  // already worn

  const InstanceRef sword = carry(SWORD);
  const InstanceRef plate = carry(fixtures::PLATE);
  f.own("T.monk");
  engine.rebuild();
  EXPECT_FALSE(InventoryRules::can_equip(engine, *sword));  // denied, whatever else
  EXPECT_TRUE(InventoryRules::can_equip(engine, *plate));   // consumed on equip: no slot needed
}

TEST_F(Inventory, DeliveriesAndDiscards) {
  GameEngine& engine = start(2);
  carry(POTION, 2);
  ASSERT_EQ(f.command({RuleEffect::receive_item(POTION, 3)}), Err::OK);
  ASSERT_EQ(engine.error_message, "");
  ASSERT_EQ(engine.state.instances.size(), 1u);
  EXPECT_EQ(engine.state.instances[0]->quantity, 5);

  // What the inventory cannot take at once waits among the rewards; none or
  // an unknown item is passed over.
  ASSERT_EQ(f.command({RuleEffect::receive_item(TONIC, 2), RuleEffect::receive_item(POTION, 0),
                       RuleEffect::receive_item("item.gone")}),
            Err::OK);
  EXPECT_EQ(engine.error_message, "");
  ASSERT_EQ(engine.state.rewards.size(), 1u);
  EXPECT_EQ(engine.state.rewards[0].item_id, Id(TONIC));
  EXPECT_EQ(engine.state.rewards[0].quantity, 2);
  EXPECT_EQ(f.passed_over.size(), 3u);

  GameEngine& again = f.start();
  again.state.player().stats.base = {{"inventory_slots", 1}};
  again.rebuild();
  carry(TONIC);
  ASSERT_EQ(f.command({RuleEffect::receive_item(TONIC)}), Err::OK);
  EXPECT_EQ(again.error_message, "");
  ASSERT_EQ(again.state.rewards.size(), 1u);
  EXPECT_EQ(again.state.rewards[0].item_id, Id(TONIC));
}

TEST_F(Inventory, DiscardingTakesTheWholeStack) {
  GameEngine& engine = start();
  const InstanceRef potions = carry(POTION, 3);
  const InstanceRef sword = carry(SWORD);
  sword->equipped = true;
  const InstanceRef theirs = carry(TONIC, 1, "enemy");
  engine.rebuild();
  EXPECT_EQ(InventoryController::discard(engine, theirs->uid), Err::INVALID_PARAMETER);
  EXPECT_EQ(InventoryController::discard(engine, "i99999999"), Err::INVALID_PARAMETER);
  ASSERT_EQ(InventoryController::discard(engine, potions->uid), Err::OK);
  f.run();
  EXPECT_EQ(engine.state.find_instance(potions->uid), nullptr);
  f.start_battle();
  EXPECT_EQ(InventoryController::discard(engine, sword->uid), Err::UNAVAILABLE);
  engine.state.battle.phase = BattleState::Phase::ENDED;
  EXPECT_EQ(InventoryController::discard(engine, sword->uid), Err::OK);
}

}  // namespace
}  // namespace wf
