// The travel block of the WD series in battle: what grows with the journey's
// steps, the cuts that read each other, the mana that overflows into a shield,
// the two auxiliaries and the returning strike.
#include <gtest/gtest.h>

#include "content/actions/landing_facts.h"
#include "support/action_preview_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using fixtures::set_combat_stats;
using landing::attack_bases;
using landing::player_paid;
using landing::restored;

// A run that has just begun and one thirty steps on: the damage, the MP and
// the blocks read the steps; WD010 blocks twice the MP it paid on top.
TEST(WdTravel, JourneyStepsGrowTheTravelMembers) {
  struct Case {
    const char* action;
    int64_t steps;
    double mp;
    double damage[3];  // of ATK, agility and steps; none when all 0
    double recovered;  // MP
    double block;      // each of the two flat blocks
    double paid;       // MP
  };
  const Case cases[] = {
      {"WD001", 0, 500, {1.5, 1.5, 3}, 0, 0, 4},
      {"WD001", 30, 500, {1.5, 1.5, 3}, 0, 0, 4},
      {"WD002", 0, 0, {}, 40, 0, 0},
      {"WD002", 30, 0, {}, 70, 0, 0},
      {"WD005", 0, 500, {}, 0, 20, 20},
      {"WD005", 30, 500, {}, 0, 50, 20},
      {"WD010", 0, 300, {}, 0, 60, 30},
      {"WD010", 12, 300, {}, 0, 72, 30},
      // With no MP it costs nothing, still executes and blocks the steps alone.
      {"WD010", 12, 0, {}, 0, 12, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " after " + std::to_string(c.steps) + " steps");
    ContentHarness h;
    set_combat_stats(h);
    h.loadout = {c.action};
    h.battle();
    h.keep_chain_open();
    h.engine().state.completed_steps = c.steps;
    h.engine().state.player().mp = c.mp;
    const double physical = h.stat(PLAYER, "physical_block_flat");
    const double magical = h.stat(PLAYER, "magical_block_flat");
    const double damage = c.damage[0] * h.stat(PLAYER, "atk") + c.damage[1] * h.stat(PLAYER, "agility") +
                          c.damage[2] * static_cast<double>(c.steps);
    h.spin();
    EXPECT_TRUE(h.facts(GameFact::IDLED).empty());
    if (damage > 0) {
      ASSERT_EQ(attack_bases(h).size(), 1u);
      EXPECT_NEAR(attack_bases(h).front(), damage, 1e-9);
    }
    EXPECT_NEAR(restored(h, PLAYER, Id("mp")), c.recovered, 1e-9);
    EXPECT_NEAR(h.stat(PLAYER, "physical_block_flat") - physical, c.block, 1e-9);
    EXPECT_NEAR(h.stat(PLAYER, "magical_block_flat") - magical, c.block, 1e-9);
    EXPECT_NEAR(player_paid(h, "mp"), c.paid, 1e-9);
  }
}

