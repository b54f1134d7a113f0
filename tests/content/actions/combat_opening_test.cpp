// The opening pairs of the combat series in battle: what each deals, heals and
// pays at given stats, what a completion does on a hit, a miss and a crit, and
// the costs of life that cannot be paid.
#include <gtest/gtest.h>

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

// Each attack as its row says, read from the stats the player really has.
TEST(CombatOpening, EachStrikesAsItsRowSays) {
  struct Case {
    const char* action;
    std::function<std::vector<double>(const ContentHarness&)> hits;
  };
  auto s = [](const ContentHarness& h, const char* stat) { return h.stat(PLAYER, Id(stat)); };
  const Case cases[] = {
      {"CB001", [&](const ContentHarness& h) { return std::vector<double>{1.8 * s(h, "atk")}; }},
      {"CB003", [&](const ContentHarness& h) { return std::vector<double>{5 * s(h, "intelligence")}; }},
      // 2 % of the HP at capture, paid and thrice added.
      {"CB007",
       [&](const ContentHarness& h) {
         return std::vector<double>{1.8 * s(h, "atk") + 3 * 0.02 * h.hp(PLAYER)};
       }},
      {"CB008",
       [&](const ContentHarness& h) {
         return std::vector<double>{3 * s(h, "intelligence") + 8 * 0.1 * s(h, "hp_max")};
       }},
      {"CB009",
       [&](const ContentHarness& h) {
         return std::vector<double>{1.8 * s(h, "atk") + 0.8 * s(h, "agility")};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ContentHarness h;
    set_combat_stats(h);
    h.loadout = {c.action};
    h.battle();
    const std::vector<double> expected = c.hits(h);
    h.spin();
    const std::vector<double> bases = attack_bases(h);
    ASSERT_EQ(bases.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(bases[i], expected[i], 1e-9);
  }
}

TEST(CombatOpening, CB001CountsAsANormalAttack) {
  ContentHarness h;
  h.loadout = {"CB001"};
  h.battle();
  h.spin();
  EXPECT_TRUE(h.facts(GameFact::ATTACK_RESOLVED).front()->subject.normal_attack());
}

// Five percent of the HP loss returns as MP: of a kill's full loss, nothing of a miss.
TEST(CombatOpening, CB003ReturnsAShareOfItsDamageAsMana) {
  struct Case {
    const char* name;
    bool evaded;
    double enemy_hp;
  };
  for (const Case& c : {Case{"hit", false, 100000}, Case{"evaded", true, 100000}, Case{"kill", false, 10}}) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    set_combat_stats(h);
    h.loadout = {"CB003"};
    if (c.evaded) h.enemy_stats.set("evade_chance", 1.0);
    h.enemy_stats.set("hp_max", c.enemy_hp);
    h.battle();
    h.spin();
    const double loss = c.evaded ? 0 : h.facts(GameFact::ATTACK_RESOLVED).front()->attack().hp_loss();
    EXPECT_GT(c.evaded ? 1 : loss, c.enemy_hp < 100 ? c.enemy_hp : 0);  // a kill's loss is not capped
    EXPECT_NEAR(restored(h, PLAYER, Id("mp")), 0.05 * loss, 1e-9);
  }
}

TEST(CombatOpening, CB005HealsFromArmour) {
  ContentHarness h;
  set_combat_stats(h);
  spin_action(h, "CB005", 100);
  EXPECT_NEAR(restored(h, PLAYER, Id("hp")), 50 + 3 * h.stat(PLAYER, "armor"), 1e-9);
}

// The ratio blocks stand through the enemy's next action, and each direct hit
// taken returns thrice what was blocked.
TEST(CombatOpening, CB006BlocksAndReturnsArrows) {
  ContentHarness h;
  h.loadout = {"CB006"};
  h.enemy_actions = {ContentHarness::STRIKE};
  h.player_stats.set("mp_max", 500);
  h.battle();
  h.spin();
  // The enemy's strike of 100 was blocked by 30 %: 70 taken, 90 returned.
  EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{70});
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{90});
  EXPECT_EQ(h.status(PLAYER, "status.action.ratio_guard"), nullptr);
  EXPECT_EQ(h.status(PLAYER, "status.action.cb006"), nullptr);
}

