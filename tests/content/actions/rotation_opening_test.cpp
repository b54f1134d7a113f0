// The opening pairs of the rotation series in battle: the strikes at given
// stats and wheel room, what an evasion or an idle landing leaves for later,
// the cleared cooldowns, the raised attributes and the costs of life.
#include <gtest/gtest.h>

#include "landing_facts.h"
#include "support/action_preview_check.h"
#include "support/content_harness.h"

namespace wf::rotation_opening_test {
namespace {

using namespace fixtures::harness;
using fixtures::set_combat_stats;
using fixtures::spin_action;
using landing::attack_bases;
using landing::restored;

double stat(const ContentHarness& h, const char* name) {
  return landing::player_stat(h, name);
}

// Each strike as its row says, read from the stats the player really has.
TEST(RotationOpening, EachStrikesAsItsRowSays) {
  struct Case {
    const char* action;
    double capacity;  // the wheel's; the action alone uses one point of it or more
    landing::StrikeBases hits;
  };
  const Case cases[] = {
      {"RT002", 10, [](const ContentHarness& h) { return std::vector<double>{7 * stat(h, "agility")}; }},
      // Nine points of room, one used.
      {"RT003", 10,
       [](const ContentHarness& h) {
         return std::vector<double>{1.8 * stat(h, "atk") + 0.1 * stat(h, "agility") * 9};
       }},
      // A full wheel adds nothing.
      {"RT003", 1, [](const ContentHarness& h) { return std::vector<double>{1.8 * stat(h, "atk")}; }},
      {"RT005", 10,
       [](const ContentHarness& h) {
         return std::vector<double>{1.8 * stat(h, "atk") + stat(h, "strength")};
       }},
      {"RT007", 10,
       [](const ContentHarness& h) {
         return std::vector<double>{3 * stat(h, "intelligence") + stat(h, "atk")};
       }},
      {"RT009", 10, [](const ContentHarness& h) { return std::vector<double>{1.6 * stat(h, "atk")}; }},
      {"RT010", 10,
       [](const ContentHarness& h) {
         const double hit = 3.2 * stat(h, "atk") + 0.035 * stat(h, "hp_max");
         return std::vector<double>{hit, hit, hit, hit};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " on a wheel of " + std::to_string(c.capacity));
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("mp_max", 1000);
    h.player_stats.set("roulette_capacity", c.capacity);
    landing::expect_strike_bases(h, c.action, c.hits);
  }
}

TEST(RotationOpening, RT001RaisesEvasionUntilTheEnemyHasActed) {
  ContentHarness h;
  h.battle();
  h.fixture().own("RT001");
  const double before = stat(h, "evade_chance");
  h.run({RuleEffect::execute_triggered("RT001", PLAYER, ENEMY)});
  EXPECT_NEAR(stat(h, "evade_chance"), before + 0.15, 1e-12);
  h.spin();  // the enemy's action ends it
  EXPECT_NEAR(stat(h, "evade_chance"), before, 1e-12);
}

// Only an enemy's direct attack that the player evades while RT002 is slotted
// prepares it; twice is still one extra strike, spent by its next execution.
TEST(RotationOpening, RT002PreparesOneExtraStrikeFromEvasions) {
  struct Case {
    const char* name;
    bool slotted;
    Id attacker;
    const char* delivery;
    bool evaded;
    bool prepared;
  };
  const Case cases[] = {
      {"enemy attack evaded", true, ENEMY, "direct", true, true},
      {"enemy attack taken", true, ENEMY, "direct", false, false},
      {"enemy counter evaded", true, ENEMY, "counter", true, false},
      {"own attack evaded", true, PLAYER, "direct", true, false},
      {"off the wheel", false, ENEMY, "direct", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("mp_max", 1000);
    if (c.evaded) h.player_stats.set("evade_chance", 1.0);
    if (c.evaded) h.enemy_stats.set("evade_chance", 1.0);
    h.loadout = {c.slotted ? Id("RT002") : ContentHarness::WAIT};
    h.battle();
    if (!c.slotted) h.fixture().own("RT002");
    const Id target = c.attacker == ENEMY ? PLAYER : ENEMY;
    for (int i = 0; i < 2; ++i) {
      AttackRequest blow(10);
      blow.can_crit = false;
      blow.delivery = Id(c.delivery);
      h.attack(c.attacker, target, blow);
    }
    EXPECT_EQ(h.statuses(PLAYER, "status.action.rt002").size(), c.prepared ? 1u : 0u);
    if (!c.prepared) continue;
    h.enemy_stats.set("evade_chance", 0.0);
    h.engine().state.player().mp = 1000;
    h.engine().rebuild();
    h.land("RT002");
    h.spin();
    EXPECT_EQ(attack_bases(h).size(), 2u);
    EXPECT_EQ(h.status(PLAYER, "status.action.rt002"), nullptr);
  }
}

// The attack actions' cooldowns are cleared, the spins cleared prepare 80 %
// ATK each for the next attack action, and a preparation of 0 stands when
// nothing cooled down; magic actions keep theirs.
TEST(RotationOpening, RT004ClearsAttackCooldownsIntoTheNextStrike) {
  struct Case {
    const char* name;
    int64_t first, second;  // RT003's and RT005's cooldowns
    double prepared;        // in ATK
  };
  for (const Case& c : {Case{"two cooling", 3, 2, 4.0}, Case{"all ready", 0, 0, 0.0}}) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("mp_max", 1000);
    h.player_stats.set("roulette_capacity", 20);
    h.loadout = {"RT004", "RT003", "RT005", "RT007"};
    h.battle();
    h.run({RuleEffect::change_cooldown("RT003", c.first), RuleEffect::change_cooldown("RT005", c.second),
           RuleEffect::change_cooldown("RT007", 2)});
    h.engine().state.player().mp = 800;
    h.run({RuleEffect::execute_triggered("RT004", PLAYER, ENEMY)});
    EXPECT_EQ(landing::paid(h, PLAYER, "mp"), std::vector<double>{240 + 80});
    const auto& cooldowns = h.engine().state.battle.cooldowns;
    EXPECT_EQ(cooldowns.get(Id("RT003")), 0);
    EXPECT_EQ(cooldowns.get(Id("RT005")), 0);
    EXPECT_EQ(cooldowns.get(Id("RT007")), 2);
    const EffectInstance* song = h.status(PLAYER, "status.action.prep_attack");
    ASSERT_NE(song, nullptr);
    EXPECT_NEAR(landing::progress_of(song, "damage"), c.prepared * stat(h, "atk"), 1e-9);
    h.run({RuleEffect::execute_triggered("RT005", PLAYER, ENEMY)});
    EXPECT_EQ(h.hits_on(ENEMY),
              std::vector<double>{1.8 * stat(h, "atk") + stat(h, "strength") + c.prepared * stat(h, "atk")});
  }
}

// The heal follows an idle landing of any reason, across the enemy's turn and
// the round's end, and comes also when the strike kills; never at a battle's
// first landing or after one that executed.
TEST(RotationOpening, RT005HealsAfterAnIdleLanding) {
  struct Case {
    const char* name;
    std::vector<Id> before;  // landings before RT005's
    bool kill;
    bool heals;
  };
  const Case cases[] = {
      {"first landing", {}, false, false},
      {"after an auxiliary", {ContentHarness::IDLE}, false, true},
      {"after an execution", {ContentHarness::WAIT}, false, false},
      {"after unpaid costs", {Id("RT009")}, false, true},
      {"after an idle landing and a kill", {ContentHarness::IDLE}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    set_combat_stats(h);
    if (c.kill) h.enemy_stats.set("hp_max", 1);
    h.loadout = {ContentHarness::WAIT};
    h.battle();
    for (Id landing : c.before) {
      h.land(landing);
      h.engine().state.player().hp = 1;  // RT009 cannot pay
      h.spin();
    }
    h.land("RT005");
    h.engine().state.player().hp = 500;
    h.spin();
    EXPECT_NEAR(restored(h, PLAYER, Id("hp")), c.heals ? 0.03 * stat(h, "hp_max") : 0.0, 1e-9);
  }
}

// A landing on a cooling action idles too.
TEST(RotationOpening, RT005CountsALandingOnACoolingAction) {
  ContentHarness h;
  set_combat_stats(h);
  h.loadout = {"RT005"};
  h.battle();
  h.run({RuleEffect::change_cooldown("RT005", 5)});
  h.spin();
  EXPECT_EQ(landing::idle_reason(h), Id("cooldown"));
  h.run({RuleEffect::reduce_cooldown("RT005", 5)});
  h.engine().state.player().hp = 500;
  h.spin();
  EXPECT_NEAR(restored(h, PLAYER, Id("hp")), 0.03 * stat(h, "hp_max"), 1e-9);
}

// Each idle landing pays 5 % of the MP held and stores twelve times what it
// paid; the next magic action's first strike spends the sum. At 0 MP the
// payment of 0 still stores 0.
TEST(RotationOpening, RT006StoresManaFromIdleLandings) {
  ContentHarness h;
  set_combat_stats(h);
  h.player_stats.set("mp_max", 1000);
  h.player_stats.set("roulette_capacity", 20);
  h.loadout = {"RT006"};
  h.battle();
  double paid = 0;
  for (int i = 0; i < 3; ++i) {
    const double held = h.mp(PLAYER);
    h.spin();
    EXPECT_EQ(landing::idle_reason(h), Id("auxiliary"));
    const std::vector<double> payments = landing::paid(h, PLAYER, "mp");
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_NEAR(payments.front(), 0.05 * held, 1e-9);
    paid += payments.front();
  }
  const EffectInstance* stored = h.status(PLAYER, "status.action.magic_damage_stack");
  ASSERT_NE(stored, nullptr);
  EXPECT_NEAR(landing::progress_of(stored, "damage"), 12 * paid, 1e-6);
  h.land("RT007");
  h.spin();
  EXPECT_NEAR(h.hits_on(ENEMY).front(), 3 * stat(h, "intelligence") + stat(h, "atk") + 12 * paid, 1e-6);
  EXPECT_EQ(h.status(PLAYER, "status.action.magic_damage_stack"), nullptr);

  h.land("RT006");
  h.engine().state.player().mp = 0;
  h.player_stats.set("mp_regeneration", 0);
  h.spin();
  stored = h.status(PLAYER, "status.action.magic_damage_stack");
  ASSERT_NE(stored, nullptr);
  EXPECT_NEAR(landing::progress_of(stored, "damage"), 12 * landing::paid(h, PLAYER, "mp").front(), 1e-9);
}

// The lower attributes rise to the highest, read without the earlier raise,
// and the strike reads them raised; equal attributes change nothing.
TEST(RotationOpening, RT008RaisesTheLowerAttributes) {
  ContentHarness h;
  set_combat_stats(h);  // strength 10, agility 30, intelligence 20
  h.player_stats.set("mp_max", 2000);
  h.loadout = {"RT008"};
  h.battle();
  h.spin();
  EXPECT_EQ(landing::paid(h, PLAYER, "mp"), std::vector<double>{300 + 200});
  EXPECT_EQ(attack_bases(h), std::vector<double>{10 * 90});
  for (const char* attribute : {"strength", "agility", "intelligence"}) EXPECT_EQ(stat(h, attribute), 30);
  const EffectInstance* potential = h.status(PLAYER, "status.action.rt008");
  ASSERT_NE(potential, nullptr);
  EXPECT_FALSE(potential->progress.contains(Id("agility")));

  // Strength grows past the raise: the recast raises the other two to it.
  h.engine().state.player().stats.base.set("strength", 50);
  h.engine().rebuild();
  h.run({RuleEffect::reduce_cooldown("RT008", 10)});
  h.engine().state.player().mp = 2000;
  h.spin();

  EXPECT_EQ(attack_bases(h), std::vector<double>{10 * 150});
  EXPECT_EQ(h.statuses(PLAYER, "status.action.rt008").size(), 1u);
  for (const char* attribute : {"strength", "agility", "intelligence"}) EXPECT_EQ(stat(h, attribute), 50);

  ContentHarness even;
  for (const char* attribute : {"strength", "agility", "intelligence"}) even.player_stats.set(attribute, 20);
  even.player_stats.set("mp_max", 2000);
  even.loadout = {"RT008"};
  even.battle();
  even.spin();
  EXPECT_EQ(attack_bases(even), std::vector<double>{10 * 60});
  EXPECT_TRUE(landing::progress_of(even.status(PLAYER, "status.action.rt008"), "strength") == 0);
}

// Life costs: 2 % of the HP held for RT009, 10 % of the maximum for RT010,
// refused when paying would leave less than 1 HP.
TEST(RotationOpening, LifeCostsArePaidOrRefused) {
  struct Case {
    const char* action;
    double hp;
    double paid_hp;  // 0: refused
  };
  const Case cases[] = {
      {"RT009", 500, 10},
      {"RT009", 1, 0},
      {"RT010", 500, 100},
      {"RT010", 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " at " + std::to_string(c.hp));
    ContentHarness h;
    spin_action(h, c.action, c.hp);
    if (c.paid_hp == 0) {
      EXPECT_EQ(landing::idle_reason(h), Id("insufficient_resources"));
      EXPECT_EQ(h.hp(PLAYER), c.hp);
      continue;
    }
    EXPECT_EQ(landing::paid(h, PLAYER, "hp"), std::vector<double>{c.paid_hp});
    EXPECT_TRUE(landing::paid(h, PLAYER, "mp").front() == 0);
  }
}

TEST(RotationOpening, RT009NeverCrits) {
  ContentHarness h;
  h.player_stats.set("crit_chance", 1.0);
  spin_action(h, "RT009");
  ASSERT_EQ(h.facts(GameFact::ATTACK_RESOLVED).size(), 1u);
  EXPECT_FALSE(h.facts(GameFact::ATTACK_RESOLVED).front()->attack().critical());
}

// Every blow's critical multiplier rises by the HP recovery effect; the blows
// stop at the one that kills, after the HP was paid.
TEST(RotationOpening, RT010BlowsCritByRecoveryAndStopAtAKill) {
  std::vector<double> dealt[2];
  double multiplier = 0;
  for (bool recovery : {false, true}) {
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("crit_chance", 1.0);
    h.loadout = {"RT010"};
    h.battle();
    multiplier = stat(h, "crit_multiplier");
    if (recovery) h.apply("status.action.cb037", PLAYER);  // +40 % HP recovery
    h.spin();
    dealt[recovery] = h.hits_on(ENEMY);
    ASSERT_EQ(dealt[recovery].size(), 4u);
  }
  for (size_t i = 0; i < 4; ++i)
    EXPECT_NEAR(dealt[1][i] / dealt[0][i], (multiplier + 0.4) / multiplier, 1e-9) << i;

  ContentHarness h;
  h.enemy_stats.set("hp_max", 1.5 * (3.2 * 100 + 0.035 * 1000));
  spin_action(h, "RT010");
  EXPECT_EQ(attack_bases(h).size(), 2u);
  EXPECT_EQ(landing::paid(h, PLAYER, "hp"), std::vector<double>{100});
  EXPECT_FALSE(h.engine().state.battle.is_active());
}

}  // namespace
}  // namespace wf::rotation_opening_test