// WD003 strikes as a normal attack; WD004 pays back 2 % of the HP its blow
// took, overkill included, and nothing for a miss.
TEST(WdTravel, StrikesOnTheMove) {
  {
    ContentHarness h;
    set_combat_stats(h);
    fixtures::spin_action(h, Id("WD003"));
    const std::vector<FactRef> resolved = h.facts(GameFact::ATTACK_RESOLVED);
    ASSERT_EQ(resolved.size(), 1u);
    EXPECT_TRUE(resolved.front()->subject.normal_attack());
    EXPECT_NEAR(resolved.front()->attack().base(), 5 * h.stat(PLAYER, "atk") + 3 * h.stat(PLAYER, "agility"),
                1e-9);
  }
  struct Case {
    const char* name;
    double enemy_hp;
    double evade;
    double refund;  // of the blow
  };
  const Case cases[] = {
      {"a hit", 100000, 0, 0.02},
      {"an overkill counts whole", 50, 0, 0.02},
      {"a miss", 100000, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    set_combat_stats(h);
    h.enemy_stats.set("hp_max", c.enemy_hp);
    h.enemy_stats.set("evade_chance", c.evade);
    h.loadout = {"WD004"};
    h.battle();
    h.engine().state.player().mp = 200;
    const double blow = 6 * h.stat(PLAYER, "intelligence") + 0.8 * h.stat(PLAYER, "agility");
    h.spin();
    EXPECT_NEAR(restored(h, PLAYER, Id("mp")), c.refund * blow, 1e-9);
  }
}

// The armour break follows the first cut: on the enemy it hit, on nobody when
// it was evaded (the second cut still follows), and on the player when an
// inverted landing turned the cut on it.
TEST(WdTravel, WD006BreaksTheArmourOfWhomTheFirstCutHit) {
  struct Case {
    const char* name;
    double evade;
    bool inverted;
    bool player_broken, enemy_broken;
  };
  const Case cases[] = {
      {"hit", 0, false, false, true},
      {"evaded", 1, false, false, false},
      {"inverted", 0, true, true, false},
  };
  const Id armor_break("status.action.desert_armor_break");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    set_combat_stats(h);
    h.enemy_stats.set("evade_chance", c.evade);
    h.battle();
    h.land("WD006");
    h.run({RuleEffect::execute_triggered_free(Id("WD006"), PLAYER, ENEMY, c.inverted)});
    EXPECT_EQ(h.facts(GameFact::ATTACK_RESOLVED).size(), 2u);
    EXPECT_EQ(h.status(PLAYER, armor_break) != nullptr, c.player_broken);
    EXPECT_EQ(h.status(ENEMY, armor_break) != nullptr, c.enemy_broken);
  }
}

// Half the MP maximum back: what does not fit becomes the shield, and the
// preparation comes in every case.
TEST(WdTravel, WD007ShieldsWhatOverflows) {
  struct Case {
    double mp;      // of the maximum
    double shield;  // of the maximum; 0 for no shield status
  };
  const Case cases[] = {{1, 0.5}, {0.8, 0.3}, {0.2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mp);
    ContentHarness h;
    set_combat_stats(h);
    h.battle();
    h.land("WD007");
    const double maximum = h.stat(PLAYER, "mp_max");
    h.engine().state.player().mp = c.mp * maximum;
    h.run({RuleEffect::execute_triggered_free(Id("WD007"), PLAYER, ENEMY)});
    const EffectInstance* shield = h.status(PLAYER, "status.mechanism.accumulating_shield");
    if (c.shield > 0) {
      ASSERT_NE(shield, nullptr);
      EXPECT_NEAR(shield->progress.at("remaining").as_real(), c.shield * maximum, 1e-9);
    } else {
      EXPECT_EQ(shield, nullptr);
    }
    const EffectInstance* prepared = h.status(PLAYER, "status.action.prep_magic");
    ASSERT_NE(prepared, nullptr);
    EXPECT_EQ(prepared->progress.at("cooldown").as_real(), -2);
  }
}

// WD009's second cut cannot be evaded after the first was, and after a hit
// it still can: over many seeds at even odds both show.
TEST(WdTravel, WD009AnswersAnEvadedCut) {
  int second_evaded_after_a_hit = 0;
  for (int64_t seed = 1; seed <= 40; ++seed) {
    ContentHarness h;
    set_combat_stats(h);
    h.enemy_stats.set("evade_chance", 0.5);
    h.loadout = {"WD009"};
    h.battle(ContentHarness::FOE, seed);
    h.spin();
    const std::vector<FactRef> resolved = h.facts(GameFact::ATTACK_RESOLVED);
    ASSERT_EQ(resolved.size(), 2u);
    if (resolved[0]->attack().evaded()) {
      EXPECT_FALSE(resolved[1]->attack().evaded()) << seed;
    }
    second_evaded_after_a_hit += !resolved[0]->attack().evaded() && resolved[1]->attack().evaded();
  }
  EXPECT_GT(second_evaded_after_a_hit, 0);

  for (double evade : {0.0, 1.0}) {
    SCOPED_TRACE(evade);
    ContentHarness h;
    set_combat_stats(h);
    h.enemy_stats.set("evade_chance", evade);
    fixtures::spin_action(h, Id("WD009"));
    const std::vector<FactRef> resolved = h.facts(GameFact::ATTACK_RESOLVED);
    ASSERT_EQ(resolved.size(), 2u);
    EXPECT_EQ(resolved[0]->attack().evaded(), evade > 0);
    EXPECT_FALSE(resolved[1]->attack().evaded());  // unavoidable, or nothing evades
    EXPECT_EQ(resolved[1]->attack().damage_type(), Id("magical"));
    const double cut = 2.5 * h.stat(PLAYER, "atk") + 4.5 * h.stat(PLAYER, "agility");
    for (const FactRef& fact : resolved) EXPECT_NEAR(fact->attack().base(), cut, 1e-9);
  }
}

