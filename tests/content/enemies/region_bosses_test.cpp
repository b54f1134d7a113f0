// The wolf chieftain, the bridge centurion and the abyss lord in battle: their fixed orders
// with the wind-ups the doubled entries serve, the sun core's shelter and
// growth, the march's growth and the sunder's share of the armour left.
#include <gtest/gtest.h>

#include "run/reward_grant.h"
#include "support/content_harness.h"
#include "support/enemy_probe.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using fixtures::true_attack;

// Four entries a cycle; a cooling charge gives its entry to the first ready action.
TEST(RegionBosses, EachGoesThroughItsFixedOrder) {
  struct Case {
    const char* enemy;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"enemy.wolf_chieftain",
       {"solar_wings", "solar_beam", "solar_beam", "solar_recharge", "solar_wings", "solar_beam",
        "solar_beam", "solar_recharge"}},
      {"enemy.bridge_centurion",
       {"centurion_sunder", "centurion_sweep", "mounted_charge", "mounted_charge", "centurion_sunder",
        "centurion_sweep", "centurion_sweep", "mounted_charge"}},
      // the first cycle: later the stars' cooldown hands their turns on
      {"enemy.abyss_lord", {"falling_stars", "falling_stars", "silver_sword_rain", "throne_verdict"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enemy);
    ContentHarness h;
    fixtures::sturdy_player(h);
    h.battle(c.enemy);
    std::vector<std::string> expected;
    for (const std::string& action : c.order) expected.push_back("enemy_action." + action);
    EXPECT_EQ(fixtures::enemy_intents(h, static_cast<int>(expected.size())), expected);
  }
}

// The abyss lord falls and the mist entity rises in the same battle, standing
// for it: the encounter is still the abyss lord's.
TEST(RegionBosses, TheMistEntityTakesTheAbyssLordsPlace) {
  ContentHarness h;
  fixtures::sturdy_player(h);
  h.battle("enemy.abyss_lord");
  h.run({RuleEffect::execute_life(ENEMY)});
  ASSERT_TRUE(h.engine().state.battle.is_active());
  EXPECT_EQ(h.engine().state.actor(ENEMY).definition_id, Id("enemy.mist_entity"));
  h.win();
  EXPECT_FALSE(h.engine().state.battle.is_active());
  // The rewards are the first form's: its gold, and its level times its coefficient.
  std::vector<double> amounts;
  for (const Dict& record : h.engine().state.battle.pending_rewards) {
    EffectRef grant;
    ASSERT_EQ(RewardGrant::unpack(record, grant), Err::OK);
    amounts.push_back(grant->amount);
  }
  EXPECT_EQ(amounts, (std::vector<double>{8000, 70 * 80}));
}

// A quarter less damage while its MP is at a quarter of the maximum or more
// (missed by one MP, none) and it is not overheated; overheated, the overheat's
// own 1.5 on top.
TEST(RegionBosses, TheSolarCoreSheltersItsOwnerWhileItsMpLasts) {
  struct Case {
    double mp;
    bool overheated;
    double taken;
  };
  for (const Case& c :
       {Case{1999, false, 1000}, Case{2000, false, 750}, Case{8000, false, 750}, Case{8000, true, 1500}}) {
    SCOPED_TRACE(c.mp);
    ContentHarness h;
    h.enemy_stats.set("mp_max", 8000);
    h.enemy_passives = {"enemy_action.solar_core"};
    h.battle();
    h.engine().state.actor(ENEMY).mp = c.mp;
    if (c.overheated) h.apply("status.boss.solar_overheat", ENEMY, {}, "solar_overheat", ENEMY, "i_beam");
    h.attack(PLAYER, ENEMY, true_attack(1000));
    EXPECT_NEAR(h.hp_lost(ENEMY), c.taken, 1e-9);
  }
}

// A quarter more magical damage after each of its actions, summed; physical
// strikes keep their size.
TEST(RegionBosses, TheSolarCoreGrowsMagicalDamageOnly) {
  for (Id strike : {ContentHarness::BOLT, ContentHarness::STRIKE}) {
    SCOPED_TRACE(strike.str());
    ContentHarness h;
    h.enemy_actions = {strike};
    h.enemy_passives = {"enemy_action.solar_core"};
    h.battle();
    std::vector<double> hits;
    for (int i = 0; i < 5; ++i) {
      h.spin();
      hits.push_back(h.hp_lost(PLAYER));
    }
    const bool magical = strike == ContentHarness::BOLT;
    EXPECT_EQ(hits, magical ? (std::vector<double>{100, 125, 150, 175, 200}) : std::vector<double>(5, 100));
    EXPECT_EQ(fixtures::enemy_counter(h, "enemy_action.solar_core"), "5");
  }
}

