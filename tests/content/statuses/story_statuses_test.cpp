// The miracles and the roadside statuses in real battles: revivals, true
// damage that grows, mirrored HP, a doubling scale, and the curses and ward.
#include <gtest/gtest.h>

#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using fixtures::hp_loss_effect;
using fixtures::SureHitAction;

const Id UNDYING("status.miracle_undying"), BLOOD("status.miracle_blood"), CHAINS("status.miracle_chains"),
    ETERNAL("status.miracle_eternal");

// Seven deaths are undone with full HP and MP, the primary attributes
// doubling each time; the eighth is final.
TEST(StoryStatuses, TheUndyingMiracleRevivesSevenTimes) {
  ContentHarness h;
  h.player_stats.set("strength", 10);
  h.battle();
  h.apply(UNDYING, PLAYER, {}, "miracle");
  for (int death = 1; death <= 7; ++death) {
    SCOPED_TRACE(death);
    h.engine().state.player().mp = 0;
    h.attack(ENEMY, PLAYER, sure_attack(1e9));
    ASSERT_TRUE(h.engine().state.player().alive);
    EXPECT_DOUBLE_EQ(h.hp(PLAYER), h.stat(PLAYER, "hp_max"));
    EXPECT_DOUBLE_EQ(h.mp(PLAYER), h.stat(PLAYER, "mp_max"));
    EXPECT_EQ(h.status(PLAYER, UNDYING)->progress.at("revivals"), Value(int64_t{death}));
    if (death == 3) {
      EXPECT_DOUBLE_EQ(h.stat(PLAYER, "strength"), 80);
    }
  }
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "agility"), 0);  // a multiple of nothing
  h.attack(ENEMY, PLAYER, sure_attack(1e9));
  EXPECT_FALSE(h.engine().state.player().alive);
  EXPECT_FALSE(h.engine().state.battle.is_active());
}

TEST(StoryStatuses, AHigherRevivalIsTakenInsteadOfTheMiracle) {
  ContentHarness h;
  h.player_stats.set("strength", 10);
  h.fixture().scripted("test.phoenix", {}, {AdjustmentPhase::DEATH}).on_before =
      [](AdjustmentPhase, const AdjustmentContext& c) {
        if (!c.subject().is_to(PLAYER)) return RuleAdjustments{};
        return RuleAdjustments{RuleAdjustment::resurrect(false).with_priority(2)};
      };
  h.battle();
  h.fixture().own("test.phoenix");
  h.apply(UNDYING, PLAYER, {}, "miracle");
  h.attack(ENEMY, PLAYER, sure_attack(1e9));
  ASSERT_TRUE(h.engine().state.player().alive);
  EXPECT_EQ(h.status(PLAYER, UNDYING)->progress.find("revivals"), nullptr);
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "strength"), 10);
}

// The owner's damage always hits and is true damage, whatever the armour
// and blocks; each time the opponent loses HP to damage (by anyone) the
// final damage grows by 100%, settled damage by the same multiplier. A loss
// that is no damage does not count.
TEST(StoryStatuses, TheBloodMiracleDealsTrueDamageThatGrowsWithEveryHit) {
  ContentHarness h;
  h.enemy_stats.set("armor", 1000);
  h.enemy_stats.set("physical_block_flat", 50);
  h.enemy_stats.set("evade_chance", 1.0);
  h.battle();
  h.apply(BLOOD, PLAYER, {}, "miracle");
  AttackRequest evadable(100);
  h.attack(PLAYER, ENEMY, evadable);
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{100});
  EXPECT_EQ(h.facts(GameFact::DAMAGE_RESOLVED).front()->subject.damage_type(), Id("true"));
  h.run({hp_loss_effect(ENEMY, 50)});
  AttackRequest own(10, AttackRequest::DamageType::TRUE_DAMAGE);
  own.as_additional("test_own");
  h.attack(ENEMY, ENEMY, own);  // the enemy's own damage counts too
  h.attack(PLAYER, ENEMY, sure_attack(100));
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{300});
  h.run(
      {RuleEffect::settled_damage(100, AttackRequest::DamageType::PHYSICAL, "test_settled", PLAYER, ENEMY)});
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{400});
  h.attack(ENEMY, PLAYER, sure_attack(100));
  EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{100});  // the opponent's damage is its own
}