// WD008 heals 30 % of the missing HP after an attack action with a direct hit,
// not after a miss or a magic action; WD011 returns 20 % of the HP an attack
// action's direct hit removed, overkill left out, not for magic or additional damage.
TEST(WdTravel, AuxiliariesHearTheOwnersAttackActions) {
  struct Case {
    const char* name;
    const char* auxiliary;
    Id action;
    double enemy_hp;
    double evade;
    Id resource;
    double expected;
  };
  const Case cases[] = {
      {"WD008 after a hit", "WD008", ContentHarness::STRIKE, 100000, 0, Id("hp"), 0.3 * 600},
      {"WD008 after a miss", "WD008", ContentHarness::SWING, 100000, 1, Id("hp"), 0},
      {"WD008 after magic", "WD008", Id("A03"), 100000, 0, Id("hp"), 0},
      {"WD011 after a hit", "WD011", ContentHarness::STRIKE, 100000, 0, Id("mp"), 0.2 * 100},
      {"WD011 without overkill", "WD011", ContentHarness::STRIKE, 40, 0, Id("mp"), 0.2 * 40},
      {"WD011 after magic", "WD011", Id("A03"), 100000, 0, Id("mp"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.enemy_stats.set("hp_max", c.enemy_hp);
    h.enemy_stats.set("evade_chance", c.evade);
    h.loadout = {c.action, c.auxiliary};
    h.battle();
    h.engine().state.player().hp = 400;
    h.engine().state.player().mp = 0;
    h.run({RuleEffect::execute_triggered_free(c.action, PLAYER, ENEMY)});
    EXPECT_NEAR(restored(h, PLAYER, c.resource), c.expected, 1e-9);
  }
  // Damage outside an attack action's direct hits returns nothing.
  ContentHarness h;
  h.loadout = {ContentHarness::WAIT, "WD011"};
  h.battle();
  h.engine().state.player().mp = 0;
  h.attack(PLAYER, ENEMY, fixtures::sure_attack(100, "additional"));
  EXPECT_EQ(restored(h, PLAYER, Id("mp")), 0);
}

// WD012 rests and prepares a returning strike: the next attack action runs
// again for free, and one that idles for lack of MP leaves it waiting.
TEST(WdTravel, WD012BringsTheNextAttackBack) {
  ContentHarness h;
  set_combat_stats(h);
  h.player_stats.set("mp_max", 1000);
  h.loadout = {"WD012"};
  h.battle();
  h.keep_chain_open();
  h.engine().state.player().hp = 100;
  h.engine().state.player().mp = 150;
  h.spin();
  EXPECT_NEAR(restored(h, PLAYER, Id("hp")), 0.5 * h.stat(PLAYER, "hp_max"), 1e-9);
  EXPECT_NEAR(restored(h, PLAYER, Id("mp")), 0.5 * h.stat(PLAYER, "mp_max"), 1e-9);
  const Id returning("status.action.returning_strike");
  ASSERT_NE(h.status(PLAYER, returning), nullptr);

  // WD009 costs 80 MP: with 10 the landing idles and the strike waits.
  h.land("WD009");
  h.engine().state.player().mp = 10;
  h.spin();
  EXPECT_FALSE(h.facts(GameFact::IDLED).empty());
  EXPECT_NE(h.status(PLAYER, returning), nullptr);

  h.engine().state.player().mp = 80;
  h.spin();
  EXPECT_EQ(h.facts(GameFact::ATTACK_RESOLVED).size(), 4u);  // two cuts, twice
  EXPECT_NEAR(player_paid(h, "mp"), 80, 1e-9);               // the repeat is free
  EXPECT_EQ(h.status(PLAYER, returning), nullptr);
}

}  // namespace
}  // namespace wf
