// The guard block of the combat series in battle: guards that refresh or add
// up, heals from what is missing, and blows paid with armour, block and life.
#include <gtest/gtest.h>

#include "content/actions/landing_facts.h"
#include "content/actions/rotation_battle.h"
#include "support/action_preview_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using fixtures::set_combat_stats;
using fixtures::spin_action;
using landing::attack_bases;
using landing::restored;
using rotation_battle::execute;

// One guard per action and key: CB027 twice is one guard, CB027 and CB021
// stand side by side; CB032 guards both blocks from the MP it paid.
TEST(CombatGuard, GuardsRefreshWithinAnActionAndAddUpAcross) {
  struct Case {
    const char* name;
    std::vector<const char*> casts;
    double mp;
    double physical;  // in addition to the player's own block
    double magical;
  };
  const Case cases[] = {
      {"twice", {"CB027", "CB027"}, 500, 12 + 0.3 * 10, 0},
      {"two actions", {"CB027", "CB021"}, 500, 12 + 0.3 * 10 + 30 + 2 * 0.03 * 500, 0},
      {"seal", {"CB032"}, 500, 200 + 3 * 0.2 * 500, 200 + 3 * 0.2 * 500},
      {"seal at no MP", {"CB032"}, 0, 200, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.player_stats.set("mp_max", 500);
    h.player_stats.set("armor", 10);
    h.loadout = {"CB027", "CB021", "CB032"};
    h.battle();
    h.engine().state.player().mp = c.mp;
    const double physical = h.stat(PLAYER, "physical_block_flat");
    const double magical = h.stat(PLAYER, "magical_block_flat");
    for (const char* action : c.casts) execute(h, action);
    EXPECT_NEAR(h.stat(PLAYER, "physical_block_flat") - physical, c.physical, 1e-9);
    EXPECT_NEAR(h.stat(PLAYER, "magical_block_flat") - magical, c.magical, 1e-9);
  }
}

// Heals of what is missing are 0 at full HP, while the guard still stands.
TEST(CombatGuard, CB028HealsAShareOfTheMissingLife) {
  for (double hp : {1000.0, 400.0}) {
    SCOPED_TRACE(hp);
    ContentHarness h;
    spin_action(h, "CB028", hp);
    EXPECT_NEAR(restored(h, PLAYER, Id("hp")), 0.1 * (1000 - hp), 1e-9);
    EXPECT_EQ(h.facts(GameFact::STATUS_APPLIED).size(), 1u);
  }
}

// The blows read the block and armour the actor has now, guards included;
// CB029's damage is magical, so the target's magical block takes from it.
TEST(CombatGuard, BlowsGrowWithBlockAndArmour) {
  struct Case {
    const char* action;
    double (*base)(const ContentHarness& h, double physical_block, double magical_block);
  };
  const Case cases[] = {
      {"CB029", [](const ContentHarness& h, double pb,
                   double) { return 2 * h.stat(PLAYER, "atk") + 3 * h.stat(PLAYER, "strength") + 14 * pb; }},
      {"CB031",
       [](const ContentHarness& h, double, double) {
         return 2.5 * h.stat(PLAYER, "atk") + 0.12 * h.stat(PLAYER, "hp_max") + 16 * h.stat(PLAYER, "armor");
       }},
      {"CB034",
       [](const ContentHarness& h, double pb, double mb) {
         return 12 * h.stat(PLAYER, "atk") + 60 * h.stat(PLAYER, "armor") + 20 * (pb + mb);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ContentHarness h;
    set_combat_stats(h);
    h.loadout = {c.action};
    h.enemy_stats.set("magical_block_flat", 7);
    h.battle();
    h.apply("status.action.guard", PLAYER, {{"physical_block_flat", 11.0}, {"magical_block_flat", 4.0}});
    const double expected =
        c.base(h, h.stat(PLAYER, "physical_block_flat"), h.stat(PLAYER, "magical_block_flat"));
    h.spin();
    ASSERT_EQ(attack_bases(h).size(), 1u);
    EXPECT_NEAR(attack_bases(h).front(), expected, 1e-9);
    if (std::string(c.action) == "CB029") {
      const FactRef resolved = h.facts(GameFact::ATTACK_RESOLVED).front();
      EXPECT_EQ(resolved->subject.damage_type(), Id("magical"));
      EXPECT_NEAR(resolved->attack().blocked_flat(), 7, 1e-9);
    }
  }
}

// A sure blow: it hits through evasion, and heals a tenth of its full loss,
// overkill included.
TEST(CombatGuard, CB031HealsATenthOfItsFullLoss) {
  for (double enemy_hp : {100000.0, 10.0}) {
    SCOPED_TRACE(enemy_hp);
    ContentHarness h;
    h.enemy_stats.set("evade_chance", 1.0);
    h.enemy_stats.set("hp_max", enemy_hp);
    spin_action(h, "CB031", 100);
    const FactRef resolved = h.facts(GameFact::ATTACK_RESOLVED).front();
    EXPECT_TRUE(resolved->attack().hit());
    EXPECT_GT(resolved->attack().hp_loss(), std::min(enemy_hp, 100.0));
    EXPECT_NEAR(restored(h, PLAYER, Id("hp")), 0.1 * resolved->attack().hp_loss(), 1e-9);
  }
}

// 240 MP and 5 % of the maximum in HP; a critical heals twice the HP paid.
TEST(CombatGuard, CB034PaysLifeAndACriticalGivesItBackTwice) {
  struct Case {
    const char* name;
    double hp;
    double crit_chance;
    double healed;  // 0 and hp unchanged: refused
    bool refused;
  };
  const Case cases[] = {
      {"critical", 500, 1, 100, false},
      {"plain", 500, 0, 0, false},
      {"life too short", 50, 1, 0, true},  // paying 50 would leave 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.player_stats.set("mp_max", 500);
    h.player_stats.set("crit_chance", c.crit_chance);
    spin_action(h, "CB034", c.hp);
    if (c.refused) {
      ASSERT_EQ(h.facts(GameFact::IDLED).size(), 1u);
      EXPECT_EQ(h.hp(PLAYER), c.hp);
      continue;
    }
    const Dict paid = h.facts(GameFact::COST_PAID).front()->data.at("paid").as_dict();
    EXPECT_NEAR(paid.at("hp").as_real(), 50, 1e-9);
    EXPECT_NEAR(paid.at("mp").as_real(), 240, 1e-9);
    EXPECT_NEAR(restored(h, PLAYER, Id("hp")), c.healed, 1e-9);
  }
}

// A heal of 15 % of the HP missing plus 5 × armour; the next defence action
// (not an attack between) starts its cooldown 2 shorter.
TEST(CombatGuard, CB030HealsAndHastensTheNextDefence) {
  ContentHarness h;
  set_combat_stats(h);
  h.battle();
  h.engine().state.player().hp = 600;
  h.land("CB030");
  h.spin();
  const double missing = h.stat(PLAYER, "hp_max") - 600;
  EXPECT_NEAR(restored(h, PLAYER, Id("hp")), 0.15 * missing + 5 * h.stat(PLAYER, "armor"), 1e-9);
  h.land("CB001");
  h.spin();
  ASSERT_NE(h.status(PLAYER, "status.action.next_defense"), nullptr);
  h.land("CB006");
  h.spin();
  EXPECT_EQ(h.engine().state.battle.cooldowns.get(Id("CB006")), 4);
  EXPECT_EQ(h.status(PLAYER, "status.action.next_defense"), nullptr);
}

// A direct hit taken (not a periodic one) readies a free next defence action
// that also guards by 30 % of the latest hit's HP loss.
TEST(CombatGuard, CB033MakesTheNextDefenceFreeAndGuarded) {
  ContentHarness h;
  set_combat_stats(h);
  h.player_stats.set("roulette_capacity", 20);
  h.loadout = {"CB033", "CB027"};
  h.battle();
  h.attack(ENEMY, PLAYER, fixtures::sure_attack(50, "periodic"));
  EXPECT_EQ(h.status(PLAYER, "status.action.cb033"), nullptr);
  h.attack(ENEMY, PLAYER, fixtures::sure_attack(200));
  h.attack(ENEMY, PLAYER, fixtures::sure_attack(100));
  const double latest = h.hits_on(PLAYER).front();
  ASSERT_EQ(h.statuses(PLAYER, "status.action.cb033").size(), 1u);
  h.run({RuleEffect::execute_triggered("CB027", PLAYER, ENEMY)});
  EXPECT_TRUE(fixtures::executed_figures(h, Id("CB027")).paid.empty());
  EXPECT_EQ(h.status(PLAYER, "status.action.cb033"), nullptr);
  double unyielding = -1;
  for (const EffectInstance* guard : h.statuses(PLAYER, "status.action.guard"))
    if (guard->effect_key == Id("unyielding_block"))
      unyielding = guard->progress.at("physical_block_flat").as_real();
  EXPECT_DOUBLE_EQ(unyielding, 0.3 * latest);
}

}  // namespace
}  // namespace wf