// The miracle's count of hits saturates instead of wrapping.
TEST(StoryStatuses, TheBloodCountStopsAtTheLargestInteger) {
  ContentHarness h;
  h.battle();
  h.apply(BLOOD, PLAYER, {{"damage_hits", INT64_MAX}}, "miracle");
  h.attack(ENEMY, ENEMY, sure_attack(1, "periodic"));
  EXPECT_EQ(h.status(PLAYER, BLOOD)->progress.at("damage_hits"), Value(INT64_MAX));
}

// An action that costs HP.
struct HpPricedAction : SureHitAction {
  double hp = 0;
  CostPlan costs(const ActionContext& context) const override {
    CostPlan plan = SureHitAction::costs(context);
    plan.add("hp", hp);
    return plan;
  }
};

// Lost HP takes the same share of the opponent's HP maximum, the opponent's
// recovered or revived HP gives the owner the same share of its own.
TEST(StoryStatuses, TheChainsMirrorHpSharesBetweenTheFighters) {
  ContentHarness h;
  h.fixture().content.define<HpPricedAction>("test.blood_price").hp = 50;
  h.fixture().scripted("test.second_wind", {}, {AdjustmentPhase::DEATH}).on_before =
      [](AdjustmentPhase, const AdjustmentContext& c) {
        if (!c.subject().is_to(ENEMY)) return RuleAdjustments{};
        return RuleAdjustments{RuleAdjustment::resurrect(false, 0.5, 1.0)};
      };
  h.battle();
  h.apply(CHAINS, PLAYER, {}, "miracle");
  const double enemy_max = h.stat(ENEMY, "hp_max");
  h.attack(ENEMY, PLAYER, sure_attack(100));  // 10% of the owner's maximum
  EXPECT_DOUBLE_EQ(h.hp(ENEMY), enemy_max * 0.9);
  h.run({hp_loss_effect(PLAYER, 100)});
  EXPECT_DOUBLE_EQ(h.hp(ENEMY), enemy_max * 0.8);
  h.land("test.blood_price");
  h.spin();
  EXPECT_DOUBLE_EQ(h.hp(ENEMY), enemy_max * 0.75);
  h.run({RuleEffect::resource_change(ResourceRequest(enemy_max * 0.2, "hp", ENEMY))});
  EXPECT_DOUBLE_EQ(h.hp(PLAYER), 1000 - 250 + 200);
  h.fixture().own("test.second_wind", ENEMY);
  h.engine().rebuild();
  h.engine().state.player().hp = 100;
  h.attack(PLAYER, ENEMY, sure_attack(1e12));
  ASSERT_TRUE(h.engine().state.actor(ENEMY).alive);
  EXPECT_DOUBLE_EQ(h.hp(PLAYER), 100 + 500);
  h.run({RuleEffect::remove(h.engine().state.find_owned(ENEMY, "test.second_wind")->uid)});
  h.win();
  h.run({hp_loss_effect(PLAYER, 100)});
  EXPECT_DOUBLE_EQ(h.hp(PLAYER), 500);  // nothing more once the battle is over
}

// The scale doubles after rounds 3, 6, ...; current HP stays.
TEST(StoryStatuses, TheEternalMiracleDoublesTheScaleEveryThirdRound) {
  ContentHarness h;
  h.battle();
  h.apply(ETERNAL, PLAYER, {}, "miracle");
  for (const auto& [spins, atk] :
       {std::pair{2, 100.0}, std::pair{1, 200.0}, std::pair{2, 200.0}, std::pair{1, 400.0}}) {
    for (int i = 0; i < spins; ++i) h.spin();
    EXPECT_DOUBLE_EQ(h.stat(PLAYER, "atk"), atk);
  }
  EXPECT_DOUBLE_EQ(h.hp(PLAYER), 1000);
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "hp_max"), 4000);
}

