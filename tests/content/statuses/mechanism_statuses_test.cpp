// The mechanisms of items and the stun in real battles: a shield of layers, block
// from lost HP, a borrowed action, sure criticals, rust, swapped attributes.
#include <gtest/gtest.h>

#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using fixtures::SureHitAction;

const Id LAYERED("status.mechanism.accumulating_shield"),
    SURE_CRITICAL("status.mechanism.next_attack_critical"), BORROWED("status.mechanism.borrowed_action"),
    STUNNED("status.stunned");

double shield_left(const EffectInstance* status) {
  return status ? status->progress.at("remaining").as_real() : -1;
}

// Layers of one source and key add up, each scaled once by the owner's
// generation factor as it comes (two of 100 at 1.5 hold 300, not 375); another
// source keeps its own; damage draws them down and a spent shield goes.
TEST(MechanismStatuses, ShieldLayersAddUpEachScaledOnce) {
  for (const double factor : {1.0, 1.5}) {
    SCOPED_TRACE(factor);
    ContentHarness h;
    h.player_stats.set("shield_generation_factor", factor);
    h.battle();
    h.apply(LAYERED, PLAYER, {{"remaining", 100.0}}, "cloud_shield", PLAYER, "i_wd007");
    h.apply(LAYERED, PLAYER, {{"remaining", 100.0}}, "cloud_shield", PLAYER, "i_wd007");
    ASSERT_EQ(h.statuses(PLAYER, LAYERED).size(), 1u);
    EXPECT_DOUBLE_EQ(shield_left(h.status(PLAYER, LAYERED)), 200 * factor);
    h.apply(LAYERED, PLAYER, {{"remaining", 10.0}}, "overflow_shield", PLAYER, "i_stone");
    EXPECT_EQ(h.statuses(PLAYER, LAYERED).size(), 2u);
    h.attack(ENEMY, PLAYER, sure_attack(200 * factor + 5));
    EXPECT_DOUBLE_EQ(h.hp_lost(PLAYER), 0);
    ASSERT_EQ(h.statuses(PLAYER, LAYERED).size(), 1u);
    EXPECT_DOUBLE_EQ(shield_left(h.status(PLAYER, LAYERED)), 10 * factor - 5);
  }
}

// A shield gained between battles holds through the next one and ends with it.
TEST(MechanismStatuses, AShieldGainedOutsideABattleEndsWithTheNext) {
  ContentHarness h;
  h.battle();
  h.win();
  h.apply(LAYERED, PLAYER, {{"remaining", 50.0}}, "overflow_shield");
  h.rematch();
  h.attack(ENEMY, PLAYER, sure_attack(20));
  EXPECT_DOUBLE_EQ(h.hp_lost(PLAYER), 0);
  EXPECT_DOUBLE_EQ(shield_left(h.status(PLAYER, LAYERED)), 30);
  h.win();
  EXPECT_EQ(h.status(PLAYER, LAYERED), nullptr);
}

// The dragon nest's block and the rust both add up over the battle; the rust
// is an increase of the armour pool.
TEST(MechanismStatuses, BlockAndRustAddUpForTheBattle) {
  ContentHarness h;
  h.enemy_stats.set("armor", 200);
  h.battle();
  for (double amount : {10.0, 5.0})
    h.apply("status.mechanism.battle_block", PLAYER, {{"block", amount}}, "dragon_nest");
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "physical_block_flat"), 15);
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "magical_block_flat"), 15);
  for (int hit = 0; hit < 4; ++hit)
    h.apply("status.mechanism.rusted_armor", ENEMY, {{"armor_reduction", 0.05}}, "rusted_armor");
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "armor"), 160);
  h.spin();
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "armor"), 160);
  h.win();
  EXPECT_EQ(h.status(PLAYER, "status.mechanism.battle_block"), nullptr);
  EXPECT_EQ(h.status(ENEMY, "status.mechanism.rusted_armor"), nullptr);
}

// The borrowed action is owned while the status lasts, not slotted, and goes
// with it, at the battle's end or when its item goes; an action owned
// outright stays.
TEST(MechanismStatuses, ABorrowedActionIsHeldWhileTheStatusLasts) {
  ContentHarness h;
  h.action("test.borrowed", 100);
  h.fixture().scripted("test.grimoire");
  h.battle();
  const InstanceRef grimoire = h.fixture().own("test.grimoire");
  h.engine().rebuild();
  auto lend = [&h, &grimoire](const char* action) {
    h.apply(BORROWED, PLAYER, {{"action_id", action}}, "borrowed_action", PLAYER, grimoire->uid);
  };
  lend("test.borrowed");
  ASSERT_NE(h.engine().state.find_owned(PLAYER, "test.borrowed"), nullptr);
  EXPECT_EQ(std::count(h.engine().state.loadout.begin(), h.engine().state.loadout.end(), Id("test.borrowed")),
            0);
  h.win();
  EXPECT_EQ(h.engine().state.find_owned(PLAYER, "test.borrowed"), nullptr);

  h.rematch();
  lend("test.borrowed");
  ASSERT_NE(h.engine().state.find_owned(PLAYER, "test.borrowed"), nullptr);
  h.run({RuleEffect::remove(grimoire->uid)});
  EXPECT_EQ(h.status(PLAYER, BORROWED), nullptr);
  EXPECT_EQ(h.engine().state.find_owned(PLAYER, "test.borrowed"), nullptr);

  ContentHarness owned;
  owned.fixture().scripted("test.grimoire");
  owned.battle();
  const InstanceRef book = owned.fixture().own("test.grimoire");
  owned.engine().rebuild();
  owned.apply(BORROWED, PLAYER, {{"action_id", ContentHarness::WAIT.str()}}, "borrowed_action", PLAYER,
              book->uid);
  owned.apply(BORROWED, PLAYER, {{"action_id", ""}}, "borrowed_action", PLAYER, book->uid);  // nothing drawn
  owned.win();
  EXPECT_NE(owned.engine().state.find_owned(PLAYER, ContentHarness::WAIT), nullptr);
}