// Broken while it charges, the beam costs nothing, overheats its owner and
// cools for two actions; striking with no MP it deals twice its ATK, unevaded.
TEST(RegionBosses, TheSolarBeamOverheatsWhetherItStrikesOrBreaks) {
  const Id beam("enemy_action.solar_beam");
  {
    ContentHarness h;
    h.enemy_actions = {beam};
    h.battle();
    h.spin();
    h.attack(PLAYER, ENEMY, true_attack(12000));
    EXPECT_NE(h.status(ENEMY, "status.boss.solar_overheat"), nullptr);
    EXPECT_EQ(h.engine().state.battle.enemy_cooldowns.get(beam), 2);
    EXPECT_EQ(h.mp(ENEMY), 100);
  }
  {
    ContentHarness h;
    h.enemy_actions = {beam};
    h.player_stats.set("evade_chance", 1.0);
    h.battle();
    h.engine().state.actor(ENEMY).mp = 0;
    h.spin();
    h.spin();
    EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{200});
    EXPECT_NE(h.status(ENEMY, "status.boss.solar_overheat"), nullptr);
  }
}

// A fifth more ATK after each of its actions, summed in the attribute pool.
TEST(RegionBosses, TheHeadlessMarchGrowsItsAttack) {
  ContentHarness h;
  h.enemy_stats.set("atk", 450);
  h.enemy_passives = {"enemy_action.headless_march"};
  h.battle();
  for (int i = 0; i < 3; ++i) h.spin();
  EXPECT_NEAR(h.stat(ENEMY, "atk"), 720, 1e-9);
  EXPECT_EQ(fixtures::enemy_counter(h, "enemy_action.headless_march"), "3");
}

// 35% of the armour the target has once hit; a second sunder takes 35% of
// what the first left and replaces it; armour below 0 breaks by nothing.
TEST(RegionBosses, TheSunderBreaksAShareOfTheArmourLeft) {
  struct Case {
    double armor;
    std::vector<double> after;
  };
  for (const Case& c : {Case{100, {65, 77.25}}, Case{-10, {-10, -10}}}) {
    SCOPED_TRACE(c.armor);
    ContentHarness h;
    h.enemy_actions = {"enemy_action.centurion_sunder"};
    h.player_stats.set("armor", c.armor);
    h.player_stats.set("hp_max", 1e9);
    h.battle();
    std::vector<double> after;
    for (int i = 0; i < 2; ++i) {
      h.spin();
      after.push_back(h.stat(PLAYER, "armor"));
    }
    EXPECT_NEAR(after[0], c.after[0], 1e-9);
    EXPECT_NEAR(after[1], c.after[1], 1e-9);
  }
}

// 15% of its HP maximum lost while it charges stops the charge, and the next
// direct hit on it deals double.
TEST(RegionBosses, ABrokenChargeLeavesTheCenturionOpen) {
  ContentHarness h;
  h.player_stats.set("hp_max", 1e9);
  h.battle("enemy.bridge_centurion");
  for (int i = 0; i < 3; ++i) h.spin();  // sunder, sweep, the charge begins
  ASSERT_EQ(h.status(ENEMY, "status.enemy.charge_exposed"), nullptr);
  h.attack(PLAYER, ENEMY, true_attack(1799));
  EXPECT_EQ(h.status(ENEMY, "status.enemy.charge_exposed"), nullptr);
  h.attack(PLAYER, ENEMY, true_attack(1));
  EXPECT_NE(h.status(ENEMY, "status.enemy.charge_exposed"), nullptr);
  h.attack(PLAYER, ENEMY, true_attack(100));
  EXPECT_EQ(h.hp_lost(ENEMY), 200);
  // The charge's second entry falls to the first ready action of the list.
  EXPECT_EQ(fixtures::enemy_intents(h, 1), std::vector<std::string>{"enemy_action.centurion_sweep"});
}

}  // namespace
}  // namespace wf
