// The elites' statuses in battle: the ogre chieftain's frost trial and
// relief, the knight's oath, the two shields, the bell lich's edict and the
// scorpion's exposure.
#include <gtest/gtest.h>

#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

const Id TRIAL("status.enemy.frost_trial");
const Id RELIEF("status.enemy.frost_relief");
const Id EDICT("status.enemy.death_edict");
const Id BASTION("status.enemy.nest_bastion");
const Id MOLT("status.enemy.glass_molt");

// Every cost of the player's next action doubles. An action it cannot pay is
// not used, and the trial waits; once one is used the trial is gone and the
// ogre gets a relief.
TEST(EliteStatuses, TheFrostTrialDoublesTheNextActionsCostsThenLeavesARelief) {
  ContentHarness h;
  h.action("test.frost_bolt", 10).mp_cost = 30;
  h.loadout = {"test.frost_bolt"};
  h.player_stats.set("player_chain_limit", 0);
  h.battle();
  h.engine().combat_rules.continuation_chance = 0;
  h.engine().state.player().mp = 50;
  h.apply(TRIAL, PLAYER, {}, "frost_trial", ENEMY, "i_trial");
  h.run({RuleEffect::guarantee_spins(1)});
  h.spin();  // 60 is more than the player has
  EXPECT_DOUBLE_EQ(h.mp(PLAYER), 50);
  EXPECT_TRUE(h.hits_on(ENEMY).empty());
  ASSERT_NE(h.status(PLAYER, TRIAL), nullptr);
  h.engine().state.player().mp = 100;
  h.spin();
  EXPECT_DOUBLE_EQ(h.mp(PLAYER), 40);
  EXPECT_EQ(h.status(PLAYER, TRIAL), nullptr);
  std::vector<Id> applied;
  for (const FactRef& fact : h.facts(GameFact::STATUS_APPLIED))
    if (fact->data.at("actor_id") == Value(ENEMY)) applied.push_back(fact->data.at("status_id").as_id());
  EXPECT_EQ(applied, std::vector<Id>{RELIEF});
}

// The relief quarters the frost execution that comes next; another action
// between lets it lapse, and the execution strikes in full.
TEST(EliteStatuses, TheFrostReliefQuartersOnlyTheNextExecution) {
  const Id execution("enemy_action.frost_execution");
  struct Case {
    std::vector<Id> actions;
    double hit;  // of the execution, 500
  };
  for (const Case& c : {Case{{execution}, 125}, Case{{ContentHarness::WAIT, execution}, 500}}) {
    SCOPED_TRACE(c.actions.size());
    ContentHarness h;
    h.action(execution, 500);
    h.enemy_actions = c.actions;
    h.battle();
    h.apply(RELIEF, ENEMY, {}, "frost_relief", ENEMY, "i_trial");
    while (h.engine().state.battle.is_active() && h.hits_on(PLAYER).empty()) h.spin();
    EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{c.hit});
    EXPECT_EQ(h.status(ENEMY, RELIEF), nullptr);
  }
}

// No armour whatever its terms, triple damage, and attacks that do not miss;
// as a target the knight is not helped.
TEST(EliteStatuses, TheDuelOathTradesArmourForSureHeavyHits) {
  ContentHarness h;
  h.enemy_actions = {ContentHarness::SWING};
  h.enemy_stats.set("armor", 100);
  h.enemy_stats.set("evade_chance", 1.0);
  h.player_stats.set("evade_chance", 1.0);
  h.battle();
  h.apply("status.action.ratio_guard_two", ENEMY, {{"armor", 50.0}});
  h.apply("status.enemy.duel_oath", ENEMY, {}, "duel_oath", ENEMY, "i_oath");
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "armor"), 0);
  h.land(ContentHarness::SWING);
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{0});  // evaded
  EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{300});
}

