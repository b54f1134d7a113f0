// The martial block of the combat series in battle: penetration on one hit
// and turned into MP or damage, the armour break, and the two cooldown hooks.
#include <gtest/gtest.h>

#include "content/actions/landing_facts.h"
#include "support/action_preview_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using fixtures::set_combat_stats;
using landing::attack_bases;
using landing::restored;

// The gouge is a sure hit that takes 8 more off the target's fixed block for
// this hit alone.
TEST(CombatMartial, CB011GougesThroughBlockAndCannotBeEvaded) {
  ContentHarness h;
  set_combat_stats(h);
  h.loadout = {"CB011"};
  h.enemy_stats.set("evade_chance", 1.0);
  h.enemy_stats.set("physical_block_flat", 20);
  h.battle();
  const double base = 1.4 * h.stat(PLAYER, "atk") + 0.8 * h.stat(PLAYER, "strength");
  const double own = h.stat(PLAYER, "physical_penetration_flat");
  h.spin();
  ASSERT_EQ(attack_bases(h), std::vector<double>{base});
  const FactRef resolved = h.facts(GameFact::ATTACK_RESOLVED).front();
  EXPECT_TRUE(resolved->attack().hit());
  EXPECT_NEAR(resolved->attack().blocked_flat(), 20 - 8 - own, 1e-9);
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "physical_penetration_flat"), own);
}

// A hit turns the actor's flat penetration into MP; a miss, nothing.
TEST(CombatMartial, CB013TurnsPenetrationIntoMana) {
  for (bool evaded : {false, true}) {
    SCOPED_TRACE(evaded);
    ContentHarness h;
    h.loadout = {"CB013"};
    h.player_stats.set("physical_penetration_flat", 7);
    if (evaded) h.enemy_stats.set("evade_chance", 1.0);
    h.battle();
    h.spin();
    EXPECT_NEAR(restored(h, PLAYER, Id("mp")), evaded ? 0 : 7, 1e-9);
  }
}

// Forty times the flat penetration in the blow; a hit breaks the armour by
// 20 for two enemy actions, also on a fallen target.
TEST(CombatMartial, CB014BreaksArmourOnAHit) {
  struct Case {
    const char* name;
    bool evaded;
    double enemy_hp;
  };
  for (const Case& c : {Case{"hit", false, 100000}, Case{"evaded", true, 100000}, Case{"kill", false, 10}}) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.loadout = {"CB014"};
    h.player_stats.set("physical_penetration_flat", 5);
    if (c.evaded) h.enemy_stats.set("evade_chance", 1.0);
    h.enemy_stats.set("hp_max", c.enemy_hp);
    h.battle();
    h.spin();
    EXPECT_EQ(attack_bases(h), std::vector<double>{7 * 100 + 40 * 5});
    // A battle that ended took its statuses away: the application is what shows.
    const auto applied = h.facts(GameFact::STATUS_APPLIED);
    if (c.evaded) {
      EXPECT_TRUE(applied.empty());
      continue;
    }
    ASSERT_EQ(applied.size(), 1u);
    const EffectInstance* broken = h.status(ENEMY, "status.action.broken_armor");
    if (c.enemy_hp > 100) {
      ASSERT_NE(broken, nullptr);
      EXPECT_EQ(broken->effect_key, Id("broken_armor"));
      EXPECT_DOUBLE_EQ(broken->progress.at("amount").as_real(), -20);
    }
  }
}

