// What battle consumables leave behind: the potions' terms and clocks, one
// instance per actor, the bleeding and the free spell, in real battles.
#include <gtest/gtest.h>

#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using fixtures::SureHitAction;

const Id P016("status.consumable.p016"), P020("status.consumable.p020"),
    FREE_MAGIC("status.consumable.free_magic");

// Each potion's terms on its drinker (or on the enemy), added to what the stat was.
TEST(ConsumableStatuses, PotionTermsOnTheirBearer) {
  struct Case {
    const char* status;
    Id actor;
    std::vector<std::pair<Id, double>> added;
  };
  const Case cases[] = {
      {"status.consumable.p015", PLAYER, {{"atk", 60}}},
      {"status.consumable.p016", PLAYER, {{"strength", 150}}},
      {"status.consumable.p017", PLAYER, {{"agility", 150}}},
      {"status.consumable.p018", PLAYER, {{"intelligence", 150}}},
      {"status.consumable.p019", PLAYER, {{"physical_lifesteal", 0.08}}},
      {"status.consumable.p021", ENEMY, {{"armor", -40}}},
      {"status.consumable.p022",
       PLAYER,
       {{"armor", 60}, {"physical_block_flat", 100}, {"magical_block_flat", 100}}},
      {"status.consumable.p023", PLAYER, {{"crit_chance", 0.15}, {"crit_multiplier", 0.6}}},
      {"status.consumable.p027", PLAYER, {{"magical_penetration_flat", 30}}},
      {"status.consumable.p028", PLAYER, {{"physical_penetration_flat", 30}}},
      {"status.consumable.p030", PLAYER, {{"physical_block_ratio", 0.3}, {"magical_block_ratio", 0.3}}},
      {"status.consumable.p036", PLAYER, {{"strength", 400}, {"agility", 400}, {"intelligence", 400}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    ContentHarness h;
    h.enemy_stats.set("armor", 100);
    h.battle();
    std::vector<double> before;
    for (const auto& [stat, amount] : c.added) before.push_back(h.stat(c.actor, stat));
    h.apply(c.status, c.actor, {}, "potion");
    for (size_t i = 0; i < c.added.size(); ++i)
      EXPECT_NEAR(h.stat(c.actor, c.added[i].first), before[i] + c.added[i].second, 1e-9)
          << c.added[i].first.str();
  }
}

// The increases reach only what their pool and scope say: magical damage,
// attack actions' damage, recoveries; the enemy's mana recovery falls.
TEST(ConsumableStatuses, PotionIncreasesReachTheirDamageAndRecoveries) {
  ContentHarness h;
  h.action("test.cut", 100);
  h.action("test.spell", 100).category = ActionDefinition::Category::MAGIC;
  h.battle();
  h.apply("status.consumable.p027", PLAYER, {}, "potion");
  h.attack(PLAYER, ENEMY, sure_attack(100));
  EXPECT_DOUBLE_EQ(h.hp_lost(ENEMY), 100);
  AttackRequest magical = sure_attack(100);
  magical.damage_type = AttackRequest::DamageType::MAGICAL;
  h.attack(PLAYER, ENEMY, magical);
  EXPECT_DOUBLE_EQ(h.hp_lost(ENEMY), 190);

  h.apply("status.consumable.p028", PLAYER, {}, "potion");
  h.land("test.cut");
  h.spin();
  EXPECT_DOUBLE_EQ(h.hp_lost(ENEMY), 190);
  h.land("test.spell");
  h.spin();
  EXPECT_DOUBLE_EQ(h.hp_lost(ENEMY), 100);

  h.engine().state.player().hp = 100;
  h.engine().state.player().mp = 0;
  h.engine().state.actor(ENEMY).mp = 0;
  h.apply("status.consumable.p035", PLAYER, {}, "potion");
  h.apply("status.consumable.p024", ENEMY, {}, "potion");
  h.run({RuleEffect::resource_change(ResourceRequest(50, "hp", PLAYER)),
         RuleEffect::resource_change(ResourceRequest(50, "mp", PLAYER)),
         RuleEffect::resource_change(ResourceRequest(40, "mp", ENEMY))});
  EXPECT_DOUBLE_EQ(h.hp(PLAYER), 180);
  EXPECT_DOUBLE_EQ(h.mp(PLAYER), 80);
  EXPECT_DOUBLE_EQ(h.mp(ENEMY), 10);
}

// Drunk twice before the enemy acts, a potion counts once and runs three
// enemy actions from the second drink; the attack potion runs two; a battle's
// end takes them all, enemy actions left or not.
TEST(ConsumableStatuses, OnePotionPerBearerOnTheEnemysActions) {
  ContentHarness h;
  h.battle();
  const double strength = h.stat(PLAYER, "strength");
  h.apply(P016, PLAYER, {}, "potion", PLAYER, "i_first");
  h.spin();
  h.apply(P016, PLAYER, {}, "potion", PLAYER, "i_second");
  ASSERT_EQ(h.statuses(PLAYER, P016).size(), 1u);
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "strength"), strength + 150);
  h.apply("status.consumable.p015", PLAYER, {}, "potion");
  h.spin();
  h.spin();
  EXPECT_EQ(h.status(PLAYER, "status.consumable.p015"), nullptr);
  EXPECT_NE(h.status(PLAYER, P016), nullptr);
  h.spin();
  EXPECT_EQ(h.status(PLAYER, P016), nullptr);

  h.apply("status.consumable.p036", PLAYER, {}, "potion");
  h.win();
  EXPECT_EQ(h.status(PLAYER, "status.consumable.p036"), nullptr);
}

