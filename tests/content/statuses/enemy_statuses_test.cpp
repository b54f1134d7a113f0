// Poison, burning and corrosion of enemy actions, and the death guard, in battle.
#include <gtest/gtest.h>

#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

const Id POISON("status.enemy.poison");
const Id DEATH_GUARD("status.enemy.death_guard");

// Cast in the enemy's action, it hurts at the ends of the player's next three
// spins, as magical damage that skips evasion and never crits.
TEST(EnemyStatuses, PoisonAndBurningTickOnThePlayersSpins) {
  for (const char* status : {"status.enemy.poison", "status.enemy.burning"}) {
    SCOPED_TRACE(status);
    ContentHarness h;
    h.action("test.poison_cut").extra = [id = Id(status)] {
      return EffectList{RuleEffect::status(id, PLAYER, "poison_cut", {{"amount", 100.0}})};
    };
    h.enemy_actions = {"test.poison_cut", ContentHarness::WAIT, ContentHarness::WAIT, ContentHarness::WAIT};
    h.player_stats.set("evade_chance", 1.0);
    h.player_stats.set("magical_block_ratio", 0.5);
    h.battle();
    h.spin();
    ASSERT_NE(h.status(PLAYER, status), nullptr);
    EXPECT_TRUE(h.hits_on(PLAYER).empty());
    for (int tick = 0; tick < 3; ++tick) {
      h.spin();
      EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{50});
      EXPECT_TRUE(h.facts(GameFact::CRITICAL_RESOLVED).empty());
    }
    EXPECT_EQ(h.status(PLAYER, status), nullptr);
  }
}

// One instance per owner: a new application replaces the amount and restarts the three spins.
TEST(EnemyStatuses, ReapplicationReplacesTheAmountAndRestartsTheClock) {
  ContentHarness h;
  h.battle();
  h.apply(POISON, PLAYER, {{"amount", 100.0}}, "poison_cut", ENEMY, "i_cut");
  h.spin();
  h.spin();
  h.apply(POISON, PLAYER, {{"amount", 50.0}}, "black_miasma", ENEMY, "i_miasma");
  ASSERT_EQ(h.statuses(PLAYER, POISON).size(), 1u);
  for (int tick = 0; tick < 3; ++tick) {
    h.spin();
    EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{50});
  }
  EXPECT_EQ(h.status(PLAYER, POISON), nullptr);
}

// Three direct hits go through at a fifth; the third is answered by a counter
// of twice the owner's ATK; a fourth is not softened. Nothing else counts.
TEST(EnemyStatuses, TheDeathGuardSoftensThreeHitsAndCountersTheThird) {
  ContentHarness h;
  h.player_stats.set("atk", 1000);
  h.battle();
  h.apply(DEATH_GUARD, ENEMY, {{"remaining", int64_t{3}}}, "death_guard", ENEMY, "i_guard");
  AttackRequest additional(1000);
  additional.as_additional("test");
  h.attack(PLAYER, ENEMY, additional);
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{1000});
  h.land(ContentHarness::STRIKE);
  for (int hit = 0; hit < 2; ++hit) {
    h.spin();
    EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{200});
    EXPECT_TRUE(h.hits_on(PLAYER).empty());
  }
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{200});
  EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{200});
  EXPECT_EQ(h.facts(GameFact::DAMAGE_RESOLVED).back()->subject.delivery(), Id("counter"));
  EXPECT_EQ(h.status(ENEMY, DEATH_GUARD), nullptr);
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{1000});
}

TEST(EnemyStatuses, ADeathGuardKilledByTheThirdHitDoesNotCounter) {
  ContentHarness h;
  h.player_stats.set("atk", 1000);
  h.enemy_stats.set("hp_max", 500);
  h.battle();
  h.apply(DEATH_GUARD, ENEMY, {{"remaining", int64_t{3}}}, "death_guard", ENEMY, "i_guard");
  h.land(ContentHarness::STRIKE);
  h.spin();
  h.spin();
  h.spin();
  EXPECT_TRUE(h.hits_on(PLAYER).empty());
  EXPECT_EQ(h.status(ENEMY, DEATH_GUARD), nullptr);
  EXPECT_FALSE(h.engine().state.battle.is_active());
}

}  // namespace
}  // namespace wf
