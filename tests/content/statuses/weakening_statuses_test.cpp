// Damage over time on its clock, armour breaks, the weakening of direct
// damage and the check on MP recovery, through real battles.
#include <gtest/gtest.h>

#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

const Id BLEEDING("status.action.bleeding");
const Id SPELL_BURNING("status.action.spell_burning");

// Applied in the player's turn, the tick of application deals nothing and
// the last tick still deals its damage; the caster deals it.
TEST(WeakeningStatuses, DamageOverTimeTicksOnItsClockThenExpires) {
  struct Case {
    Id status;
    int ticks;
    Id type;
  };
  for (const Case& c : {Case{BLEEDING, 2, "physical"}, Case{SPELL_BURNING, 4, "magical"}}) {
    SCOPED_TRACE(c.status.str());
    ContentHarness h;
    h.battle();
    h.apply(c.status, ENEMY, {{"amount", 30.0}}, "key", PLAYER);
    for (int tick = 0; tick < c.ticks; ++tick) {
      h.spin();
      ASSERT_EQ(h.hits_on(ENEMY), std::vector<double>{30});
      const FactRef hit = h.facts(GameFact::DAMAGE_RESOLVED).front();
      EXPECT_TRUE(hit->subject.is_from(PLAYER));
      EXPECT_EQ(hit->subject.delivery(), Id("periodic"));
      EXPECT_EQ(hit->subject.damage_type(), c.type);
    }
    EXPECT_EQ(h.status(ENEMY, c.status), nullptr);
    h.spin();
    EXPECT_TRUE(h.hits_on(ENEMY).empty());
  }
}

// Applied during an enemy action (a counter's bleeding), that action does not count.
TEST(WeakeningStatuses, BleedingAppliedInAnEnemyActionStillTicksTwice) {
  ContentHarness h;
  h.action("test.self_cut").extra = [] {
    return EffectList{RuleEffect::status(BLEEDING, ENEMY, "bleeding", {{"amount", 10.0}})};
  };
  h.enemy_actions = {"test.self_cut", ContentHarness::WAIT, ContentHarness::WAIT, ContentHarness::WAIT};
  h.battle();
  h.spin();
  EXPECT_TRUE(h.hits_on(ENEMY).empty());
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{10});
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{10});
  EXPECT_EQ(h.status(ENEMY, BLEEDING), nullptr);
}

TEST(WeakeningStatuses, SourcesStackApartAndABarrierStopsATick) {
  ContentHarness h;
  h.battle();
  h.apply(SPELL_BURNING, ENEMY, {{"amount", 20.0}}, "spell_burning", PLAYER, "i_sp011");
  h.apply(SPELL_BURNING, ENEMY, {{"amount", 5.0}}, "spell_burning", PLAYER, "i_sp016");
  h.apply(BLEEDING, ENEMY, {{"amount", 50.0}});
  h.apply("status.common.hit_barrier", ENEMY, {{"remaining", 1.0}});
  h.spin();
  // The barrier takes the first tick whole (the spin's burnings), the rest go through.
  EXPECT_EQ(h.hits_on(ENEMY), (std::vector<double>{0, 5, 50}));
}

TEST(WeakeningStatuses, ArmourTermsAddAndMultiply) {
  struct Case {
    std::vector<std::pair<Id, Dict>> applied;
    double armor;  // of 100
  };
  const Case cases[] = {
      {{{"status.action.broken_armor", {{"amount", -20.0}}}}, 80},
      {{{"status.action.desert_armor_break", {}}}, 25},
      {{{"status.action.spell_armor_break", {}}}, 70},
      {{{"status.action.desert_armor_break", {}}, {"status.action.spell_armor_break", {}}}, 17.5},
      {{{"status.action.broken_armor", {{"amount", -120.0}}}}, -20},
      {{{"status.enemy.corrosion", {{"amount", -6.0}}}, {"status.enemy.corrosion", {{"amount", -6.0}}}}, 94},
  };
  for (const Case& c : cases) {
    ContentHarness h;
    h.enemy_stats.set("armor", 100);
    h.battle();
    for (const auto& [status, params] : c.applied) h.apply(status, ENEMY, params);
    EXPECT_DOUBLE_EQ(h.stat(ENEMY, "armor"), c.armor) << c.applied.front().first.str();
  }
}

// One instance per owner, whoever applies it; direct damage only.
TEST(WeakeningStatuses, SpellWeakenScalesOnlyTheOwnersDirectDamage) {
  const Id weaken("status.action.spell_weaken");
  ContentHarness h;
  h.battle();
  h.apply(weaken, ENEMY, {{"ratio", 0.8}}, "spell_weaken", PLAYER, "i_sp002");
  h.apply(weaken, ENEMY, {{"ratio", 0.5}}, "spell_weaken", PLAYER, "i_sp006");
  ASSERT_EQ(h.statuses(ENEMY, weaken).size(), 1u);
  h.attack(ENEMY, PLAYER, sure_attack(100));
  EXPECT_EQ(h.hp_lost(PLAYER), 50);
  for (const char* delivery : {"periodic", "additional"}) {
    h.attack(ENEMY, PLAYER, sure_attack(100, delivery));
    EXPECT_EQ(h.hp_lost(PLAYER), 100) << delivery;
  }
}

// Suppressions of two sources add in the recovery pool, down to no recovery.
TEST(WeakeningStatuses, ManaSuppressionCutsMpRecovery) {
  const Id suppression("status.action.mana_suppression");
  struct Case {
    std::vector<double> amounts;
    double recovered;  // of 20
  };
  for (const Case& c : {Case{{}, 20}, Case{{-0.5}, 10}, Case{{-0.5, -0.75}, 0}}) {
    ContentHarness h;
    h.battle();
    h.engine().state.player().mp = 10;
    for (size_t i = 0; i < c.amounts.size(); ++i)
      h.apply(suppression, PLAYER, {{"amount", c.amounts[i]}}, "mana_suppression", ENEMY, "i_" + std::to_string(i));
    h.run({RuleEffect::resource_change(ResourceRequest(20, "mp", PLAYER))});
    EXPECT_DOUBLE_EQ(h.mp(PLAYER), 10 + c.recovered) << c.amounts.size();
  }
}

// Broken armour and mana suppression carry no category: a cleanse of
// debuffs passes them over.
TEST(WeakeningStatuses, ADebuffCleanseRemovesOnlyTheCategorisedOnes) {
  ContentHarness h;
  h.battle();
  const char* cleansed[] = {"status.action.bleeding", "status.action.spell_burning",
                            "status.action.desert_armor_break", "status.action.spell_armor_break",
                            "status.action.spell_weaken"};
  const char* kept[] = {"status.action.broken_armor", "status.action.mana_suppression"};
  for (const char* status : cleansed) h.apply(status, ENEMY, {{"amount", 1.0}, {"ratio", 0.5}});
  for (const char* status : kept) h.apply(status, ENEMY, {{"amount", -1.0}});
  h.run({RuleEffect::cleanse(ENEMY, "debuff")});
  for (const char* status : cleansed) EXPECT_EQ(h.status(ENEMY, status), nullptr) << status;
  for (const char* status : kept) EXPECT_NE(h.status(ENEMY, status), nullptr) << status;
}

}  // namespace
}  // namespace wf