// An enemy acting twice a turn uses up two of a potion's three actions.
TEST(ConsumableStatuses, TwoEnemyActionsInOneTurnCountTwice) {
  ContentHarness h;
  h.enemy_stats.set("turn_action_count", 2);
  h.battle();
  h.apply(P016, PLAYER, {}, "potion");
  h.spin();
  EXPECT_NE(h.status(PLAYER, P016), nullptr);
  h.spin();
  EXPECT_EQ(h.status(PLAYER, P016), nullptr);
}

// The bottle's bleeding: three periodic hits from the user at the ends of the
// next three enemy actions, never critical nor evaded, no attacks; a second
// bottle replaces the amount and starts the three again.
TEST(ConsumableStatuses, TheBleedingHurtsThreeTimesFromItsUser) {
  ContentHarness h;
  h.enemy_stats.set("evade_chance", 1.0);
  h.player_stats.set("crit_chance", 1.0);
  h.battle();
  h.apply(P020, ENEMY, {{"amount", 40.0}}, "bleeding");
  h.spin();
  h.apply(P020, ENEMY, {{"amount", 25.0}}, "bleeding", PLAYER, "i_second");
  for (int tick = 0; tick < 3; ++tick) {
    SCOPED_TRACE(tick);
    h.spin();
    ASSERT_EQ(h.hits_on(ENEMY), std::vector<double>{25});
    const FactRef hit = h.facts(GameFact::DAMAGE_RESOLVED).back();
    EXPECT_TRUE(hit->subject.is_from(PLAYER));
    EXPECT_EQ(hit->subject.delivery(), Id("periodic"));
    EXPECT_FALSE(hit->subject.is_attack());
    EXPECT_TRUE(h.facts(GameFact::CRITICAL_RESOLVED).empty());
  }
  EXPECT_EQ(h.status(ENEMY, P020), nullptr);
}

// An action that also costs HP.
struct HpPricedSpell : SureHitAction {
  CostPlan costs(const ActionContext& context) const override {
    CostPlan plan = SureHitAction::costs(context);
    plan.add("hp", 30);
    return plan;
  }
};

// The free spell waives the MP of the next magic action and nothing else; an
// attack action leaves it.
TEST(ConsumableStatuses, TheFreeSpellWaivesOnlyTheNextMagicActionsMp) {
  ContentHarness h;
  h.action("test.cut", 10).mp_cost = 20;
  HpPricedSpell& spell = h.fixture().content.define<HpPricedSpell>("test.blood_spell");
  spell.category = ActionDefinition::Category::MAGIC;
  spell.mp_cost = 20;
  h.battle();
  h.apply(FREE_MAGIC, PLAYER, {}, "free_magic");
  h.land("test.cut");
  h.spin();
  EXPECT_DOUBLE_EQ(h.mp(PLAYER), 80);
  EXPECT_NE(h.status(PLAYER, FREE_MAGIC), nullptr);
  h.land("test.blood_spell");
  h.spin();
  EXPECT_DOUBLE_EQ(h.mp(PLAYER), 80);
  EXPECT_DOUBLE_EQ(h.hp(PLAYER), 970);
  EXPECT_EQ(h.status(PLAYER, FREE_MAGIC), nullptr);
}

}  // namespace
}  // namespace wf
