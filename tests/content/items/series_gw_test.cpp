// The GW series worn in real battles and on the road: travel, gold and
// trade, consumables and luck, each hook for its wearer alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/items/worn_items.h"
#include "model/definitions/content_definition.h"
#include "model/records/game_fact.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using items_test::data_of;
using items_test::publish;
using items_test::Worn;

// Luck that makes every check of the wearer succeed, or fail.
const StatMap LUCKY = {{"luck", 100}};
const StatMap UNLUCKY = {{"luck", -100}};

double drained(const Worn& w) {
  double sum = 0;
  for (const FactRef& fact : w.h.facts(GameFact::RESOURCE_RECOVERED))
    if (fact->resource_result().reason() == Id("drain")) sum += fact->resource_result().actual();
  return sum;
}

// GW001 drains 8 MP at the first normal-attack hit of each battle; an evaded
// attack does not use the drain up.
TEST(SeriesGw, FirstNormalHitDrains) {
  Worn w({Id("GW001")});
  w.h.engine().state.actor(ENEMY).stats.base.set(Id("evade_chance"), 1.0);
  w.h.engine().rebuild();
  w.use(Id("test.normal_swing"), true);
  EXPECT_DOUBLE_EQ(drained(w), 0);
  w.h.engine().state.actor(ENEMY).stats.base.set(Id("evade_chance"), 0.0);
  w.h.engine().rebuild();
  w.use(Id("test.normal_swing"), true);
  EXPECT_DOUBLE_EQ(drained(w), 8);
  w.use(Id("test.normal_swing"), true);
  EXPECT_DOUBLE_EQ(drained(w), 0);
}

// GW003 grows 4 agility per step taken while worn; GW005 refills 40 % of
// what is missing of both.
TEST(SeriesGw, StepsOnTheRoad) {
  Worn walker({Id("GW003")});
  for (int i = 0; i < 3; ++i) publish(walker, GameFact::ADVANCED);
  EXPECT_DOUBLE_EQ(walker.h.engine().state.find_owned(PLAYER, Id("GW003"))->item_growth.at("agility").as_real(), 12);

  Worn home({Id("GW005")}, {}, 1000, 0);
  const double missing_hp = home.h.stat(PLAYER, "hp_max") - 1000;
  const double missing_mp = home.h.stat(PLAYER, "mp_max");
  publish(home, GameFact::ADVANCED);
  EXPECT_DOUBLE_EQ(home.asked("hp"), 0.4 * missing_hp);
  EXPECT_DOUBLE_EQ(home.asked("mp"), 0.4 * missing_mp);
}

// GW004 shortens the cooldown of its wearer's first attack action of each
// battle by 2, on the wearer's own table.
TEST(SeriesGw, FirstAttackCoolsFaster) {
  Worn w({Id("GW004")});
  w.use(Id("test.slow"), true);
  EXPECT_EQ(w.h.engine().state.battle.cooldowns.get(Id("test.slow")), 3 - 2);
  w.h.engine().state.battle.cooldowns.set(Id("test.slow"), 0);
  w.use(Id("test.slow"), true);
  EXPECT_EQ(w.h.engine().state.battle.cooldowns.get(Id("test.slow")), 3);

  // Worn by the enemy, it shortens nothing of the player's.
  EXPECT_EQ(items_test::player_cooldown_beside(Id("GW004"), Id("test.slow")), 3);
}

// GW005 guards only the enemy's first action of each battle.
TEST(SeriesGw, TheFirstEnemyActionMeetsTheGuard) {
  Worn w({Id("GW005")});
  publish(w, GameFact::ENEMY_ACTION_STARTED);
  const EffectInstance* guard = w.status(PLAYER, "status.equipment.current_enemy");
  ASSERT_NE(guard, nullptr);
  EXPECT_EQ(guard->effect_key, Id("homeward"));
  EXPECT_DOUBLE_EQ(data_of(guard, "damage_taken"), -0.25);
  w.h.run({RuleEffect::remove_status(guard->uid)});
  publish(w, GameFact::ENEMY_ACTION_STARTED);
  EXPECT_EQ(w.status(PLAYER, "status.equipment.current_enemy"), nullptr);
}