// Life costs: a share of the HP at capture, or of the maximum; the landing
// idles when paying would leave less than 1 HP.
TEST(CombatOpening, LifeCostsArePaidOrRefused) {
  struct Case {
    const char* action;
    double hp;
    double paid_hp;  // 0: refused
  };
  const Case cases[] = {
      {"CB007", 500, 10},   // 2 % of the 500 held
      {"CB007", 1, 0},      // 0.02 would leave 0.98
      {"CB008", 500, 100},  // 10 % of the maximum of 1000
      {"CB008", 100, 0},    // exactly 100 would leave 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " at " + std::to_string(c.hp));
    ContentHarness h;
    h.player_stats.set("mp_max", 500);
    spin_action(h, c.action, c.hp);
    if (c.paid_hp == 0) {
      ASSERT_EQ(h.facts(GameFact::IDLED).size(), 1u);
      const FactRef idled = h.facts(GameFact::IDLED).front();
      EXPECT_EQ(idled->data.at("reason").as_id(), Id("insufficient_resources"));
      EXPECT_EQ(idled->data.at("unpaid_resources").debug_text(), "[\"hp\"]");
      EXPECT_EQ(h.hp(PLAYER), c.hp);
      continue;
    }
    const auto paid = h.facts(GameFact::COST_PAID).front()->data.at("paid").as_dict();
    EXPECT_NEAR(paid.at("hp").as_real(), c.paid_hp, 1e-9);
  }
}

// The quarter of lifesteal belongs to this attack alone.
TEST(CombatOpening, CB008StealsLifeWithItsOwnTerm) {
  ContentHarness h;
  set_combat_stats(h);
  spin_action(h, "CB008", 500);
  const double dealt = h.hits_on(ENEMY).front();
  EXPECT_NEAR(restored(h, PLAYER, Id("hp")), 0.25 * dealt, 1e-9);
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "magical_lifesteal"), 0);
}

// The MP comes back unless the blow crits; an evaded blow gives it back too.
TEST(CombatOpening, CB009RefundsUnlessCritical) {
  struct Case {
    const char* name;
    double crit_chance;
    double evade_chance;
    bool refunded;
  };
  for (const Case& c :
       {Case{"plain", 0, 0, true}, Case{"evaded", 1, 1, true}, Case{"critical", 1, 0, false}}) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.loadout = {"CB009"};
    h.player_stats.set("crit_chance", c.crit_chance);
    h.enemy_stats.set("evade_chance", c.evade_chance);
    h.battle();
    h.spin();
    EXPECT_EQ(h.mp(PLAYER), c.refunded ? 100 : 90);
  }
}