// Clouded memory: one status however often gained, 20% less experience,
// through battles, gone when the stage advances.
TEST(StoryStatuses, CloudedMemoryLastsUntilTheNextRegion) {
  const Id clouded("status.roadside.clouded_memory");
  ContentHarness h;
  h.battle();
  h.apply(clouded, PLAYER, {}, "event_curse", PLAYER, "i_aurora");
  h.apply(clouded, PLAYER, {}, "event_curse", PLAYER, "i_obelisk");
  ASSERT_EQ(h.statuses(PLAYER, clouded).size(), 1u);
  const double before = h.engine().state.total_experience;
  EffectRef experience = RuleEffect::experience(100);
  experience->actor_id = PLAYER;
  h.run({experience});
  EXPECT_DOUBLE_EQ(h.engine().state.total_experience - before, 80);
  h.win();
  EXPECT_NE(h.status(PLAYER, clouded), nullptr);
  h.run({RuleEffect::clock_end(GameClock::Unit::STAGE)});  // the region's end is not yet the next region
  EXPECT_NE(h.status(PLAYER, clouded), nullptr);
  h.engine().state.clock.begin(GameClock::Unit::STAGE);  // as entering the next region does
  h.run({RuleEffect::clock_end(GameClock::Unit::STAGE)});
  EXPECT_EQ(h.status(PLAYER, clouded), nullptr);
}

// Dazed, every execution of the owner is refused until the enemy's next
// action ends; a second daze is the same one. The valkyrie ward softens all
// damage for two enemy actions.
TEST(StoryStatuses, DazedRefusesEveryExecutionAndTheWardSoftensForTwoActions) {
  const Id dazed("status.roadside.dazed"), ward("status.roadside.valkyrie_ward");
  ContentHarness h;
  h.battle();
  h.land(ContentHarness::STRIKE);
  h.apply(dazed, PLAYER, {}, "event_curse", PLAYER, "i_tooth");
  h.apply(dazed, PLAYER, {}, "event_curse", PLAYER, "i_altar");
  ASSERT_EQ(h.statuses(PLAYER, dazed).size(), 1u);
  h.apply(ward, PLAYER, {}, "opening");
  h.spin();
  EXPECT_TRUE(h.hits_on(ENEMY).empty());
  EXPECT_EQ(h.status(PLAYER, dazed), nullptr);
  h.attack(ENEMY, PLAYER, sure_attack(100, "periodic"));
  EXPECT_DOUBLE_EQ(h.hp_lost(PLAYER), 65);
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{100});
  EXPECT_EQ(h.status(PLAYER, ward), nullptr);

  ContentHarness won;
  won.battle();
  won.apply(dazed, PLAYER, {}, "event_curse");
  won.win();
  EXPECT_EQ(won.status(PLAYER, dazed), nullptr);
}

// Granted outside a battle, a miracle lasts until the end of the next one;
// a daze holds through that battle's first enemy action.
TEST(StoryStatuses, GrantedBeforeABattleTheyLastThroughIt) {
  ContentHarness h;
  h.battle();
  h.win();
  for (const Id status : {UNDYING, BLOOD, CHAINS, ETERNAL}) h.apply(status, PLAYER, {}, "miracle");
  h.apply("status.roadside.dazed", PLAYER, {}, "event_curse");
  h.rematch();
  h.land(ContentHarness::STRIKE);
  h.spin();
  EXPECT_TRUE(h.hits_on(ENEMY).empty());
  EXPECT_EQ(h.status(PLAYER, "status.roadside.dazed"), nullptr);
  h.spin();
  EXPECT_FALSE(h.hits_on(ENEMY).empty());
  for (const Id status : {UNDYING, BLOOD, CHAINS, ETERNAL})
    EXPECT_NE(h.status(PLAYER, status), nullptr) << status.str();
  h.win();
  for (const Id status : {UNDYING, BLOOD, CHAINS, ETERNAL})
    EXPECT_EQ(h.status(PLAYER, status), nullptr) << status.str();
}

}  // namespace
}  // namespace wf