// Every attack of the next attack action is a sure critical; a magic action
// leaves it, the battle's end keeps it, and two sources are spent by one
// action. Its item unequipped, it goes.
TEST(MechanismStatuses, SureCriticalsForTheNextAttackActionAcrossBattles) {
  ContentHarness h;
  h.player_stats.set("crit_multiplier", 2.0);
  h.fixture().scripted("test.reverse_scale");
  SureHitAction& cut = h.action("test.cut", 100);
  cut.sure = false;
  cut.hits = 2;
  SureHitAction& spell = h.action("test.spell", 100);
  spell.category = ActionDefinition::Category::MAGIC;
  spell.sure = false;
  h.battle();
  const InstanceRef scale = h.fixture().own("test.reverse_scale");
  const InstanceRef ring = h.fixture().own("test.reverse_scale");
  h.engine().rebuild();
  h.apply(SURE_CRITICAL, PLAYER, {}, "reverse_scale", PLAYER, scale->uid);
  h.apply(SURE_CRITICAL, PLAYER, {}, "opening", PLAYER, ring->uid);
  h.land("test.spell");
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{100});
  h.win();
  ASSERT_EQ(h.statuses(PLAYER, SURE_CRITICAL).size(), 2u);
  h.rematch();
  h.land("test.cut");
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY), (std::vector<double>{200, 200}));
  EXPECT_TRUE(h.statuses(PLAYER, SURE_CRITICAL).empty());

  h.apply(SURE_CRITICAL, PLAYER, {}, "reverse_scale", PLAYER, scale->uid);
  h.run({RuleEffect::remove(scale->uid)});
  EXPECT_TRUE(h.statuses(PLAYER, SURE_CRITICAL).empty());
}

// Strength takes intelligence's final value and the other way round; a
// second potion merges and does not swap back.
TEST(MechanismStatuses, TheSoulExchangeSwapsStrengthAndIntelligence) {
  ContentHarness h;
  h.player_stats.set("strength", 100);
  h.player_stats.set("intelligence", 300);
  h.battle();
  const Id exchange("status.mechanism.soul_exchange");
  h.apply(exchange, PLAYER, {}, "soul_exchange", PLAYER, "i_first");
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "strength"), 300);
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "intelligence"), 100);
  h.apply(exchange, PLAYER, {}, "soul_exchange", PLAYER, "i_second");
  ASSERT_EQ(h.statuses(PLAYER, exchange).size(), 1u);
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "strength"), 300);
}

// Stunned by the player, the enemy's next action does not run and pays
// nothing; a second action of the same turn runs; a new stun refreshes.
TEST(MechanismStatuses, TheStunStopsTheEnemysNextAction) {
  ContentHarness h;
  SureHitAction& costly = h.action("test.costly_strike", 100);
  costly.mp_cost = 30;
  h.enemy_actions = {"test.costly_strike"};
  h.battle();
  h.apply(STUNNED, ENEMY, {}, "stun");
  h.apply(STUNNED, ENEMY, {}, "stun", PLAYER, "i_other_hand");
  ASSERT_EQ(h.statuses(ENEMY, STUNNED).size(), 1u);
  const int64_t actions = h.engine().state.battle.enemy_actions;
  h.spin();
  EXPECT_DOUBLE_EQ(h.hp_lost(PLAYER), 0);
  EXPECT_DOUBLE_EQ(h.mp(ENEMY), 100);
  EXPECT_EQ(h.engine().state.battle.enemy_actions, actions + 1);
  EXPECT_EQ(h.status(ENEMY, STUNNED), nullptr);
  h.spin();
  EXPECT_DOUBLE_EQ(h.hp_lost(PLAYER), 100);

  ContentHarness twice;
  twice.enemy_actions = {ContentHarness::STRIKE};
  twice.enemy_stats.set("turn_action_count", 2);
  twice.battle();
  twice.apply(STUNNED, ENEMY, {}, "stun");
  twice.spin();
  EXPECT_EQ(twice.hits_on(PLAYER), std::vector<double>{100});
}

}  // namespace
}  // namespace wf
