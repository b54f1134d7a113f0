// The critical block of the combat series in battle: rewards for executions
// without a critical, criticals traded away, and criticals turned into MP or
// shorter cooldowns.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "content/actions/landing_facts.h"
#include "support/action_preview_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using fixtures::set_combat_stats;
using landing::attack_bases;
using landing::restored;

// An attack action without a critical heals 20 + 5 % agility, one whose
// attacks all missed too; a critical among several, or a magic action, not.
TEST(CombatCritical, CB044HealsAfterAttacksWithoutACritical) {
  struct Case {
    const char* name;
    const char* action;
    double crit_chance;
    double evade_chance;
    bool heals;
  };
  const Case cases[] = {
      {"plain attack", "CB001", 0, 0, true},
      {"all missed", "CB016", 1, 1, true},
      {"a critical", "CB016", 1, 0, false},
      {"magic", "CB003", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.player_stats.set("mp_max", 500);
    h.player_stats.set("agility", 40);
    h.player_stats.set("crit_chance", c.crit_chance);
    h.enemy_stats.set("evade_chance", c.evade_chance);
    h.loadout = {"CB044", c.action};
    h.battle();
    h.engine().state.player().hp = 100;
    h.run({RuleEffect::execute_triggered(Id(c.action), PLAYER, ENEMY)});
    EXPECT_NEAR(restored(h, PLAYER, Id("hp")), c.heals ? 20 + 0.05 * h.stat(PLAYER, "agility") : 0, 1e-9);
  }
}

// Base cooldown 3: a blow without a critical leaves 1 spin after the landing's
// own start (3 − 2); a critical keeps 3.
TEST(CombatCritical, CB045ShortensItsOwnCooldownWithoutACritical) {
  for (double crit_chance : {0.0, 1.0}) {
    SCOPED_TRACE(crit_chance);
    ContentHarness h;
    h.player_stats.set("crit_chance", crit_chance);
    h.loadout = {"CB045"};
    h.battle();
    h.spin();
    EXPECT_EQ(h.engine().state.battle.cooldowns.get(Id("CB045")), crit_chance > 0 ? 3 : 1);
  }
}

// CB046: 20 % less chance and a multiplier 1.0 higher for this attack; CB050
// never crits and returns 8 % of its HP loss as MP.
TEST(CombatCritical, CriticalsTradedForPowerOrMana) {
  {
    ContentHarness h;
    h.player_stats.set("crit_chance", 0.2);
    h.player_stats.set("crit_multiplier", 1.5);
    h.loadout = {"CB046"};
    h.battle();
    h.spin();
    EXPECT_FALSE(h.facts(GameFact::ATTACK_RESOLVED).front()->attack().critical());
  }
  {
    ContentHarness h;
    h.player_stats.set("crit_chance", 1.0);
    h.player_stats.set("crit_multiplier", 1.5);
    h.player_stats.set("agility", 100);
    h.loadout = {"CB046"};
    h.battle();
    const double base = 1.4 * h.stat(PLAYER, "agility") + h.stat(PLAYER, "strength");
    h.spin();
    const FactRef resolved = h.facts(GameFact::ATTACK_RESOLVED).front();
    EXPECT_TRUE(resolved->attack().critical());
    EXPECT_NEAR(resolved->attack().base(), base, 1e-9);
    EXPECT_NEAR(h.hits_on(ENEMY).front(), base * (h.stat(PLAYER, "crit_multiplier") + 1.0), 1e-6);
  }
  for (bool evaded : {false, true}) {
    SCOPED_TRACE(evaded);
    ContentHarness h;
    h.player_stats.set("crit_chance", 1.0);
    h.player_stats.set("mp_max", 500);
    h.player_stats.set("agility", 100);
    if (evaded) h.enemy_stats.set("evade_chance", 1.0);
    h.loadout = {"CB050"};
    h.battle();
    h.spin();
    const FactRef resolved = h.facts(GameFact::ATTACK_RESOLVED).front();
    EXPECT_FALSE(resolved->attack().critical());
    EXPECT_NEAR(restored(h, PLAYER, Id("mp")), 0.08 * resolved->attack().hp_loss(), 1e-9);
  }
}

// Each critical of an attack or magic action shortens every other attack and
// magic action of the loadout by 2; the critical action itself and defence
// actions keep theirs; without an entry nothing happens.
TEST(CombatCritical, CB052ShortensTheOtherCooldownsAtEachCritical) {
  ContentHarness h;
  h.player_stats.set("roulette_capacity", 30);
  h.player_stats.set("crit_chance", 1.0);
  h.loadout = {"CB052", "CB001", "CB014", "CB003", "CB005"};
  h.battle();
  for (const char* id : {"CB014", "CB003", "CB005"}) h.run({RuleEffect::change_cooldown(Id(id), 5)});
  h.run({RuleEffect::execute_triggered("CB001", PLAYER, ENEMY)});
  const CountMap& cooldowns = h.engine().state.battle.cooldowns;
  EXPECT_EQ(cooldowns.get(Id("CB014")), 3);
  EXPECT_EQ(cooldowns.get(Id("CB003")), 3);
  EXPECT_EQ(cooldowns.get(Id("CB005")), 5);
  EXPECT_FALSE(cooldowns.contains(Id("CB001")));
}

// CB047 heals 80 + 50 % agility; the next action of any category takes its
// preparation, and only an attack or magic action whose first attack crits
// gains 5 % of that attack's HP loss as MP.
TEST(CombatCritical, CB047GivesManaForTheNextCritical) {
  struct Case {
    const char* next;
    double crit_chance;
    bool mana;
  };
  for (const Case& c : {Case{"CB001", 1, true}, Case{"CB001", 0, false}, Case{"CB005", 1, false}}) {
    SCOPED_TRACE(std::string(c.next) + (c.crit_chance > 0 ? " critical" : ""));
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("crit_chance", c.crit_chance);
    h.player_stats.set("roulette_capacity", 20);
    h.loadout = {"CB047", c.next};
    h.battle();
    h.engine().state.player().hp = 100;
    h.run({RuleEffect::execute_triggered("CB047", PLAYER, ENEMY)});
    EXPECT_NEAR(restored(h, PLAYER, Id("hp")), 80 + 0.5 * h.stat(PLAYER, "agility"), 1e-9);
    ASSERT_NE(h.status(PLAYER, "status.action.prep_any"), nullptr);
    h.run({RuleEffect::execute_triggered(Id(c.next), PLAYER, ENEMY)});
    const auto resolved = h.facts(GameFact::ATTACK_RESOLVED);
    const double loss = resolved.empty() ? 0 : resolved.front()->attack().hp_loss();
    EXPECT_NEAR(restored(h, PLAYER, Id("mp")), c.mana ? 0.05 * loss : 0, 1e-9);
    if (c.mana) {
      EXPECT_GT(loss, 0);
    }
    EXPECT_EQ(h.status(PLAYER, "status.action.prep_any"), nullptr);
  }
}

// Two direct magic attacks without a critical leave one preparation; the next
// attack action pays half its MP and spends it. A critical one, or an attack
// action's, leaves none.
TEST(CombatCritical, CB048ReadiesACheaperHeavierAttack) {
  for (const auto& [action, crit_chance] : {std::pair{"CB003", 1.0}, std::pair{"CB001", 0.0}}) {
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("crit_chance", crit_chance);
    h.player_stats.set("roulette_capacity", 20);
    h.loadout = {"CB048", action};
    h.battle();
    h.run({RuleEffect::execute_triggered(Id(action), PLAYER, ENEMY)});
    EXPECT_EQ(h.status(PLAYER, "status.action.prep_attack"), nullptr) << action;
  }
  ContentHarness h;
  set_combat_stats(h);
  h.player_stats.set("roulette_capacity", 20);
  h.loadout = {"CB048", "CB003", "CB014"};
  h.battle();
  for (int i = 0; i < 2; ++i) h.run({RuleEffect::execute_triggered("CB003", PLAYER, ENEMY)});
  const auto prepared = h.statuses(PLAYER, "status.action.prep_attack");
  ASSERT_EQ(prepared.size(), 1u);
  EXPECT_EQ(prepared.front()->effect_key, Id("hidden_blade"));
  EXPECT_DOUBLE_EQ(prepared.front()->progress.at("mp_cost").as_real(), -0.5);
  EXPECT_DOUBLE_EQ(prepared.front()->progress.at("crit_multiplier").as_real(), 0.8);
  h.run({RuleEffect::execute_triggered("CB014", PLAYER, ENEMY)});
  EXPECT_EQ(fixtures::executed_figures(h, Id("CB014")).paid, (std::map<std::string, double>{{"mp", 30}}));
  EXPECT_EQ(h.status(PLAYER, "status.action.prep_attack"), nullptr);
}

// Never evaded and never critical, yet growing with the critical multiplier;
// its hit raises every attack of the next magic action by 50 %.
TEST(CombatCritical, CB049ExposesForTheNextMagicAction) {
  {
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("crit_chance", 1.0);
    h.player_stats.set("crit_multiplier", 1.5);
    h.enemy_stats.set("evade_chance", 1.0);
    h.loadout = {"CB049"};
    h.battle();
    const double base =
        5 * h.stat(PLAYER, "atk") + 2 * h.stat(PLAYER, "agility") * h.stat(PLAYER, "crit_multiplier");
    h.spin();
    ASSERT_EQ(attack_bases(h), std::vector<double>{base});
    const FactRef resolved = h.facts(GameFact::ATTACK_RESOLVED).front();
    EXPECT_TRUE(resolved->attack().hit());
    EXPECT_FALSE(resolved->attack().critical());
    ASSERT_NE(h.status(PLAYER, "status.action.prep_magic"), nullptr);
  }
  ContentHarness h;
  set_combat_stats(h);
  h.player_stats.set("roulette_capacity", 20);
  h.loadout = {"CB049", "CB003"};
  h.battle();
  h.run({RuleEffect::execute_triggered("CB049", PLAYER, ENEMY)});
  h.run({RuleEffect::execute_triggered("CB003", PLAYER, ENEMY)});
  EXPECT_NEAR(h.hits_on(ENEMY).front(), 1.5 * 5 * h.stat(PLAYER, "intelligence"), 1e-6);
  EXPECT_EQ(h.status(PLAYER, "status.action.prep_magic"), nullptr);
}

// A critical recovery resets the next attack action's cooldown; a plain one
// prepares nothing.
TEST(CombatCritical, CB051CriticalRecoveryResetsTheNextAttack) {
  for (double crit_chance : {1.0, 0.0}) {
    SCOPED_TRACE(crit_chance);
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("crit_chance", crit_chance);
    h.player_stats.set("crit_multiplier", 2.0);
    h.battle();
    h.engine().state.player().hp = 100;
    h.land("CB051");
    h.spin();
    const double healing = 0.1 * h.stat(PLAYER, "hp_max") + 3 * h.stat(PLAYER, "agility");
    const double multiplier = crit_chance > 0 ? h.stat(PLAYER, "crit_multiplier") : 1.0;
    EXPECT_NEAR(restored(h, PLAYER, Id("hp")), multiplier * healing, 1e-9);
    EXPECT_EQ(h.status(PLAYER, "status.action.prep_attack") != nullptr, crit_chance > 0);
    h.land("CB014");
    h.spin();
    EXPECT_EQ(h.engine().state.battle.cooldowns.get(Id("CB014")), crit_chance > 0 ? 0 : 4);
    EXPECT_EQ(h.status(PLAYER, "status.action.prep_attack"), nullptr);
  }
}

}  // namespace
}  // namespace wf
