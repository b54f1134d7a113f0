// The enemies' strikes in battle: what each deals when it lands, what a hit
// leaves, what an evaded or shielded strike does, and the strikes with a
// mechanic of their own (the aimed shot, the anchor, the costly strikes).
#include <gtest/gtest.h>

#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

// The enemy's ATK is 100 and the player's HP maximum 1000, with no armour,
// evasion or blocks: each strike shows its formula plainly.
TEST(EnemyStrikes, EachLandsAsItsRowSays) {
  struct Case {
    const char* action;
    std::vector<double> hits;
  };
  const Case cases[] = {
      {"enemy_action.crushing_blow", {180}},
      {"enemy_action.stone_fist", {180}},
      {"enemy_action.fungal_slam", {180}},
      {"enemy_action.ogre_club", {180}},
      {"enemy_action.golem_slam", {180}},
      {"enemy_action.sweeping_blows", {60, 60}},
      {"enemy_action.needle_volley", {60, 60}},
      {"enemy_action.twin_axes", {60, 60}},
      {"enemy_action.vine_lashes", {60, 60}},
      {"enemy_action.special_claw", {100}},
      {"enemy_action.puppet_strike", {1}},
      {"enemy_action.shadow_bolt", {170}},  // 140% ATK + 3% of the target's 1000
      {"enemy_action.star_spark", {170}},
      {"enemy_action.frost_lance", {170}},
      {"enemy_action.judgment", {140}},  // 60% ATK + 8% of 1000, true damage
      {"enemy_action.armor_breaker", {140}},
      {"enemy_action.cleaving_axe", {140}},
      {"enemy_action.silver_greatsword", {140}},
      {"enemy_action.poison_cut", {90}},
      {"enemy_action.flame_breath", {120}},
      {"enemy_action.black_miasma", {120}},
      {"enemy_action.acid_spit", {100}},
      {"enemy_action.engulf", {80}},
      {"enemy_action.shield_thrust", {110}},  // ATK + its armour of 10
      {"enemy_action.black_shield_thrust", {110}},
      {"enemy_action.mountain_collapse", {300}},
      {"enemy_action.dragon_devour", {300}},
      {"enemy_action.hydra_feast", {100, 100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ContentHarness h;
    h.enemy_actions = {c.action};
    h.enemy_stats.set("armor", 10);
    h.battle();
    h.spin();
    EXPECT_EQ(h.hits_on(PLAYER), c.hits);
    // A variant is an action of its own in every fact.
    ASSERT_EQ(h.facts(GameFact::ACTION_USED).size(), 2u);  // the player's, then the enemy's
    EXPECT_EQ(h.facts(GameFact::ACTION_USED).back()->subject.action_id(), Id(c.action));
  }
}

// Two blows roll apart, and a target the first one killed is not struck again.
TEST(EnemyStrikes, SweepingBlowsStopAtAFallenTarget) {
  ContentHarness h;
  h.enemy_actions = {"enemy_action.sweeping_blows"};
  h.player_stats.set("hp_max", 50);
  h.battle();
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{60});
  EXPECT_FALSE(h.engine().state.battle.is_active());
}

// A status a hit leaves is keyed as the base keys it, also under a variant's
// name. An evaded strike leaves nothing; one a shield takes whole still hit.
TEST(EnemyStrikes, AHitLeavesItsStatusAnEvasionNothing) {
  struct Case {
    const char* action;
    const char* status;
    const char* key;
    double amount;
  };
  const Case cases[] = {
      {"enemy_action.armor_breaker", "status.action.broken_armor", "armor_breaker", -8},
      {"enemy_action.cleaving_axe", "status.action.broken_armor", "armor_breaker", -8},
      {"enemy_action.silver_greatsword", "status.action.broken_armor", "armor_breaker", -8},
      {"enemy_action.poison_cut", "status.enemy.poison", "poison_cut", 25},
      {"enemy_action.flame_breath", "status.enemy.burning", "flame_breath", 30},
      {"enemy_action.black_miasma", "status.enemy.poison", "black_miasma", 30},
      {"enemy_action.acid_spit", "status.enemy.corrosion", "corrosion", -6},
  };
  enum class Guard { NONE, EVADED, SHIELDED };
  for (const Case& c : cases) {
    for (Guard guard : {Guard::NONE, Guard::EVADED, Guard::SHIELDED}) {
      SCOPED_TRACE(std::string(c.action) + " guard " + std::to_string(static_cast<int>(guard)));
      ContentHarness h;
      h.enemy_actions = {c.action};
      if (guard == Guard::EVADED) h.player_stats.set("evade_chance", 1.0);
      h.battle();
      if (guard == Guard::SHIELDED)
        h.apply("status.common.damage_shield", PLAYER, {{"remaining", 10000.0}}, "test_shield");
      h.spin();
      const EffectInstance* left = h.status(PLAYER, Id(c.status));
      if (guard == Guard::EVADED) {
        EXPECT_EQ(left, nullptr);
        EXPECT_EQ(h.hp_lost(PLAYER), 0);
        continue;
      }
      ASSERT_NE(left, nullptr);
      EXPECT_EQ(left->effect_key, Id(c.key));
      EXPECT_EQ(left->progress.at("amount").as_real(), c.amount);
      EXPECT_EQ(h.hp_lost(PLAYER), guard == Guard::SHIELDED ? 0 : h.hits_on(PLAYER).front());
    }
  }
}

// One corrosion per holder: three hits lower armour by 6, not 18.
TEST(EnemyStrikes, RepeatedAcidKeepsOneCorrosion) {
  ContentHarness h;
  h.enemy_actions = {"enemy_action.acid_spit"};
  h.player_stats.set("armor", 20);
  h.battle();
  for (int i = 0; i < 3; ++i) h.spin();
  EXPECT_EQ(h.statuses(PLAYER, "status.enemy.corrosion").size(), 1u);
  EXPECT_EQ(h.stat(PLAYER, "armor"), 14);
}

// The guard comes first: the player's strike right after meets the block.
// Two thrusts under two names are two sources of the same guard.
TEST(EnemyStrikes, AShieldThrustGuardsBeforeItStrikes) {
  ContentHarness h;
  h.enemy_actions = {"enemy_action.shield_thrust", "enemy_action.black_shield_thrust"};
  h.enemy_stats.set("armor", 10);
  h.battle();
  h.spin();
  h.spin();
  const std::vector<const EffectInstance*> guards = h.statuses(ENEMY, "status.action.next_direct_guard");
  ASSERT_EQ(guards.size(), 2u);
  for (const EffectInstance* guard : guards) {
    EXPECT_EQ(guard->effect_key, Id("shield_thrust"));
    EXPECT_EQ(guard->progress.at("amount").as_real(), 18);
  }
  EXPECT_NE(guards[0]->bound_source_uid, guards[1]->bound_source_uid);
}

// The heal is half of what reached hit points, beyond the target's last HP
// too; a miss or a hit the shield took whole heals nothing.
TEST(EnemyStrikes, EngulfHealsByWhatReachedHitPoints) {
  struct Case {
    const char* name;
    double player_hp;
    bool evades;
    bool shielded;
    double healed;
  };
  const Case cases[] = {
      {"a hit", 1000, false, false, 250},
      {"a killing hit", 100, false, false, 250},
      {"a miss", 1000, true, false, 0},
      {"into a shield", 1000, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.enemy_actions = {"enemy_action.engulf"};
    h.enemy_stats.set("atk", 625);  // 500 a strike
    h.player_stats.set("hp_max", c.player_hp);
    if (c.evades) h.player_stats.set("evade_chance", 1.0);
    h.battle();
    h.attack(PLAYER, ENEMY, fixtures::sure_attack(1000));
    if (c.shielded) h.apply("status.common.damage_shield", PLAYER, {{"remaining", 1000.0}}, "test_shield");
    h.spin();
    EXPECT_EQ(h.hp(ENEMY), 100000 - 1000 + c.healed);
  }
}

// After a hit the next shot cannot be evaded and halves the target's positive
// armour and physical fixed block; after a miss it is plain again; every
// battle starts unarmed.
TEST(EnemyStrikes, APinningShotArmsTheNextAfterAHit) {
  auto shot_on = [](double armor, double block) {
    ContentHarness h;
    h.enemy_actions = {"enemy_action.pinning_shot"};
    h.player_stats.set("armor", armor);
    h.player_stats.set("physical_block_flat", block);
    h.battle();
    h.spin();
    return h.hits_on(PLAYER);
  };
  const std::vector<double> halved = shot_on(50, 10);
  ASSERT_EQ(halved.size(), 1u);

  ContentHarness h;
  h.enemy_actions = {"enemy_action.pinning_shot"};
  h.player_stats.set("armor", 100);
  h.player_stats.set("physical_block_flat", 20);
  h.battle();
  h.spin();
  ASSERT_EQ(h.hits_on(PLAYER).size(), 1u);
  EXPECT_LT(h.hits_on(PLAYER).front(), halved.front());
  ActorState& player = h.engine().state.actor(PLAYER);
  player.stats.base.set("evade_chance", 1.0);
  h.engine().rebuild();
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER), halved);  // armed: through the evasion, through half the defence
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER), halved);  // that hit armed it again

  ContentHarness missed;
  missed.enemy_actions = {"enemy_action.pinning_shot"};
  missed.player_stats.set("evade_chance", 1.0);
  missed.battle();
  for (int shot = 0; shot < 2; ++shot) {
    missed.spin();
    EXPECT_EQ(missed.hp_lost(PLAYER), 0) << shot;
  }
}

