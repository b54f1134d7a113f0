// The white rabbit's actions in battle: the bite by action power, the fall and
// the flight, the frenzy kept for an attack, the snicker and the mirror
// against the enemy's strike, the glove's spins, the pistol's chain of shots
// and executions,
// the bite that takes a share of the enemy, the verdict's threshold and the
// scepter's level gap.
#include <gtest/gtest.h>

#include "content/actions/landing_facts.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using landing::attack_bases;

void set_enemy_level_offset(ContentHarness& h, int64_t offset) {
  h.engine().state.actor(ENEMY).level_offset = offset;
  h.engine().rebuild();
}

TEST(RabbitActions, TheBiteScalesWithActionPower) {
  ContentHarness h;
  h.player_stats.set("action_power", 2);
  h.battle();
  h.land("action.rabbit_bite");
  h.spin();
  EXPECT_EQ(attack_bases(h), std::vector<double>{200});
}

// The fall takes 5% of the HP maximum for good reason "fall" and ends the
// chain even when it would go on; at 5% or less it kills the rabbit.
TEST(RabbitActions, TheFallCostsLifeAndEndsTheChain) {
  struct Case {
    double hp;
    bool alive;
  };
  for (const Case& c : {Case{1000, true}, Case{50, false}}) {
    SCOPED_TRACE(c.hp);
    ContentHarness h;
    h.player_stats.set("player_chain_limit", 0);
    h.battle();
    h.engine().combat_rules.continuation_chance = 1.0;
    h.land("action.rabbit_trip");
    h.engine().state.player().hp = c.hp;
    h.spin();
    const std::vector<FactRef> lost = h.facts(GameFact::RESOURCE_LOST);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost.front()->data.find("reason")->as_id(), Id("fall"));
    EXPECT_EQ(lost.front()->data.find("actual")->as_real(), 50);
    EXPECT_EQ(h.engine().state.player().alive, c.alive);
    // The enemy's turn came: the chain did not go on.
    EXPECT_EQ(h.facts(GameFact::ENEMY_ACTION_STARTED).empty(), !c.alive);
  }
}

TEST(RabbitActions, TheFlightEndsTheBattleAsAnEscape) {
  ContentHarness h;
  h.battle();
  h.land("action.rabbit_flee");
  h.spin();
  EXPECT_FALSE(h.engine().state.battle.is_active());
  EXPECT_EQ(h.engine().state.battle.outcome, BattleOutcome::ESCAPED);
}

// The frenzy waits through a trick for the next attack action, whose bite
// then strikes a hundredfold and spends it.
TEST(RabbitActions, TheFrenzyWaitsForTheNextAttack) {
  ContentHarness h;
  h.enemy_stats.set("hp_max", 1e9);
  h.battle();
  h.land("action.rabbit_frenzy");
  h.spin();
  h.land("action.rabbit_tremble");
  h.spin();
  EXPECT_NE(h.status(PLAYER, "status.rabbit_frenzy"), nullptr);
  h.land("action.rabbit_bite");
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{10000});
  EXPECT_EQ(h.status(PLAYER, "status.rabbit_frenzy"), nullptr);
}

