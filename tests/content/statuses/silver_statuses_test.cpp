// The abyss lord's and the mist's statuses in battle: the blessing of its
// next execution, the broken divinity, the evasion in the mist, the opening
// and the curse on the player's recovery.
#include <gtest/gtest.h>

#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

const Id BLESSING("status.silver.mist_blessing");
const Id CURSE("status.silver.mist_curse");

// Applied twice, it is one blessing with one charge: the next execution hits
// for twice its damage and crits, the one after is plain.
TEST(SilverStatuses, TheMistBlessingEmpowersOneExecution) {
  ContentHarness h;
  h.enemy_actions = {ContentHarness::SWING};
  h.enemy_stats.set("crit_multiplier", 1.5);
  h.battle();
  for (int i = 0; i < 2; ++i) h.apply(BLESSING, ENEMY, {}, "mist_renewal", ENEMY, "i_renewal");
  ASSERT_EQ(h.statuses(ENEMY, BLESSING).size(), 1u);
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{100 * 2 * 1.5});
  EXPECT_EQ(h.facts(GameFact::CRITICAL_RESOLVED).size(), 1u);
  EXPECT_EQ(h.status(ENEMY, BLESSING), nullptr);
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{100});
  EXPECT_TRUE(h.facts(GameFact::CRITICAL_RESOLVED).empty());
}

// Three times the ATK, cooldowns two shorter, and no shield of its own absorbs.
TEST(SilverStatuses, BrokenDivinityTriplesAtkShortensCooldownsAndDropsShields) {
  ContentHarness h;
  h.action("test.reforging").cooldown_turns = 3;
  h.enemy_actions = {"test.reforging", ContentHarness::WAIT};
  h.battle();
  h.apply("status.silver.broken_divinity", ENEMY, {}, "broken_divinity", ENEMY, "i_divinity");
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "atk"), 300);
  h.spin();
  EXPECT_EQ(h.engine().state.battle.enemy_cooldowns.get("test.reforging"), 1);
  h.apply("status.common.damage_shield", ENEMY, {{"remaining", 500.0}});
  h.attack(PLAYER, ENEMY, sure_attack(100));
  EXPECT_EQ(h.hp_lost(ENEMY), 100);
}

// The mist's evasion lasts two spins; the curse three, and a new curse in
// its second spin starts its three again.
TEST(SilverStatuses, MistHiddenAndTheCurseLastTheirSpins) {
  ContentHarness h;
  h.battle();
  h.apply("status.silver.mist_hidden", ENEMY, {}, "mist_tide", ENEMY, "i_tide");
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "evade_chance"), 0.35);
  h.apply(CURSE, PLAYER, {}, "axis_shift", ENEMY, "i_axis");
  h.engine().state.player().hp = 500;
  h.engine().state.player().mp = 0;
  h.run({RuleEffect::resource_change(ResourceRequest(100, "hp", PLAYER)),
         RuleEffect::resource_change(ResourceRequest(40, "mp", PLAYER))});
  EXPECT_DOUBLE_EQ(h.hp(PLAYER), 525);
  EXPECT_DOUBLE_EQ(h.mp(PLAYER), 10);
  h.spin();
  h.apply(CURSE, PLAYER, {}, "axis_shift", ENEMY, "i_axis");
  h.spin();
  EXPECT_EQ(h.status(ENEMY, "status.silver.mist_hidden"), nullptr);
  h.spin();  // the third spin of the first curse
  ASSERT_NE(h.status(PLAYER, CURSE), nullptr);
  h.spin();
  EXPECT_EQ(h.status(PLAYER, CURSE), nullptr);
}

// The opening of an interrupted strike lasts to the end of the boss's next action.
TEST(SilverStatuses, TheOpeningLastsThroughTheNextEnemyAction) {
  const Id exposed("status.silver.exposed");
  ContentHarness h;
  h.action("test.falling_stars").extra = [exposed] {
    return EffectList{RuleEffect::status(exposed, ENEMY, "interrupted_opening")};
  };
  h.enemy_actions = {"test.falling_stars", ContentHarness::WAIT, ContentHarness::WAIT};
  h.battle();
  h.spin();
  EXPECT_NE(h.status(ENEMY, exposed), nullptr);
  h.spin();
  EXPECT_EQ(h.status(ENEMY, exposed), nullptr);
}

TEST(SilverStatuses, OnlyTheCurseIsADebuff) {
  const char* kept[] = {"status.silver.mist_blessing", "status.silver.broken_divinity",
                        "status.silver.mist_hidden", "status.silver.exposed"};
  ContentHarness h;
  h.battle();
  h.apply(CURSE, PLAYER);
  for (const char* status : kept) h.apply(status, ENEMY);
  h.run({RuleEffect::cleanse(PLAYER, "debuff"), RuleEffect::cleanse(ENEMY, "debuff")});
  EXPECT_EQ(h.status(PLAYER, CURSE), nullptr);
  for (const char* status : kept) EXPECT_NE(h.status(ENEMY, status), nullptr) << status;
}

}  // namespace
}  // namespace wf
