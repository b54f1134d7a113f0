// The mechanism, roadside and special consumables used through item use in a
// real run: where each may be used, what one dose does, and the cross that
// revives its carrier.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/items/worn_items.h"
#include "model/records/content_instance.h"
#include "platform/err.h"
#include "run/item_use_controller.h"
#include "run/reward_controller.h"

namespace wf {
namespace {

using namespace fixtures::harness;

// A harness in battle with room in the inventory.
struct Bag {
  ContentHarness h;
  // talents: owned from the start, the last one removable only by combination when told.
  explicit Bag(std::vector<Id> worn = {}, std::vector<Id> talents = {}, bool last_fixed = false) {
    items_test::add_test_actions(h);
    for (size_t i = 0; i < talents.size(); ++i)
      if (fixtures::Scripted& talent = h.fixture().scripted(talents[i]);
          last_fixed && i + 1 == talents.size())
        talent.removal_policy = ContentDefinition::RemovalPolicy::COMBINATION_ONLY;
    h.player_stats.set("inventory_slots", 10);
    h.player_stats.set("equipment_slots", 3);
    h.equipment = std::move(worn);
    h.battle();
    for (Id talent : talents) h.fixture().own(talent);
    h.engine().rebuild();
  }
  std::string hold(Id id, int64_t quantity = 1) {
    InstanceRef item = h.fixture().own(id);
    item->quantity = quantity;
    h.engine().state.item_order.push_back(item->uid);
    h.engine().rebuild();
    return item->uid;
  }
  Err available(const std::string& uid) { return ItemUseController::availability(h.engine(), uid); }
  Err use(const std::string& uid, const std::string& target = {}) {
    const Err code = ItemUseController::use(h.engine(), uid, target);
    if (code == Err::OK) h.fixture().run();
    return code;
  }
  std::string worn(Id id) { return h.engine().state.find_owned(PLAYER, id)->uid; }
  size_t owned(Id id) {
    size_t n = 0;
    for (const InstanceRef& instance : h.engine().state.instances)
      if (instance->definition_id == id && instance->owner_id == PLAYER) ++n;
    return n;
  }
  double stat(const char* id) const { return h.stat(PLAYER, Id(id)); }
};

// Where each may be used: battle-only items outside battle, the watch at
// level 1, the spring without a removable talent and the cross are refused.
TEST(MechanismConsumables, WhereTheyMayBeUsed) {
  const char* BATTLE_ONLY[] = {"item.mechanism.burnout_potion", "item.mechanism.mana_siphon_bottle",
                               "item.mechanism.scapegoat", "item.mechanism.soul_exchange",
                               "item.mechanism.time_sand"};
  const char* ANYWHERE[] = {"item.roadside.dried_fruit", "item.roadside.divine_manastone",
                            "item.roadside.star_core", "item.special.sprite_gift"};
  Bag b;
  for (const char* id : BATTLE_ONLY) EXPECT_EQ(b.available(b.hold(Id(id))), Err::OK) << id;
  for (const char* id : ANYWHERE) EXPECT_EQ(b.available(b.hold(Id(id))), Err::OK) << id;
  EXPECT_EQ(b.available(b.hold(Id("item.silver_cross"))), Err::UNAVAILABLE);
  EXPECT_EQ(b.available(b.hold(Id("item.mechanism.forgetting_spring"))), Err::UNAVAILABLE);
  const std::string watch = b.hold(Id("item.mechanism.joshuas_watch"));
  EXPECT_EQ(b.available(watch), Err::UNAVAILABLE);
  b.h.engine().state.level = 2;
  b.h.engine().rebuild();
  EXPECT_EQ(b.available(watch), Err::OK);

  b.h.win();
  for (const char* id : BATTLE_ONLY)
    EXPECT_EQ(b.available(b.h.engine().state.find_owned(PLAYER, Id(id))->uid), Err::UNAVAILABLE) << id;
  for (const char* id : ANYWHERE)
    EXPECT_EQ(b.available(b.h.engine().state.find_owned(PLAYER, Id(id))->uid), Err::OK) << id;
}

// The spring forgets one of the talents that may be removed and gives 3 draw
// chances; a talent removable only by combination does not count.
TEST(MechanismConsumables, TheSpringForgetsOneRemovableTalent) {
  Bag fixed({}, {Id("T.fixed")}, true);
  EXPECT_EQ(fixed.available(fixed.hold(Id("item.mechanism.forgetting_spring"))), Err::UNAVAILABLE);

  Bag b({}, {Id("T.a"), Id("T.b"), Id("T.c"), Id("T.fixed")}, true);
  const int64_t chances = b.h.engine().state.draw.chances;
  ASSERT_EQ(b.use(b.hold(Id("item.mechanism.forgetting_spring"))), Err::OK);
  EXPECT_EQ(b.owned(Id("T.a")) + b.owned(Id("T.b")) + b.owned(Id("T.c")), 2u);
  EXPECT_EQ(b.owned(Id("T.fixed")), 1u);
  EXPECT_EQ(b.h.engine().state.draw.chances, chances + 3);
}

// The watch sets level 1 and experience 0 and leaves every stat as it was.
TEST(MechanismConsumables, TheWatchResetsTheLevelOnly) {
  Bag b;
  b.h.engine().state.level = 12;
  b.h.engine().state.experience = 40;
  b.h.engine().rebuild();
  const double atk = b.stat("atk");
  ASSERT_EQ(b.use(b.hold(Id("item.mechanism.joshuas_watch"))), Err::OK);
  EXPECT_EQ(b.h.engine().state.level, 1);
  EXPECT_DOUBLE_EQ(b.h.engine().state.experience, 0);
  EXPECT_DOUBLE_EQ(b.stat("atk"), atk);
}

// Devouring keeps a fifth of the piece's flat terms for good and drops the
// rest; copying leaves an unequipped twin.
TEST(MechanismConsumables, DevouringAndCopyingEquipment) {
  Bag b({Id("item.roadside.ruby_greatsword")});
  const double atk = b.stat("atk");
  const double strength = b.stat("strength") - 40, crit = b.stat("crit_multiplier") - 0.2;
  const std::string sword = b.worn(Id("item.roadside.ruby_greatsword"));
  const std::string amber = b.hold(Id("item.mechanism.world_tree_amber"));
  EXPECT_EQ(ItemUseController::targets(b.h.engine(), amber), std::vector<std::string>{sword});
  EXPECT_EQ(b.use(amber, "i99999999"), Err::INVALID_PARAMETER);
  ASSERT_EQ(b.use(amber, sword), Err::OK);
  EXPECT_EQ(b.owned(Id("item.roadside.ruby_greatsword")), 2u);
  EXPECT_DOUBLE_EQ(b.stat("atk"), atk);  // the copy is not worn

  ASSERT_EQ(b.use(b.hold(Id("item.mechanism.gluttony_potion")), sword), Err::OK);
  EXPECT_EQ(b.owned(Id("item.roadside.ruby_greatsword")), 1u);
  EXPECT_EQ(b.h.engine().state.find_owned(PLAYER, Id("item.roadside.ruby_greatsword"))->equipped, false);
  EXPECT_DOUBLE_EQ(b.stat("strength"), strength + 8);
  EXPECT_NEAR(b.stat("crit_multiplier"), crit + 0.04, 1e-9);
  EXPECT_LT(b.stat("atk"), atk);  // a fifth of the sword's flat ATK is less than all of it
}

// Time sand ends every cooldown of the user's wheel.
TEST(MechanismConsumables, TimeSandEndsTheCooldowns) {
  Bag b;
  b.h.land(Id("test.slow"));
  b.h.engine().state.battle.guaranteed_spins = 1;
  b.h.spin();
  ASSERT_GT(b.h.engine().state.battle.cooldowns.get(Id("test.slow")), 0);
  ASSERT_EQ(b.use(b.hold(Id("item.mechanism.time_sand"))), Err::OK);
  EXPECT_EQ(b.h.engine().state.battle.cooldowns.get(Id("test.slow")), 0);
  EXPECT_EQ(b.use(b.hold(Id("item.mechanism.time_sand"))), Err::OK);  // nothing cooling: still used
  EXPECT_EQ(b.owned(Id("item.mechanism.time_sand")), 0u);
}

// The siphon swaps mana within each side's range; the scapegoat hands the
// user's debuffs to the enemy and keeps the rest; soul exchange is a status.
TEST(MechanismConsumables, SwapsWithTheEnemy) {
  Bag b;
  ActorState& player = b.h.engine().state.player();
  player.stats.base.set(Id("mp_max"), 500);
  b.h.engine().rebuild();
  player.mp = 100;
  b.h.engine().state.actor(ENEMY).stats.base.set(Id("mp_max"), 1000);
  b.h.engine().rebuild();
  b.h.engine().state.actor(ENEMY).mp = 900;
  ASSERT_EQ(b.use(b.hold(Id("item.mechanism.mana_siphon_bottle"))), Err::OK);
  EXPECT_DOUBLE_EQ(b.h.mp(PLAYER), 500);
  EXPECT_DOUBLE_EQ(b.h.mp(ENEMY), 100);

  b.h.apply(Id("status.boss.dragon_wound"), PLAYER, {}, Id("harness"), ENEMY);
  b.h.apply(Id("status.boss.solar_overheat"), PLAYER, {}, Id("harness"), ENEMY);
  ASSERT_EQ(b.use(b.hold(Id("item.mechanism.scapegoat"))), Err::OK);
  EXPECT_EQ(b.h.status(PLAYER, Id("status.boss.dragon_wound")), nullptr);
  EXPECT_NE(b.h.status(ENEMY, Id("status.boss.dragon_wound")), nullptr);
  EXPECT_NE(b.h.status(PLAYER, Id("status.boss.solar_overheat")), nullptr);

  ASSERT_EQ(b.use(b.hold(Id("item.mechanism.soul_exchange"))), Err::OK);
  const EffectInstance* soul = b.h.status(PLAYER, Id("status.mechanism.soul_exchange"));
  ASSERT_NE(soul, nullptr);
  EXPECT_EQ(soul->effect_key, Id("soul_exchange"));
}

// Burnout runs the user's bleeding on the enemy at once, every tick left,
// and removes it; without one the dose is still spent.
TEST(MechanismConsumables, BurnoutRunsTheUsersBleedingAtOnce) {
  Bag b;
  b.h.apply(Id("status.consumable.p020"), ENEMY, {{"amount", 50.0}});
  ASSERT_NE(b.h.status(ENEMY, Id("status.consumable.p020")), nullptr);
  ASSERT_EQ(b.use(b.hold(Id("item.mechanism.burnout_potion"), 2)), Err::OK);
  EXPECT_DOUBLE_EQ(b.h.hp_lost(ENEMY), 50 * 3);  // a fresh bleeding has its three ticks left
  EXPECT_EQ(b.h.status(ENEMY, Id("status.consumable.p020")), nullptr);
  ASSERT_EQ(b.use(b.h.engine().state.find_owned(PLAYER, Id("item.mechanism.burnout_potion"))->uid), Err::OK);
  EXPECT_DOUBLE_EQ(b.h.hp_lost(ENEMY), 0);
  EXPECT_EQ(b.owned(Id("item.mechanism.burnout_potion")), 0u);
}

// Growth and levels from the roadside gifts and the special ones, each
// after its own order: the core's levels come before its fills.
TEST(MechanismConsumables, GiftsGrowTheirUser) {
  Bag b;
  ActorState& player = b.h.engine().state.player();
  const double strength = b.stat("strength"), luck = b.stat("luck");
  ASSERT_EQ(b.use(b.hold(Id("item.roadside.dried_fruit"))), Err::OK);
  EXPECT_DOUBLE_EQ(b.stat("strength"), strength + 60);
  EXPECT_DOUBLE_EQ(b.stat("agility") - 60, b.stat("intelligence") - 60);

  const double mp_max = b.stat("mp_max");
  player.mp = 0;
  ASSERT_EQ(b.use(b.hold(Id("item.roadside.divine_manastone"))), Err::OK);
  EXPECT_DOUBLE_EQ(b.stat("mp_max"), mp_max + 1500);
  EXPECT_DOUBLE_EQ(b.h.mp(PLAYER), mp_max + 1500);

  const int64_t chances = b.h.engine().state.draw.chances;
  player.hp = 1;
  player.mp = 0;
  ASSERT_EQ(b.use(b.hold(Id("item.roadside.star_core"))), Err::OK);
  EXPECT_EQ(b.h.engine().state.level, 3);
  EXPECT_EQ(b.h.engine().state.draw.chances, chances + 2);
  EXPECT_DOUBLE_EQ(b.stat("luck"), luck + 3);
  EXPECT_DOUBLE_EQ(b.h.hp(PLAYER), b.stat("hp_max"));
  EXPECT_DOUBLE_EQ(b.h.mp(PLAYER), b.stat("mp_max"));

  ASSERT_EQ(b.use(b.hold(Id("item.special.sprite_gift"))), Err::OK);
  EXPECT_EQ(b.h.engine().state.draw.chances, chances + 4);
}

// Use on claim: the crystal levels up and the cup grows each primary
// attribute by a tenth of its value as it is delivered; neither stays.
TEST(MechanismConsumables, OnClaimGifts) {
  Bag b;
  ActorState& player = b.h.engine().state.player();
  player.stats.base.set(Id("strength"), 1000);
  player.stats.base.set(Id("agility"), 500);
  player.stats.base.set(Id("intelligence"), 200);
  b.h.engine().rebuild();
  b.h.win();
  b.h.run({RuleEffect::acquire_item(Id("item.special.star_cup")),
           RuleEffect::acquire_item(Id("item.roadside.inheritance_crystal"))});
  GameEngine& engine = b.h.engine();
  while (!engine.state.rewards.empty()) {
    ASSERT_EQ(RewardController::claim(engine, engine.state.rewards.front().uid), Err::OK);
    b.h.fixture().run();
  }
  EXPECT_DOUBLE_EQ(b.stat("strength"), 1100);
  EXPECT_DOUBLE_EQ(b.stat("agility"), 550);
  EXPECT_DOUBLE_EQ(b.stat("intelligence"), 220);
  EXPECT_EQ(engine.state.level, 2);
  EXPECT_EQ(b.owned(Id("item.special.star_cup")) + b.owned(Id("item.roadside.inheritance_crystal")), 0u);
}

// Two crosses: a death revives with full HP and MP and uses one up.
TEST(MechanismConsumables, TheCrossRevivesItsCarrier) {
  Bag b;
  const std::string crosses = b.hold(Id("item.silver_cross"), 2);
  b.h.engine().state.player().mp = 0;
  b.h.attack(ENEMY, PLAYER, sure_attack(1e7));
  const ActorState& player = b.h.engine().state.player();
  EXPECT_TRUE(player.alive);
  EXPECT_DOUBLE_EQ(player.hp, b.stat("hp_max"));
  EXPECT_DOUBLE_EQ(player.mp, b.stat("mp_max"));
  ASSERT_NE(b.h.engine().state.find_instance(crosses), nullptr);
  EXPECT_EQ(b.h.engine().state.find_instance(crosses)->quantity, 1);
  EXPECT_FALSE(b.h.facts(GameFact::REVIVED).empty());
}

}  // namespace
}  // namespace wf