// Against the enemy's strike of 100 the snicker takes nothing and stays for
// the rounds to come; the mirror takes nothing, turns the strike back as
// true damage and breaks.
TEST(RabbitActions, TheSnickerAndTheMirrorMeetTheEnemysStrike) {
  struct Case {
    const char* action;
    const char* status;
    double enemy_lost;
    bool stays;
  };
  const Case cases[] = {{"action.rabbit_snicker", "status.rabbit_snicker", 0, true},
                        {"action.mirror_self", "status.mirror_self", 100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ContentHarness h;
    h.enemy_actions = {ContentHarness::STRIKE};
    h.battle();
    h.land(c.action);
    h.spin();
    EXPECT_EQ(h.hp_lost(PLAYER), 0);
    EXPECT_EQ(h.hp_lost(ENEMY), c.enemy_lost);
    EXPECT_EQ(h.status(PLAYER, c.status) != nullptr, c.stays);
  }
}

// The glove spins three times as the battle starts, unless the chain's limit
// or a blocked turn forbids spins.
TEST(RabbitActions, TheGloveSpinsAtTheBattlesStart) {
  struct Case {
    const char* name;
    double chain_limit, blocked;
    size_t spins;
  };
  const Case cases[] = {{"free", 0, 0, 3}, {"limit of one", 1, 0, 1}, {"blocked", 0, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.player_stats.set("player_chain_limit", c.chain_limit);
    h.player_stats.set("block_player_turn", c.blocked);
    h.loadout = {"action.white_glove", "A00"};
    h.battle();
    EXPECT_EQ(h.facts(GameFact::SPIN_ENDED).size(), c.spins);
  }
}

// The pistol cannot be evaded. From level 1 a hit lowers the enemy to 0 and
// executes it; higher, each hit lowers a level and may shoot again, twice as hard.
TEST(RabbitActions, ThePistolLowersLevelsAndExecutesAtTheLast) {
  ContentHarness h;
  h.enemy_stats.set("evade_chance", 1);
  h.battle();
  h.land("action.heart_pistol");
  h.spin();
  EXPECT_EQ(attack_bases(h).front(), 800);
  EXPECT_FALSE(h.engine().state.actor(ENEMY).alive);

  for (int64_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    ContentHarness far;
    far.enemy_stats.set("hp_max", 1e12);
    far.battle(ContentHarness::FOE, seed);
    set_enemy_level_offset(far, 9);  // level 10
    far.land("action.heart_pistol");
    far.spin();
    const std::vector<double> shots = attack_bases(far);
    ASSERT_FALSE(shots.empty());
    for (size_t i = 1; i < shots.size(); ++i) EXPECT_EQ(shots[i], 2 * shots[i - 1]);
    EXPECT_EQ(far.engine().state.actor(ENEMY).level_offset, 9 - static_cast<int64_t>(shots.size()));
    // Repeated shots are free and start no cooldown of their own.
    EXPECT_EQ(landing::paid(far, PLAYER, Id("mp")).size(), shots.size());
  }
}

// The bite takes 10% (plus the lost count) of every numerical stat of the enemy
// for good; under an inverted landing the enemy takes it from the rabbit.
TEST(RabbitActions, TheAliceBiteTakesAShare) {
  struct Case {
    bool inverted;
    double bonus;
    double player_atk, enemy_atk;
  };
  const Case cases[] = {{false, 0, 110, 90}, {false, 10, 120, 80}, {true, 0, 90, 110}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bonus + c.inverted);
    ContentHarness h;
    h.player_stats.set("action_threshold_bonus", c.bonus);
    h.battle();
    if (c.inverted) h.run({RuleEffect::wheel_overlay(PLAYER, 0.0, 1.0)});
    h.land("action.alice_bite");
    h.spin();
    EXPECT_NEAR(h.stat(PLAYER, "atk"), c.player_atk, 1e-9);
    EXPECT_NEAR(h.stat(ENEMY, "atk"), c.enemy_atk, 1e-9);
  }
}

// Strictly below 20% (plus the lost count) of its HP maximum the target dies.
TEST(RabbitActions, TheVerdictExecutesBelowItsThreshold) {
  struct Case {
    double hp, bonus;
    bool dies;
  };
  const Case cases[] = {{199, 0, true}, {200, 0, false}, {249, 5, true}, {250, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hp);
    ContentHarness h;
    h.enemy_stats.set("hp_max", 1000);
    h.player_stats.set("action_threshold_bonus", c.bonus);
    h.battle();
    h.engine().state.actor(ENEMY).hp = c.hp;
    h.land("action.queen_verdict");
    h.spin();
    EXPECT_EQ(!h.engine().state.actor(ENEMY).alive, c.dies);
  }
}

// One percent of the target's HP maximum per level between the two; nothing
// at equal levels; five hundred MP or an idle landing.
TEST(RabbitActions, TheScepterStrikesByTheLevelGap) {
  struct Case {
    int64_t enemy_offset;
    double mp;
    std::vector<double> bases;
  };
  const Case cases[] = {{0, 500, {0}}, {2, 500, {2000}}, {2, 499.5, {}}};  // levels 1 and 3
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enemy_offset);
    ContentHarness h;
    h.player_stats.set("mp_max", 1000);
    h.battle();
    set_enemy_level_offset(h, c.enemy_offset);
    h.engine().state.player().mp = c.mp;
    h.land("action.cookie_scepter");
    h.spin();
    EXPECT_EQ(attack_bases(h), c.bases);
  }
}

}  // namespace
}  // namespace wf
