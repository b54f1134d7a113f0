// The bosses' statuses: a wound on healing, an overheat and an exposure that
// raise damage taken, and a shattered armour.
#include <gtest/gtest.h>

#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

const Id EXPOSED("status.enemy.charge_exposed");
const Id OVERHEAT("status.boss.solar_overheat");

TEST(BossStatuses, TermsOnTheBearer) {
  ContentHarness h;
  h.player_stats.set("armor", 100);
  h.battle();
  h.engine().state.player().hp = 100;
  h.apply("status.boss.dragon_wound", PLAYER);
  h.run({RuleEffect::resource_change(ResourceRequest(20, "hp", PLAYER))});
  EXPECT_DOUBLE_EQ(h.hp(PLAYER), 110);
  h.apply("status.boss.shattered_armor", PLAYER, {{"amount", 35.0}});
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "armor"), 65);
  h.apply(OVERHEAT, ENEMY);
  h.attack(PLAYER, ENEMY, sure_attack(100));
  EXPECT_EQ(h.hp_lost(ENEMY), 150);
}

// Cast by the boss in its action k, the overheat lasts through its action k + 1;
// a second wound replaces the first and runs two spins from the new hit.
TEST(BossStatuses, OverheatAndWoundLastOnTheirClocks) {
  ContentHarness h;
  h.action("test.solar_beam").extra = [] { return EffectList{RuleEffect::status(OVERHEAT, ENEMY, "solar_overheat")}; };
  h.enemy_actions = {"test.solar_beam", ContentHarness::WAIT, ContentHarness::WAIT};
  h.battle();
  h.spin();
  ASSERT_NE(h.status(ENEMY, OVERHEAT), nullptr);
  h.attack(PLAYER, ENEMY, sure_attack(100));  // the player's turn between
  EXPECT_EQ(h.hp_lost(ENEMY), 150);
  h.spin();
  EXPECT_EQ(h.status(ENEMY, OVERHEAT), nullptr);

  const Id wound("status.boss.dragon_wound");
  h.apply(wound, PLAYER, {}, "dragon_rend", ENEMY, "i_rend");
  h.spin();
  h.apply(wound, PLAYER, {}, "dragon_rend", ENEMY, "i_other");
  ASSERT_EQ(h.statuses(PLAYER, wound).size(), 1u);
  h.spin();
  EXPECT_NE(h.status(PLAYER, wound), nullptr);
  h.spin();
  EXPECT_EQ(h.status(PLAYER, wound), nullptr);
}

// Only the first direct hit is doubled, and it spends the exposure: a miss,
// periodic or additional damage neither use nor spend it, nor does the second
// hit of the same action.
TEST(BossStatuses, ChargeExposedDoublesTheNextDirectHit) {
  ContentHarness h;
  h.enemy_stats.set("evade_chance", 1.0);
  h.battle();
  h.apply(EXPOSED, ENEMY, {}, "charge_exposed", ENEMY, "i_charge");
  h.land(ContentHarness::SWING);
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{0});
  EXPECT_NE(h.status(ENEMY, EXPOSED), nullptr);
  for (const char* delivery : {"periodic", "additional"}) {
    h.attack(PLAYER, ENEMY, sure_attack(100, delivery));
    EXPECT_EQ(h.hp_lost(ENEMY), 100) << delivery;
  }
  EXPECT_NE(h.status(ENEMY, EXPOSED), nullptr);
  h.land(ContentHarness::DOUBLE);
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY), (std::vector<double>{200, 100}));
  EXPECT_EQ(h.status(ENEMY, EXPOSED), nullptr);
}

}  // namespace
}  // namespace wf