// Trade: GW006 refills 10 MP per consumable sold (not for equipment), GW009
// a quarter of the MP maximum per purchase, GW010 a fifth of the HP missing
// per sale.
TEST(SeriesGw, TradeRefills) {
  const int64_t consumable = static_cast<int64_t>(ContentDefinition::Kind::CONSUMABLE);
  const int64_t equipment = static_cast<int64_t>(ContentDefinition::Kind::EQUIPMENT);
  Worn peddler({Id("GW006")}, {}, 500, 0);
  publish(peddler, GameFact::ITEM_SOLD, {{"item_kind", consumable}});
  EXPECT_DOUBLE_EQ(peddler.asked("mp"), 10);
  publish(peddler, GameFact::ITEM_SOLD, {{"item_kind", equipment}});
  EXPECT_DOUBLE_EQ(peddler.asked("mp"), 0);

  Worn buyer({Id("GW009")}, {}, 500, 0);
  publish(buyer, GameFact::ITEM_PURCHASED, {{"item_kind", equipment}});
  EXPECT_DOUBLE_EQ(buyer.asked("mp"), 0.25 * buyer.h.stat(PLAYER, "mp_max"));

  Worn seller({Id("GW010")}, {}, 500);
  const double missing = seller.h.stat(PLAYER, "hp_max") - 500;
  publish(seller, GameFact::ITEM_SOLD, {{"item_kind", consumable}});
  EXPECT_DOUBLE_EQ(seller.asked("hp"), 0.2 * missing);
}

// GW007: 8 of both fixed blocks per thousand gold held, following the gold.
TEST(SeriesGw, GoldHeldBecomesBlock) {
  Worn w({Id("GW007")});
  w.h.engine().state.set_gold(0);
  w.h.engine().rebuild();
  const double physical = w.h.stat(PLAYER, "physical_block_flat");
  const double magical = w.h.stat(PLAYER, "magical_block_flat");
  struct Case {
    double gold, block;
  };
  for (const Case& c : {Case{999, 0}, Case{1000, 8}, Case{2000, 16}, Case{12500, 96}, Case{1999, 8}}) {
    SCOPED_TRACE(c.gold);
    w.h.engine().state.set_gold(c.gold);
    w.h.engine().rebuild();
    EXPECT_DOUBLE_EQ(w.h.stat(PLAYER, "physical_block_flat") - physical, c.block);
    EXPECT_DOUBLE_EQ(w.h.stat(PLAYER, "magical_block_flat") - magical, c.block);
  }
}

// GW008: each normal-attack hit pays 1 % of the gold then held for five
// times that in base damage; with no gold it pays and gains nothing.
TEST(SeriesGw, GoldPaidHitsHarder) {
  auto hit = [](double gold) {
    Worn w({Id("GW008")});
    w.h.engine().state.set_gold(gold);
    w.use(Id("test.normal"), true);
    return std::pair{w.h.hits_on(ENEMY), w.h.engine().state.gold()};
  };
  const auto [plain, none_left] = hit(0);
  const auto [paid, left] = hit(1000);
  ASSERT_EQ(plain.size(), 2u);
  ASSERT_EQ(paid.size(), 2u);
  EXPECT_DOUBLE_EQ(none_left, 0);
  EXPECT_DOUBLE_EQ(paid[0] - plain[0], 5 * 10);
  EXPECT_DOUBLE_EQ(paid[1] - plain[1], 5 * 9.9);
  EXPECT_DOUBLE_EQ(left, 1000 - 10 - 9.9);
}

// Consumables: GW011 readies twice its ATK for the next normal attack; GW015
// guards a fifth of the HP a use restored, in battle only; GW014 turns a
// fifth of a consumable's overflow into MP.
TEST(SeriesGw, ItemUsesRewarded) {
  Worn staff({Id("GW011")});
  publish(staff, GameFact::ITEM_USE_FINISHED);
  EXPECT_DOUBLE_EQ(data_of(staff.status(PLAYER, "status.action.next_normal"), "damage"), 70);

  Worn holy({Id("GW015")});
  publish(holy, GameFact::ITEM_USE_FINISHED, {{"hp_recovered", 1000.0}});
  publish(holy, GameFact::ITEM_USE_FINISHED, {{"hp_recovered", 500.0}});
  EXPECT_DOUBLE_EQ(data_of(holy.status(PLAYER, "status.action.guard_stack"), "physical_block_flat"), 300);
  EXPECT_NE(holy.status(PLAYER, "status.equipment.periodic_protection"), nullptr);

  Worn chest({Id("GW014")}, {}, 500, 0);
  const double room = chest.h.stat(PLAYER, "hp_max") - 500;
  ResourceRequest potion(room + 1000, Id("hp"), PLAYER);
  potion.reason = Id("consumable");
  chest.h.run({RuleEffect::resource_change(potion)});
  double overflow = 0;
  for (const FactRef& fact : chest.h.facts(GameFact::RESOURCE_RECOVERED))
    if (fact->resource_result().reason() == Id("consumable")) overflow += fact->resource_result().overflow();
  ASSERT_GT(overflow, 0);
  EXPECT_DOUBLE_EQ(chest.asked("mp"), 0.2 * overflow);
}