// The shield stops what it holds and breaks, naming itself; a new application
// replaces what is left; the generation factor scales it once.
TEST(EliteStatuses, TheShieldsHoldTheirAmountThenBreak) {
  for (Id shield : {BASTION, MOLT}) {
    SCOPED_TRACE(shield.str());
    ContentHarness h;
    h.enemy_stats.set("shield_generation_factor", 1.5);
    h.battle();
    h.apply(shield, ENEMY, {{"shield", 200.0}}, "nest_bastion", ENEMY, "i_bastion");
    h.attack(PLAYER, ENEMY, sure_attack(250));
    EXPECT_EQ(h.hp_lost(ENEMY), 0);
    h.apply(shield, ENEMY, {{"shield", 200.0}}, "nest_bastion", ENEMY, "i_bastion");
    EXPECT_DOUBLE_EQ(h.status(ENEMY, shield)->progress.at("shield").as_real(), 300);
    h.attack(PLAYER, ENEMY, sure_attack(400));
    EXPECT_EQ(h.hp_lost(ENEMY), 100);
    EXPECT_EQ(h.status(ENEMY, shield), nullptr);
    const std::vector<FactRef> broken = h.facts(GameFact::SHIELD_BROKEN);
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0]->data.at("shield_id"), Value(shield));
  }
}

// While the molt's shield holds each attack step of the scorpion strikes twice.
TEST(EliteStatuses, TheGlassMoltDoublesTheScorpionsStrikes) {
  ContentHarness h;
  h.enemy_actions = {ContentHarness::STRIKE};
  h.battle();
  h.apply(MOLT, ENEMY, {{"shield", 100.0}}, "glass_molt", ENEMY, "i_molt");
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER), (std::vector<double>{100, 100}));
  h.attack(PLAYER, ENEMY, sure_attack(100));
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{100});
}

// Cast in an enemy action, the edict strikes at the end of the second enemy
// action after it, for what was fixed at the cast whatever HP is left, as true
// damage; a battle that ends first is never struck.
TEST(EliteStatuses, TheDeathEdictStrikesTwoEnemyActionsLater) {
  for (bool ends_first : {false, true}) {
    SCOPED_TRACE(ends_first);
    ContentHarness h;
    h.action("test.death_edict").extra = [] {
      return EffectList{
          RuleEffect::status(EDICT, PLAYER, "death_edict", {{"amount", 400.0}, {"remaining", int64_t{2}}})};
    };
    h.enemy_actions = {"test.death_edict", ContentHarness::WAIT, ContentHarness::WAIT, ContentHarness::WAIT};
    h.player_stats.set("armor", 1000);
    h.battle();
    h.spin();
    ASSERT_NE(h.status(PLAYER, EDICT), nullptr);
    h.spin();
    EXPECT_TRUE(h.hits_on(PLAYER).empty());
    EXPECT_EQ(h.status(PLAYER, EDICT)->progress.at("remaining"), Value(int64_t{1}));
    if (ends_first) {
      h.win();
      EXPECT_EQ(h.status(PLAYER, EDICT), nullptr);
      continue;
    }
    h.engine().state.player().hp = 700;
    h.spin();
    EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{400});
    EXPECT_EQ(h.facts(GameFact::DAMAGE_RESOLVED).front()->subject.delivery(), Id("additional"));
    EXPECT_EQ(h.status(PLAYER, EDICT), nullptr);
  }
}

// Broken in the player's chain, the exposure doubles the scorpion's damage
// taken until its next action has ended.
TEST(EliteStatuses, TheMoltExposureLastsToTheEndOfTheNextEnemyAction) {
  const Id exposed("status.enemy.molt_exposed");
  ContentHarness h;
  h.battle();
  h.apply(exposed, ENEMY, {}, "molt_exposed", ENEMY, "i_molt");
  h.attack(PLAYER, ENEMY, sure_attack(100));
  EXPECT_EQ(h.hp_lost(ENEMY), 200);
  h.spin();
  EXPECT_EQ(h.status(ENEMY, exposed), nullptr);
}

}  // namespace
}  // namespace wf