// The anchor's hit gives the opponent's last executed action a cooldown of
// at least 3; before the opponent executed anything it changes none.
TEST(EnemyStrikes, TheSinkingAnchorHoldsTheLastActionDown) {
  struct Case {
    const char* name;
    int64_t own_cooldown;  // the player's action's own, started as it executes
    bool idle;             // the player's landing executes nothing
    int64_t after;
  };
  const Case cases[] = {
      {"a ready action", 0, false, 3},
      {"a short cooldown", 1, false, 3},
      {"a longer cooldown is kept", 5, false, 5},
      {"nothing used yet", 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.action("test.swing", 10).cooldown_turns = c.own_cooldown;
    h.loadout = {c.idle ? ContentHarness::IDLE : Id("test.swing")};
    h.enemy_actions = {"enemy_action.sinking_anchor"};
    h.battle();
    h.spin();
    EXPECT_EQ(h.engine().state.battle.cooldowns.get("test.swing"), c.after);
  }
}

// Its own cooldown of 2 keeps it off the intent for the next two enemy actions.
TEST(EnemyStrikes, TheAnchorWaitsOutItsCooldown) {
  ContentHarness h;
  h.enemy_actions = {"enemy_action.sinking_anchor"};
  h.battle();
  std::vector<size_t> strikes;
  for (int i = 0; i < 4; ++i) {
    h.spin();
    strikes.push_back(h.hits_on(PLAYER).size());
  }
  EXPECT_EQ(strikes, (std::vector<size_t>{1, 0, 0, 1}));
}

// Strikes that spend what their owner holds: all its MP, 60% of it, or 30%
// of its HP, which must leave it 1 HP or it is not executed.
TEST(EnemyStrikes, CostlyStrikesDealWhatTheyPaid) {
  struct Case {
    const char* action;
    double hp, mp;
    std::vector<double> hits;
    double hp_after, mp_after;
  };
  const Case cases[] = {
      {"enemy_action.falling_star", 100000, 100, {800}, 100000, 0},
      {"enemy_action.falling_star", 100000, 0, {0}, 100000, 0},  // resolves, for nothing
      {"enemy_action.arcane_discharge", 100000, 0, {150}, 100000, 0},
      {"enemy_action.arcane_discharge", 100000, 1000, {3150}, 100000, 400},
      {"enemy_action.tidal_burst", 100000, 1000, {3150}, 100000, 400},
      {"enemy_action.furnace_offering", 100, 0, {90}, 70, 1000},  // and the mana refilled
      {"enemy_action.furnace_offering", 1, 0, {}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " at " + std::to_string(c.hp) + " HP, " + std::to_string(c.mp) +
                 " MP");
    ContentHarness h;
    h.enemy_actions = {c.action};
    h.enemy_stats.set("mp_max", 1000);
    h.player_stats.set("hp_max", 1e6);
    h.battle();
    ActorState& enemy = h.engine().state.actor(ENEMY);
    enemy.hp = c.hp;
    enemy.mp = c.mp;
    h.spin();
    EXPECT_EQ(h.hits_on(PLAYER), c.hits);
    EXPECT_EQ(h.hp(ENEMY), c.hp_after);
    EXPECT_EQ(h.mp(ENEMY), c.mp_after);
  }
}

}  // namespace
}  // namespace wf