TEST(SeriesGw, NoHolyGuardOutsideBattle) {
  Worn holy({Id("GW015")});
  holy.h.win();
  publish(holy, GameFact::ITEM_USE_FINISHED, {{"hp_recovered", 1000.0}});
  EXPECT_EQ(holy.status(PLAYER, "status.action.guard_stack"), nullptr);
}

// GW013: 120 magical additional damage per accessory worn, after each
// normal-attack hit.
TEST(SeriesGw, GemsChargeTheBlade) {
  for (const size_t gems : {0u, 2u}) {
    SCOPED_TRACE(gems);
    std::vector<Id> worn = {Id("GW013")};
    if (gems) worn = {Id("GW013"), Id("GW016"), Id("GW006")};
    Worn w(worn);
    w.use(Id("test.normal"), true);
    double extra = 0;
    for (const FactRef& fact : w.h.facts(GameFact::DAMAGE_RESOLVED))
      if (fact->subject.effect_key() == Id("gem_sword")) extra += fact->attack().hp_loss();
    EXPECT_DOUBLE_EQ(extra, 2 * 120.0 * static_cast<double>(gems));
  }
}

// Luck: GW016 answers every failed check of its wearer; GW017 readies a
// critical on a failure, GW018 guards on a success, GW020 strikes or
// refills; GW019 doubles an MP recovery on a success.
TEST(SeriesGw, LuckDecides) {
  Worn button({Id("GW016")});
  publish(button, GameFact::LUCK_CHECKED, {{"success", true}});
  EXPECT_EQ(button.status(PLAYER, "status.action.guard"), nullptr);
  publish(button, GameFact::LUCK_CHECKED, {{"success", false}});
  EXPECT_DOUBLE_EQ(data_of(button.status(PLAYER, "status.action.guard"), "physical_block_flat"), 5);

  double refilled[2] = {0, 0};
  for (const bool lucky : {true, false}) {
    SCOPED_TRACE(lucky);
    const StatMap& luck = lucky ? LUCKY : UNLUCKY;
    Worn cat({Id("GW017")}, luck);
    cat.use(Id("test.attack"), true);
    EXPECT_EQ(cat.status(PLAYER, "status.equipment.next_attack_crit") != nullptr, !lucky);

    Worn gown({Id("GW018")}, luck);
    publish(gown, GameFact::ENEMY_ACTION_STARTED);
    EXPECT_EQ(gown.status(PLAYER, "status.equipment.current_enemy") != nullptr, lucky);

    Worn gambler({Id("GW020")}, luck, 500, 0);
    gambler.use(Id("test.normal"), true);
    double struck = 0;
    for (const FactRef& fact : gambler.h.facts(GameFact::DAMAGE_RESOLVED))
      if (fact->subject.effect_key() == Id("gamblers_sword")) struck += fact->attack().hp_loss();
    EXPECT_EQ(struck > 0, lucky);
    EXPECT_EQ(gambler.asked("mp") > 0, !lucky);

    Worn spring({Id("GW019")}, luck, 500, 0);
    spring.h.run({RuleEffect::resource_change(ResourceRequest(100, Id("mp"), PLAYER))});
    for (const FactRef& fact : spring.h.facts(GameFact::RESOURCE_RECOVERED))
      refilled[lucky] += fact->resource_result().actual();
  }
  EXPECT_GT(refilled[false], 0);
  EXPECT_DOUBLE_EQ(refilled[true], 2 * refilled[false]);
}

}  // namespace
}  // namespace wf
