// The mirror self and the white rabbit's statuses against real enemy actions.
#include <gtest/gtest.h>

#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using fixtures::SureHitAction;

const Id MIRROR("status.mirror_self"), FRENZY("status.rabbit_frenzy"), SNICKER("status.rabbit_snicker");
const Id TRIPLE("test.triple");

// The enemy's action of three hits of 100, evadable unless sure.
void add_triple(ContentHarness& h, bool sure = true) {
  SureHitAction& triple = h.action(TRIPLE, 100);
  triple.hits = 3;
  triple.sure = sure;
  h.enemy_actions = {TRIPLE};
}

// The player evades the first attack of every execution.
void dodge_first_attacks(ContentHarness& h) {
  h.fixture().scripted("test.first_dodge", {}, {AdjustmentPhase::ATTACK}).on_before =
      [](AdjustmentPhase, const AdjustmentContext& c) {
        const bool first = c.subject().is_to(PLAYER) && c.subject().attack_index() == 0;
        return first ? RuleAdjustments{RuleAdjustment::guarantee_evade()} : RuleAdjustments{};
      };
}

// Every hit of the next enemy action is stopped and comes back as true
// damage; the mirror then breaks, and the action after hits as ever. A first
// attack that misses binds the mirror just the same.
TEST(CharacterStatuses, TheMirrorStopsAndReflectsOneEnemyExecution) {
  for (const bool first_missed : {false, true}) {
    SCOPED_TRACE(first_missed);
    ContentHarness h;
    h.enemy_stats.set("armor", 1000);
    add_triple(h, !first_missed);
    dodge_first_attacks(h);
    h.battle();
    if (first_missed) h.fixture().own("test.first_dodge");
    h.apply(MIRROR, PLAYER, {}, "mirror_self");
    h.spin();
    EXPECT_DOUBLE_EQ(h.hp_lost(PLAYER), 0);
    EXPECT_EQ(h.hits_on(ENEMY),
              first_missed ? (std::vector<double>{100, 100}) : (std::vector<double>{100, 100, 100}));
    EXPECT_EQ(h.status(PLAYER, MIRROR), nullptr);
    h.spin();
    EXPECT_DOUBLE_EQ(h.hp_lost(PLAYER), first_missed ? 200 : 300);
  }
}

// Damage from outside an execution is not stopped and does not bind it;
// a reflection is never reflected back by the attacker's own mirror.
TEST(CharacterStatuses, TheMirrorLetsTicksThroughAndReflectionsAreNotReflected) {
  ContentHarness h;
  add_triple(h);
  h.battle();
  h.apply(MIRROR, PLAYER, {}, "mirror_self");
  h.apply(MIRROR, ENEMY, {}, "mirror_self");
  h.attack(ENEMY, PLAYER, sure_attack(40, "periodic"));
  EXPECT_DOUBLE_EQ(h.hp_lost(PLAYER), 40);
  EXPECT_EQ(h.status(PLAYER, MIRROR)->progress.find("execution"), nullptr);
  h.spin();
  EXPECT_DOUBLE_EQ(h.hp_lost(PLAYER), 0);
  EXPECT_EQ(h.hits_on(ENEMY), (std::vector<double>{100, 100, 100}));
}

// Frenzy multiplies the direct attacks of the next attack action by 100, not
// the additional damage it issues; a magic action leaves it waiting.
TEST(CharacterStatuses, FrenzyMultipliesTheNextAttackActionsDirectHits) {
  ContentHarness h;
  SureHitAction& cut = h.action("test.cut", 100);
  cut.hits = 2;
  cut.extra = [] {
    AttackRequest extra(50);
    extra.as_additional("test_extra");
    return EffectList{RuleEffect::damage(extra, PLAYER, ENEMY)};
  };
  h.action("test.spell", 100).category = ActionDefinition::Category::MAGIC;
  h.battle();
  h.apply(FRENZY, PLAYER, {}, "rabbit_frenzy");
  h.land("test.spell");
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{100});
  h.land("test.cut");
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY), (std::vector<double>{10000, 10000, 50}));
  EXPECT_EQ(h.status(PLAYER, FRENZY), nullptr);
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY), (std::vector<double>{100, 100, 50}));
}

// Cast in the first round, the snicker caps the opponent's damage at nothing
// through the end of the third, as an incoming cap; the owner's damage to
// itself is not capped.
TEST(CharacterStatuses, TheSnickerCapsTheOpponentsDamageForThreeRounds) {
  ContentHarness h;
  h.enemy_actions = {ContentHarness::STRIKE};
  h.battle();
  h.apply(SNICKER, PLAYER, {}, "rabbit_snicker");
  h.attack(ENEMY, PLAYER, sure_attack(40, "periodic"));
  EXPECT_DOUBLE_EQ(h.hp_lost(PLAYER), 0);
  ASSERT_EQ(h.protections(PLAYER).size(), 1u);
  EXPECT_EQ(h.protections(PLAYER)[0]["kind"], Value("incoming_cap"));
  h.attack(PLAYER, PLAYER, sure_attack(30));
  EXPECT_DOUBLE_EQ(h.hp_lost(PLAYER), 30);
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_NE(h.status(PLAYER, SNICKER), nullptr);
    h.spin();
    EXPECT_DOUBLE_EQ(h.hp_lost(PLAYER), 0);
  }
  EXPECT_EQ(h.status(PLAYER, SNICKER), nullptr);
  h.spin();
  EXPECT_DOUBLE_EQ(h.hp_lost(PLAYER), 100);
}

}  // namespace
}  // namespace wf
