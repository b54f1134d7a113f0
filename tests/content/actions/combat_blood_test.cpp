// The blood block of the combat series in battle: HP paid for MP, lifesteal
// that grows with the HP missing, heals after the blow, and the two
// auxiliaries that turn HP payments and lifesteal into MP.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "content/actions/landing_facts.h"
#include "support/action_preview_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using fixtures::set_combat_stats;
using fixtures::spin_action;
using landing::attack_bases;
using landing::restored;

// What was really paid in HP comes back as MP: nothing in a free execution,
// and at 1 HP the cost cannot be paid.
TEST(CombatBlood, CB035TurnsTheHpPaidIntoMana) {
  struct Case {
    const char* name;
    double hp;
    bool free;
    double mana;  // -1: refused
  };
  for (const Case& c :
       {Case{"paid", 500, false, 10}, Case{"free", 500, true, 0}, Case{"at one HP", 1, false, -1}}) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.loadout = {"CB035"};
    h.battle();
    h.engine().state.player().hp = c.hp;
    h.engine().state.player().mp = 0;
    if (c.free) {
      h.run({RuleEffect::execute_triggered_free("CB035", PLAYER, ENEMY)});
    } else {
      h.spin();
    }
    if (c.mana < 0) {
      ASSERT_EQ(h.facts(GameFact::IDLED).size(), 1u);
      EXPECT_EQ(h.facts(GameFact::IDLED).front()->data.at("reason").as_id(), Id("insufficient_resources"));
      continue;
    }
    EXPECT_NEAR(restored(h, PLAYER, Id("mp")), c.mana, 1e-9);
  }
}

// The lifesteal of this attack alone: CB036 adds 8 %, CB039 20 % and 2 % for
// every full tenth of HP missing.
TEST(CombatBlood, LifestealGrowsWithTheMissingLife) {
  struct Case {
    const char* action;
    double hp;  // of 1000
    double lifesteal;
    double base;  // the attack amount at ATK 100
  };
  const Case cases[] = {
      {"CB036", 1000, 0.08, 350},      {"CB036", 500, 0.08, 350 + 0.06 * 500},
      {"CB039", 1000, 0.20, 600 + 40}, {"CB039", 901, 0.20, 600 + 0.04 * 901},  // below a tenth missing
      {"CB039", 900, 0.22, 600 + 36},                                           // exactly a tenth
      {"CB039", 500, 0.30, 600 + 20},  {"CB039", 50, 0.38, 600 + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " at " + std::to_string(c.hp));
    ContentHarness h;
    h.player_stats.set("mp_max", 500);
    spin_action(h, c.action, c.hp);
    ASSERT_EQ(attack_bases(h).size(), 1u);
    EXPECT_NEAR(attack_bases(h).front(), c.base, 1e-9);
    const double dealt = h.facts(GameFact::ATTACK_RESOLVED).front()->attack().hp_loss();
    EXPECT_NEAR(restored(h, PLAYER, Id("hp")), std::min(1000 - c.hp, c.lifesteal * dealt), 1e-9);
  }
}

// A normal attack, then a quarter of what is missing after its lifesteal,
// even when the blow killed.
TEST(CombatBlood, CB042HealsAfterItsBlow) {
  for (double enemy_hp : {100000.0, 10.0}) {
    SCOPED_TRACE(enemy_hp);
    ContentHarness h;
    h.player_stats.set("physical_lifesteal", 0.1);
    h.enemy_stats.set("hp_max", enemy_hp);
    spin_action(h, "CB042", 200);
    const FactRef resolved = h.facts(GameFact::ATTACK_RESOLVED).front();
    EXPECT_TRUE(resolved->subject.normal_attack());
    EXPECT_NEAR(resolved->attack().base(), 8 * 100 + 0.5 * 1000, 1e-9);
    const double stolen = std::min(800.0, 0.1 * resolved->attack().hp_loss());
    EXPECT_NEAR(restored(h, PLAYER, Id("hp")), stolen + 0.25 * (800 - stolen), 1e-9);
  }
}

