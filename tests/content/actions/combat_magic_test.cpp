// The magic block of the combat series in battle: costs priced from the MP
// pool, what they turn into damage or block, drains, and the two hooks that
// pay MP back.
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

double paid_mp_of(const ContentHarness& h) {
  for (const FactRef& fact : h.facts(GameFact::COST_PAID))
    if (fact->subject.is_from(PLAYER)) return fact->data.at("paid").as_dict().at("mp").as_real();
  return -1;
}

// Cost and damage at a given MP: the cost from the maximum or the MP held,
// the damage from intelligence and what was paid or is missing.
TEST(CombatMagic, CostsAndDamageFollowTheMana) {
  struct Case {
    const char* action;
    double mp;
    double (*cost)(double mp, double mp_max);
    double (*damage)(double intelligence, double paid, double mp, double mp_max);
  };
  const Case cases[] = {
      {"CB019", 400, [](double, double max) { return 0.05 * max; },
       [](double i, double paid, double, double) { return 4 * i + 3 * paid; }},
      {"CB020", 400, [](double, double max) { return 50 + 0.1 * max; },
       [](double i, double paid, double, double) { return 8 * i + 6 * paid; }},
      // Dearer the fuller: at full MP 180, at a fifth of it 36, and the
      // missing MP at capture feeds the blow.
      {"CB023", 600, [](double mp, double max) { return 180 * mp / max; },
       [](double i, double, double mp, double max) { return 16 * i + 2 * (max - mp); }},
      {"CB023", 120, [](double mp, double max) { return 180 * mp / max; },
       [](double i, double, double mp, double max) { return 16 * i + 2 * (max - mp); }},
      {"CB023", 0, [](double, double) { return 0.0; },
       [](double i, double, double, double max) { return 16 * i + 2 * max; }},
      {"CB024", 600, [](double, double max) { return 220 + 0.15 * max; },
       [](double i, double, double, double) { return 60 * i; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " at " + std::to_string(c.mp));
    ContentHarness h;
    set_combat_stats(h);
    h.loadout = {c.action};
    h.battle();
    const double max = h.stat(PLAYER, "mp_max");
    const double intelligence = h.stat(PLAYER, "intelligence");
    h.engine().state.player().mp = c.mp;
    h.spin();
    const double paid = paid_mp_of(h);
    EXPECT_NEAR(paid, c.cost(c.mp, max), 1e-9);
    ASSERT_EQ(attack_bases(h).size(), 1u);
    EXPECT_NEAR(attack_bases(h).front(), c.damage(intelligence, paid, c.mp, max), 1e-9);
  }
}

// What was paid feeds the guard; a free execution pays nothing and still guards.
TEST(CombatMagic, CB021GuardsFromTheManaPaid) {
  ContentHarness h;
  set_combat_stats(h);
  h.loadout = {"CB021"};
  h.enemy_actions = {ContentHarness::STRIKE};
  h.battle();
  const double paid = 0.03 * h.stat(PLAYER, "mp_max");
  const double block_before = h.stat(PLAYER, "physical_block_flat");
  h.land("CB021");
  h.run({RuleEffect::execute_triggered_free("CB021", PLAYER, ENEMY)});
  EXPECT_NEAR(h.stat(PLAYER, "physical_block_flat") - block_before, 30, 1e-9);
  h.spin();
  EXPECT_NEAR(paid_mp_of(h), paid, 1e-9);
  const EffectInstance* guard = h.status(PLAYER, "status.action.guard");
  EXPECT_EQ(guard, nullptr);  // gone at the end of the enemy's action
  EXPECT_EQ(h.engine().registry.find_as<ActionDefinition>(Id("CB021"))->action_features,
            std::vector<Id>{Id("fixed_block")});
}

// The drain takes what the target has, even after a kill; CB026's takes it
// for nobody and feeds eightfold into the blow, then suppresses the target's
// mana recovery.
TEST(CombatMagic, DrainsTakeWhatThereIs) {
  struct Case {
    const char* name;
    const char* action;
    double enemy_mp;
    double enemy_hp;
    double drained;  // in units of intelligence, or absolute when the enemy has less
    bool returned;
  };
  const Case cases[] = {
      {"siphon", "CB022", 100, 100000, 1.5, true},
      {"siphon from little", "CB022", 5, 100000, -5, true},
      {"siphon after a kill", "CB022", 100, 1, 1.5, true},
      {"dusk", "CB026", 1000, 100000, 8, false},
      {"dusk from nothing", "CB026", 0, 100000, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("mp_max", 2000);
    h.enemy_stats.set("mp_max", std::max(1.0, c.enemy_mp));
    h.enemy_stats.set("hp_max", c.enemy_hp);
    h.loadout = {c.action};
    h.battle();
    h.engine().state.actor(ENEMY).mp = c.enemy_mp;
    h.engine().state.player().mp = 1000;
    const double intelligence = h.stat(PLAYER, "intelligence");
    const double drained = c.drained < 0 ? -c.drained : c.drained * intelligence;
    h.spin();
    double lost = 0;
    for (const FactRef& fact : h.facts(GameFact::RESOURCE_LOST))
      if (fact->subject.is_to(ENEMY) && fact->resource_result().resource() == Id("mp"))
        lost += fact->resource_result().actual();
    EXPECT_NEAR(lost, drained, 1e-9);
    double drain_back = 0;
    for (const FactRef& fact : h.facts(GameFact::RESOURCE_RECOVERED))
      if (fact->resource_result().reason() == Id("drain")) drain_back += fact->resource_result().actual();
    EXPECT_NEAR(drain_back, c.returned ? drained : 0, 1e-9);
    if (std::string(c.action) == "CB026") {
      EXPECT_NEAR(attack_bases(h).front(), 80 * intelligence + 8 * drained, 1e-9);
      ASSERT_NE(h.status(ENEMY, "status.action.mana_suppression"), nullptr);
      EXPECT_DOUBLE_EQ(h.status(ENEMY, "status.action.mana_suppression")->progress.at("amount").as_real(),
                       -0.75);
    }
  }
}

// 300 and 40 % of the MP held: from exactly 500 it leaves nothing; below it idles.
TEST(CombatMagic, CB026NeedsFiveHundredMana) {
  for (double mp : {500.0, 499.0}) {
    SCOPED_TRACE(mp);
    ContentHarness h;
    h.player_stats.set("mp_max", 1000);
    h.loadout = {"CB026"};
    h.battle();
    h.engine().state.player().mp = mp;
    h.spin();
    if (mp == 500) {
      EXPECT_NEAR(paid_mp_of(h), 500, 1e-9);
      EXPECT_NEAR(h.mp(PLAYER), 0, 1e-9);
    } else {
      ASSERT_EQ(h.facts(GameFact::IDLED).size(), 1u);
      const FactRef idled = h.facts(GameFact::IDLED).front();
      EXPECT_EQ(idled->data.at("reason").as_id(), Id("insufficient_resources"));
      EXPECT_EQ(idled->data.at("unpaid_resources").debug_text(), "[\"mp\"]");
      EXPECT_EQ(h.mp(PLAYER), mp);
    }
  }
}

// A landing during its cooldown pays 2 % of the maximum back; other idle
// landings pay nothing.
TEST(CombatMagic, CB024RefundsALandingDuringItsCooldown) {
  ContentHarness h;
  h.player_stats.set("mp_max", 1000);
  h.loadout = {"CB024"};
  h.battle();
  h.spin();  // executes: 220 + 150 paid, cooldown 6
  EXPECT_NEAR(paid_mp_of(h), 370, 1e-9);
  h.spin();  // lands during the cooldown
  ASSERT_EQ(h.facts(GameFact::IDLED).size(), 1u);
  EXPECT_NEAR(restored(h, PLAYER, Id("mp")), 20, 1e-9);

  ContentHarness poor;
  poor.loadout = {"CB024"};
  poor.battle();
  poor.spin();  // cannot pay 235
  ASSERT_EQ(poor.facts(GameFact::IDLED).size(), 1u);
  EXPECT_EQ(restored(poor, PLAYER, Id("mp")), 0);
}

// Every executed defence action of the owner pays 5 % of its maximum back,
// while the auxiliary stands in the loadout; a landing on it idles.
TEST(CombatMagic, CB025RefundsDefenceActions) {
  ContentHarness h;
  h.player_stats.set("mp_max", 1000);
  h.loadout = {"CB025", "CB005"};
  h.battle();
  h.land("CB025");
  h.spin();
  ASSERT_EQ(h.facts(GameFact::IDLED).size(), 1u);
  EXPECT_EQ(h.facts(GameFact::IDLED).front()->data.at("reason").as_id(), Id("auxiliary"));
  h.engine().state.loadout = {Id("CB025"), Id("CB005")};
  h.engine().rebuild();
  h.engine().state.player().mp = 500;
  h.run({RuleEffect::execute_triggered("CB005", PLAYER, ENEMY)});
  EXPECT_NEAR(restored(h, PLAYER, Id("mp")), 50, 1e-9);
  // Off the loadout it hears nothing.
  h.land("CB005");
  h.run({RuleEffect::execute_triggered("CB005", PLAYER, ENEMY)});
  EXPECT_EQ(restored(h, PLAYER, Id("mp")), 0);
}

// CB020 has no cooldown: it lands and executes again in the next spin.
TEST(CombatMagic, CB020ExecutesEverySpin) {
  ContentHarness h;
  h.player_stats.set("mp_max", 1000);
  h.loadout = {"CB020"};
  h.battle();
  h.spin();
  h.spin();
  EXPECT_EQ(h.facts(GameFact::IDLED).size(), 0u);
  EXPECT_EQ(h.facts(GameFact::ACTION_USED).size(), 2u);  // the player's, then the enemy's
}

}  // namespace
}  // namespace wf