// Each attack with normal-attack effects shortens by one spin the longest
// cooldown among the attack actions that are no normal attacks, the first of
// equals in the loadout.
TEST(CombatMartial, CB015ShortensTheLongestAttackCooldown) {
  struct Case {
    const char* name;
    std::map<std::string, int64_t> cooldowns;
    std::map<std::string, int64_t> after;
  };
  const Case cases[] = {
      {"longest", {{"CB011", 2}, {"CB014", 4}}, {{"CB011", 2}, {"CB014", 3}}},
      {"first of equals", {{"CB011", 3}, {"CB014", 3}}, {{"CB011", 2}, {"CB014", 3}}},
      {"normal attacks are no candidates", {{"CB001", 3}}, {{"CB001", 3}}},
      {"nothing cools down", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.player_stats.set("roulette_capacity", 20);
    h.loadout = {"CB015", "CB011", "CB014", "CB001"};
    h.battle();
    for (const auto& [id, spins] : c.cooldowns) h.run({RuleEffect::change_cooldown(Id(id), spins)});
    h.attack(PLAYER, ENEMY, [] {
      AttackRequest blow(1);
      blow.counts_as_normal_attack = true;
      blow.can_evade = false;
      return blow;
    }());
    for (const auto& [id, spins] : c.after)
      EXPECT_EQ(h.engine().state.battle.cooldowns.get(Id(id)), spins) << id;
  }
}

// Off the loadout, or for an attack without normal-attack effects, nothing.
TEST(CombatMartial, CB015ListensOnlyWhileSlottedToNormalAttacks) {
  for (bool slotted : {true, false}) {
    SCOPED_TRACE(slotted);
    ContentHarness h;
    h.loadout = slotted ? std::vector<Id>{"CB015", "CB014"} : std::vector<Id>{"CB014"};
    h.battle();
    if (!slotted) h.fixture().own("CB015");  // owned, but off the wheel
    h.run({RuleEffect::change_cooldown("CB014", 4)});
    h.attack(PLAYER, ENEMY, fixtures::sure_attack(1));
    h.attack(PLAYER, ENEMY, [] {
      AttackRequest blow = fixtures::sure_attack(1);
      blow.counts_as_normal_attack = true;
      return blow;
    }());
    EXPECT_EQ(h.engine().state.battle.cooldowns.get(Id("CB014")), slotted ? 3 : 4);
  }
}

// The second blow, when it hits, ends the longest defence cooldown (the
// first of equals); a miss resets nothing.
TEST(CombatMartial, CB016ResetsTheLongestDefenceCooldown) {
  struct Case {
    const char* name;
    bool evaded;
    std::map<std::string, int64_t> cooldowns;
    std::map<std::string, int64_t> after;
  };
  const Case cases[] = {
      {"longest", false, {{"CB005", 1}, {"CB006", 5}}, {{"CB005", 1}, {"CB006", 0}}},
      {"first of equals", false, {{"CB005", 3}, {"CB006", 3}}, {{"CB005", 0}, {"CB006", 3}}},
      {"a miss", true, {{"CB005", 3}}, {{"CB005", 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.player_stats.set("roulette_capacity", 20);
    h.player_stats.set("mp_max", 500);
    if (c.evaded) h.enemy_stats.set("evade_chance", 1.0);
    h.loadout = {"CB016", "CB005", "CB006"};
    h.battle();
    for (const auto& [id, spins] : c.cooldowns) h.run({RuleEffect::change_cooldown(Id(id), spins)});
    h.run({RuleEffect::execute_triggered("CB016", PLAYER, ENEMY)});
    EXPECT_EQ(attack_bases(h).size(), 2u);
    for (const auto& [id, spins] : c.after)
      EXPECT_EQ(h.engine().state.battle.cooldowns.get(Id(id)), spins) << id;
  }
}

// The next attack action (not a magic one) pays half its MP and starts a
// cooldown 2 shorter; the spent status is gone.
TEST(CombatMartial, CB012HastensTheNextAttackAction) {
  ContentHarness h;
  set_combat_stats(h);
  h.battle();
  h.land("CB012");
  h.spin();
  ASSERT_NE(h.status(PLAYER, "status.action.next_attack"), nullptr);
  h.land("CB003");
  h.spin();
  EXPECT_EQ(fixtures::executed_figures(h, Id("CB003")).paid, (std::map<std::string, double>{{"mp", 55}}));
  ASSERT_NE(h.status(PLAYER, "status.action.next_attack"), nullptr);
  h.land("CB014");
  h.spin();
  EXPECT_EQ(fixtures::executed_figures(h, Id("CB014")).paid, (std::map<std::string, double>{{"mp", 30}}));
  EXPECT_EQ(h.engine().state.battle.cooldowns.get(Id("CB014")), 2);
  EXPECT_EQ(h.status(PLAYER, "status.action.next_attack"), nullptr);
}

// Two defence actions leave CB017's 4 × atk once; a CB018 hit leaves its full
// HP loss beside it; the next normal attack's first hit takes both, and its
// own execution spends neither.
TEST(CombatMartial, NormalAttackBonusesFromDefenceAndRegicide) {
  ContentHarness h;
  set_combat_stats(h);
  h.player_stats.set("mp_max", 1000);
  h.player_stats.set("roulette_capacity", 30);
  h.player_stats.set("physical_penetration_flat", 2);
  h.loadout = {"CB017", "CB005", "CB018", "CB001"};
  h.battle();
  const double atk = h.stat(PLAYER, "atk");
  for (int i = 0; i < 2; ++i) h.run({RuleEffect::execute_triggered("CB005", PLAYER, ENEMY)});
  ASSERT_EQ(h.statuses(PLAYER, "status.action.next_normal").size(), 1u);
  EXPECT_DOUBLE_EQ(h.status(PLAYER, "status.action.next_normal")->progress.at("damage").as_real(), 4 * atk);
  h.run({RuleEffect::execute_triggered("CB018", PLAYER, ENEMY)});
  EXPECT_EQ(attack_bases(h),
            std::vector<double>{12 * atk + 60 * h.stat(PLAYER, "physical_penetration_flat")});
  const FactRef regicide = h.facts(GameFact::ATTACK_RESOLVED).front();
  ASSERT_EQ(h.statuses(PLAYER, "status.action.next_normal").size(), 2u);
  h.run({RuleEffect::execute_triggered("CB001", PLAYER, ENEMY)});
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{1.8 * atk + 4 * atk + regicide->attack().hp_loss()});
  EXPECT_TRUE(h.statuses(PLAYER, "status.action.next_normal").empty());
}

}  // namespace
}  // namespace wf