// CB038: 30 % of each HP payment of the owner as MP; a payment without HP
// gives nothing. CB041: a quarter of each lifesteal of HP as MP.
TEST(CombatBlood, AuxiliariesTurnLifeIntoMana) {
  struct Case {
    const char* name;
    const char* auxiliary;
    const char* action;
    double mana;
  };
  const Case cases[] = {
      {"hp paid", "CB038", "CB007", 0.3 * 0.02 * 500},
      {"mp paid", "CB038", "CB001", 0},
      {"lifesteal", "CB041", "CB036", -1},  // a quarter of what was stolen
      {"no lifesteal", "CB041", "CB001", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.player_stats.set("mp_max", 500);
    h.loadout = {c.auxiliary, c.action};
    h.battle();
    h.engine().state.player().hp = 500;
    h.engine().state.player().mp = 100;
    h.run({RuleEffect::execute_triggered(Id(c.action), PLAYER, ENEMY)});
    double expected = c.mana;
    if (expected < 0) expected = 0.25 * restored(h, PLAYER, Id("hp"));
    EXPECT_NEAR(restored(h, PLAYER, Id("mp")), expected, 1e-9);
  }
}

// Off the loadout, the auxiliaries hear nothing.
TEST(CombatBlood, AuxiliariesOffTheWheelHearNothing) {
  ContentHarness h;
  h.loadout = {"CB007"};
  h.battle();
  h.fixture().own("CB038");
  h.fixture().own("CB041");
  h.engine().state.player().mp = 0;
  h.spin();
  EXPECT_EQ(restored(h, PLAYER, Id("mp")), 0);
}

// CB037's own recovery of 4 % of hp_max already gets its +40 %.
TEST(CombatBlood, CB037RaisesItsOwnRecovery) {
  ContentHarness h;
  h.player_stats.set("mp_max", 500);
  spin_action(h, Id("CB037"), 100);
  EXPECT_NEAR(restored(h, PLAYER, Id("hp")), 0.04 * 1000 * 1.4, 1e-9);
}

// The next attack action takes what CB040 and CB043 prepared, not the magic
// action before it: CB040's sure critical, CB043's overflow (0 at low HP) as
// flat damage of the first attack.
TEST(CombatBlood, PreparationsWaitForTheNextAttackAction) {
  struct Case {
    const char* action;
    bool full;
  };
  for (const Case& c :
       {Case{"CB040", false}, Case{"CB040", true}, Case{"CB043", true}, Case{"CB043", false}}) {
    SCOPED_TRACE(std::string(c.action) + (c.full ? " at full HP" : ""));
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("mp_max", 1000);
    h.player_stats.set("roulette_capacity", 20);
    h.loadout = {c.action, "CB003", "CB001"};
    h.battle();
    const double maximum = h.stat(PLAYER, "hp_max");
    const double hp = c.full ? maximum : 100;
    h.engine().state.player().hp = hp;
    h.run({RuleEffect::execute_triggered(Id(c.action), PLAYER, ENEMY)});
    const bool critical = Id(c.action) == Id("CB040");
    const double recovery = critical ? 0.2 * (maximum - hp) : 0.3 * maximum;
    const double healed = std::min(recovery, maximum - hp);
    EXPECT_NEAR(restored(h, PLAYER, Id("hp")), healed, 1e-9);
    if (!critical) {
      const std::map<std::string, double> paid{{"mp", 0.15 * h.stat(PLAYER, "mp_max")}};
      EXPECT_EQ(fixtures::executed_figures(h, Id("CB043")).paid, paid);
    }
    h.run({RuleEffect::execute_triggered("CB003", PLAYER, ENEMY)});
    EXPECT_FALSE(h.facts(GameFact::ATTACK_RESOLVED).front()->attack().critical());
    h.run({RuleEffect::execute_triggered("CB001", PLAYER, ENEMY)});
    EXPECT_EQ(h.facts(GameFact::ATTACK_RESOLVED).front()->attack().critical(), critical);
    if (!critical) {
      EXPECT_NEAR(h.hits_on(ENEMY).front(), 1.8 * h.stat(PLAYER, "atk") + recovery - healed, 1e-9);
    }
    EXPECT_EQ(h.status(PLAYER, "status.action.prep_attack"), nullptr);
    EXPECT_EQ(h.status(PLAYER, "status.action.cb043"), nullptr);
  }
}

}  // namespace
}  // namespace wf
