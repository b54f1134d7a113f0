// The gambler's wheel, the soul's impact, the mana shield and the roadside
// strikes in battle.
#include <gtest/gtest.h>

#include "content/actions/landing_facts.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using landing::attack_bases;

double chance_percent(const ContentHarness& h) {
  const std::vector<FactRef> checked = h.facts(GameFact::CHANCE_CHECKED);
  return checked.empty() ? -1 : checked.front()->data.find("probability")->as_real();
}

// Equal levels give even odds and one side dies; against level 0 the enemy
// always dies, unless the landing is inverted, when the wheel kills its spinner.
TEST(CharacterActions, LifeOrDeathKillsOneSide) {
  struct Case {
    const char* name;
    int64_t enemy_offset;
    bool inverted;
    double percent;
    bool player_dies, enemy_dies;
  };
  const Case cases[] = {{"level 0", -1, false, 100, false, true}, {"inverted", -1, true, 100, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.battle();
    h.engine().state.actor(ENEMY).level_offset = c.enemy_offset;
    h.engine().rebuild();
    if (c.inverted) h.run({RuleEffect::wheel_overlay(PLAYER, 0.0, 1.0)});
    h.land("action.life_or_death");
    h.spin();
    EXPECT_EQ(chance_percent(h), c.percent);
    EXPECT_EQ(!h.engine().state.player().alive, c.player_dies);
    EXPECT_EQ(!h.engine().state.actor(ENEMY).alive, c.enemy_dies);
  }
  int deaths[2] = {0, 0};
  for (int64_t seed = 1; seed <= 12; ++seed) {
    ContentHarness h;
    h.battle(ContentHarness::FOE, seed);
    h.land("action.life_or_death");
    h.spin();
    EXPECT_EQ(chance_percent(h), 50);
    const bool player_died = !h.engine().state.player().alive;
    EXPECT_NE(player_died, !h.engine().state.actor(ENEMY).alive);
    ++deaths[player_died ? 0 : 1];
  }
  EXPECT_GT(deaths[0], 0);
  EXPECT_GT(deaths[1], 0);
}

// Under an overlay over the whole wheel the shots and the impact strike their
// own actor, and the pistol's hit on its own actor lowers no level and
// executes no one.
TEST(CharacterActions, InvertedLandingsStrikeTheirOwnActor) {
  struct Case {
    const char* action;
    double player_lost;
  };
  for (const Case& c : {Case{"action.soul_impact", 1}, Case{"action.heart_pistol", 800},
                        Case{"action.roadside.gale_cut", 270}}) {
    SCOPED_TRACE(c.action);
    ContentHarness h;
    h.player_stats.set("hp_max", 1e6);
    h.player_stats.set("agility", 0);
    h.battle();
    h.engine().state.player().hp = 1e6;
    h.run({RuleEffect::wheel_overlay(PLAYER, 0.0, 1.0)});
    h.land(c.action);
    h.spin();
    EXPECT_EQ(h.hp_lost(PLAYER), c.player_lost);
    EXPECT_EQ(h.hp_lost(ENEMY), 0);
    EXPECT_EQ(h.engine().state.actor(ENEMY).level_offset, 0);
    EXPECT_TRUE(h.engine().state.player().alive);
  }
}

// True damage of the soul's level: armour does nothing, a shield takes it.
TEST(CharacterActions, TheSoulsImpactIsItsLevel) {
  ContentHarness h;
  h.enemy_stats.set("armor", 1000);
  h.battle();
  h.land("action.soul_impact");
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{1});
  h.apply("status.common.damage_shield", ENEMY, {{"remaining", 50.0}}, Id("test"), ENEMY);
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{0});
}

// The shield spends a point of MP for each point of a hit on its owner; what
// the MP cannot cover is lost as HP; unlimited MP stops every hit unspent.
TEST(CharacterActions, TheManaShieldSpendsMpOnHits) {
  struct Case {
    double mp;
    double unlimited;
    double hp_lost, mp_after;
  };
  for (const Case& c : {Case{60, 0, 40, 0}, Case{100, 0, 0, 0}, Case{0, 0, 100, 0}, Case{20, 1, 0, 20}}) {
    SCOPED_TRACE(c.mp);
    ContentHarness h;
    h.player_stats.set("mp_max", 200);
    h.player_stats.set("unlimited_mp", c.unlimited);
    h.loadout = {ContentHarness::WAIT, "action.mana_shield"};
    h.enemy_actions = {ContentHarness::STRIKE};
    h.battle();
    h.engine().state.player().mp = c.mp;
    h.spin();
    EXPECT_EQ(h.hp_lost(PLAYER), c.hp_lost);
    EXPECT_EQ(h.mp(PLAYER), c.mp_after);
  }
}

// Each strike's hits at the actor's stats (ATK 130 from strength 10, agility
// 20 and intelligence 30; MP maximum 1150), its price, and a stop at the
// first hit that finds the target dead.
TEST(CharacterActions, TheRoadsideStrikesHitAsOftenAsTheySay) {
  struct Case {
    const char* action;
    double enemy_hp;
    std::vector<double> bases;
    double paid_mp;
  };
  const Case cases[] = {
      {"action.roadside.gale_cut", 1e6, {135, 135, 135}, 15},
      {"action.roadside.gale_cut", 200, {135, 135}, 15},
      {"action.roadside.polar_shards", 1e6, {88.5, 88.5, 88.5, 88.5}, 140},
      {"action.roadside.regicide", 1e6, {600, 600}, 450},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ContentHarness h;
    h.player_stats = {{"hp_max", 1000}, {"mp_max", 1000},          {"atk", 100},
                      {"strength", 10}, {"agility", 20},           {"intelligence", 30},
                      {"armor", 0},     {"roulette_capacity", 10}, {"player_chain_limit", 1}};
    h.battle();
    h.engine().state.actor(ENEMY).hp = c.enemy_hp;
    h.engine().state.player().mp = 1000;
    h.land(c.action);
    h.spin();
    EXPECT_EQ(attack_bases(h), c.bases);
    EXPECT_EQ(landing::paid(h, PLAYER, Id("mp")).front(), c.paid_mp);
  }
}

}  // namespace
}  // namespace wf