// The second strike reads the first: a guaranteed crit after none, double
// damage after a crit, nothing after a kill.
TEST(CombatOpening, CB010SecondStrikeReadsTheFirst) {
  struct Case {
    const char* name;
    double crit_chance;
    double enemy_hp;
    std::vector<double> hits;  // attack amounts in units of 2×agility+strength
    bool second_guaranteed;
  };
  const Case cases[] = {
      {"no crit", 0, 100000, {1, 1}, true},
      {"crit", 1, 100000, {1, 2}, false},
      {"kill", 0, 1, {1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    set_combat_stats(h);
    h.loadout = {"CB010"};
    h.player_stats.set("crit_chance", c.crit_chance);
    h.enemy_stats.set("hp_max", c.enemy_hp);
    h.battle();
    const double base = 2 * h.stat(PLAYER, "agility") + h.stat(PLAYER, "strength");
    h.spin();
    const auto resolved = h.facts(GameFact::ATTACK_RESOLVED);
    ASSERT_EQ(resolved.size(), c.hits.size());
    const std::vector<double> bases = attack_bases(h);
    for (size_t i = 0; i < c.hits.size(); ++i) EXPECT_NEAR(bases[i], c.hits[i] * base, 1e-9);
    if (resolved.size() == 2) {
      EXPECT_TRUE(resolved.back()->attack().critical());
    }
    if (c.second_guaranteed) {
      EXPECT_FALSE(resolved.front()->attack().critical());
    }
  }
}

// An evaded first strike is no crit: the second one crits at the plain amount.
TEST(CombatOpening, CB010AfterAMissCritsAtThePlainAmount) {
  ContentHarness h;
  h.loadout = {"CB010"};
  h.player_stats.set("mp_max", 500);
  h.enemy_stats.set("evade_chance", 1.0);
  h.battle();
  h.spin();
  const auto resolved = h.facts(GameFact::ATTACK_RESOLVED);
  ASSERT_EQ(resolved.size(), 2u);
  EXPECT_TRUE(resolved.front()->attack().evaded());
  EXPECT_DOUBLE_EQ(resolved.back()->attack().base(), resolved.front()->attack().base());
}

// Under an overlay that inverts the landing, the blow strikes the actor and
// the heal goes to the opponent.
TEST(CombatOpening, AnInvertedLandingSwapsTheRecipients) {
  ContentHarness h;
  h.loadout = {"CB001"};
  h.battle();
  h.run({RuleEffect::wheel_overlay(PLAYER, 0.0, 1.0)});
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{180});
  EXPECT_TRUE(h.hits_on(ENEMY).empty());

  h.land("CB005");
  h.engine().state.actor(ENEMY).hp = 100;
  h.engine().state.player().hp = 100;
  h.spin();
  EXPECT_EQ(restored(h, PLAYER, Id("hp")), 0);
  EXPECT_NEAR(restored(h, ENEMY, Id("hp")), 50, 1e-9);
}

// Three normal-attack hits; each one that hits stacks 20 flat penetration,
// which the later hits of the same execution already use; a miss stacks none.
TEST(CombatOpening, CB002StacksPenetrationHitByHit) {
  for (bool evaded : {false, true}) {
    SCOPED_TRACE(evaded);
    ContentHarness h;
    set_combat_stats(h);
    h.enemy_stats.set("physical_block_flat", 100);
    if (evaded) h.enemy_stats.set("evade_chance", 1.0);
    h.player_stats.set("mp_max", 500);
    h.loadout = {"CB002"};
    h.battle();
    const double base = 4 * h.stat(PLAYER, "atk") + 0.8 * h.stat(PLAYER, "agility");
    const double own = h.stat(PLAYER, "physical_penetration_flat");
    h.spin();
    EXPECT_EQ(attack_bases(h), (std::vector<double>{base, base, base}));
    const EffectInstance* stack = h.status(PLAYER, "status.action.penetration_stack");
    if (evaded) {
      EXPECT_EQ(stack, nullptr);
      continue;
    }
    ASSERT_NE(stack, nullptr);
    EXPECT_DOUBLE_EQ(stack->progress.at("amount").as_real(), 60);
    EXPECT_DOUBLE_EQ(h.stat(PLAYER, "physical_penetration_flat"), own + 60);
    std::vector<double> blocked;
    for (const FactRef& fact : h.facts(GameFact::ATTACK_RESOLVED)) {
      EXPECT_TRUE(fact->subject.normal_attack());
      blocked.push_back(fact->attack().blocked_flat());
    }
    EXPECT_EQ(blocked, (std::vector<double>{100 - own, 80 - own, 60 - own}));
  }
}

// Half the MP missing after its own payment comes back; six times that waits
// on the next magic action's first attack, whose MP cost doubles. A trick in
// between leaves it waiting.
TEST(CombatOpening, CB004PrimesTheNextMagicAction) {
  ContentHarness h;
  set_combat_stats(h);
  h.player_stats.set("mp_max", 1000);
  h.player_stats.set("roulette_capacity", 20);
  h.loadout = {"CB004", "CB012", "CB003"};
  h.battle();
  h.engine().state.player().mp = h.stat(PLAYER, "mp_max");
  h.run({RuleEffect::execute_triggered("CB004", PLAYER, ENEMY)});
  EXPECT_NEAR(restored(h, PLAYER, Id("mp")), 100, 1e-9);
  const EffectInstance* primed = h.status(PLAYER, "status.action.next_magic");
  ASSERT_NE(primed, nullptr);
  EXPECT_DOUBLE_EQ(primed->progress.at("damage").as_real(), 600);
  EXPECT_DOUBLE_EQ(primed->progress.at("mp_cost").as_real(), 1);
  h.run({RuleEffect::execute_triggered("CB012", PLAYER, ENEMY)});
  ASSERT_NE(h.status(PLAYER, "status.action.next_magic"), nullptr);
  h.run({RuleEffect::execute_triggered("CB003", PLAYER, ENEMY)});
  EXPECT_EQ(fixtures::executed_figures(h, Id("CB003")).paid, (std::map<std::string, double>{{"mp", 110}}));
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{5 * h.stat(PLAYER, "intelligence") + 600});
  EXPECT_EQ(h.status(PLAYER, "status.action.next_magic"), nullptr);
}

}  // namespace
}  // namespace wf
