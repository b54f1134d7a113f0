// The spade knight's lock, guard and mark, and the wasteland hunter's
// pressure, mark and panic, in battle.
#include <gtest/gtest.h>

#include "model/definitions/character_definition.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

const Id LOCK("status.spade_lock");
const Id MARK("status.spade_mark");
const Id HUNTER_MARK("status.hunter_mark");

// A direct attack that may be evaded and never crits of itself.
AttackRequest open_attack(double amount) {
  AttackRequest request(amount);
  request.can_crit = false;
  return request;
}

// Put on in the enemy's action, the lock names the largest action and holds
// the player's next chain: that landing is prevented, the next is not.
TEST(SpadeHunterStatuses, TheLockCancelsTheLargestActionForTheNextChain) {
  ContentHarness h;
  h.action("test.great_swing", 100).base_capacity = 3;
  h.action("test.suppression").extra = [] {
    return EffectList{RuleEffect::status_on_largest_action(LOCK, PLAYER)};
  };
  h.enemy_actions = {"test.suppression", ContentHarness::WAIT};
  h.loadout = {ContentHarness::STRIKE, "test.great_swing"};
  h.battle();
  h.spin();
  ASSERT_EQ(h.statuses(PLAYER, LOCK).size(), 1u);
  EXPECT_EQ(h.status(PLAYER, LOCK)->progress.at("action_id"), Value(Id("test.great_swing")));
  h.land("test.great_swing");
  h.spin();
  EXPECT_TRUE(h.hits_on(ENEMY).empty());
  EXPECT_EQ(h.status(PLAYER, LOCK), nullptr);
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{100});
}

// A wheel with only auxiliary actions offers nothing to lock.
TEST(SpadeHunterStatuses, NoActionToLockAppliesNothing) {
  ContentHarness h;
  h.loadout = {ContentHarness::IDLE};
  h.battle();
  EffectRef lock = RuleEffect::status_on_largest_action(LOCK, PLAYER);
  lock->caster_id = ENEMY;
  h.run({lock});
  EXPECT_EQ(h.status(PLAYER, LOCK), nullptr);
}

// Raised in the enemy's action, the guard doubles the knight's damage
// reduction and is gone when that round ends.
TEST(SpadeHunterStatuses, TheGuardEndsWithItsRound) {
  const Id guard("status.spade_guard");
  ContentHarness h;
  h.action("test.thrust").extra = [guard] { return EffectList{RuleEffect::status(guard, ENEMY, "thrust")}; };
  h.enemy_actions = {"test.thrust"};
  h.battle();
  h.apply(guard, ENEMY, {}, "thrust", ENEMY, "i_thrust");
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "damage_reduction_power"), 2);
  h.spin();
  EXPECT_EQ(h.facts(GameFact::STATUS_APPLIED).size(), 1u);
  EXPECT_EQ(h.status(ENEMY, guard), nullptr);
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "damage_reduction_power"), 1);
}

// Each stack is +100% damage taken from anyone. The knight that marked also
// gets back 15% a stack of what the block prevented (at most all of it), and
// from five stacks its attacks cannot miss or be made immune.
TEST(SpadeHunterStatuses, TheMarkPiercesOnlyItsCastersAttacks) {
  struct Case {
    const char* name;
    int stacks;
    Id caster;
    bool evades;  // the player would evade every attack
    bool immune;
    double hp_lost;
  };
  const Case cases[] = {
      {"four stacks", 4, ENEMY, false, false, 100 * 5 - 50 * 0.4},
      {"four stacks, another's mark", 4, PLAYER, false, false, 100 * 5 - 50},
      {"four stacks against immunity", 4, ENEMY, false, true, 0},
      {"five stacks against immunity", 5, ENEMY, false, true, 100 * 6 - 50 * 0.25},
      {"five stacks against evasion", 5, ENEMY, true, false, 100 * 6 - 50 * 0.25},
      {"another's five stacks against evasion", 5, PLAYER, true, false, 0},
      {"seven stacks pierce the whole block", 7, ENEMY, false, false, 100 * 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.player_stats.set("physical_block_flat", 50);
    if (c.evades) h.player_stats.set("evade_chance", 1.0);
    const bool immune = c.immune;
    h.fixture().scripted("test.immunity", {}, {AdjustmentPhase::DAMAGE}).on_before =
        [immune](AdjustmentPhase, const AdjustmentContext& a) {
          return immune && a.subject().is_to(a.actor_id) ? RuleAdjustments{RuleAdjustment::immunity()}
                                                         : RuleAdjustments{};
        };
    h.battle();
    h.fixture().own("test.immunity");
    h.engine().rebuild();
    for (int i = 0; i < c.stacks; ++i)
      h.apply(MARK, PLAYER, {{"stacks", 1.0}}, "mark", c.caster, "i_instinct");
    ASSERT_EQ(h.statuses(PLAYER, MARK).size(), 1u);
    h.attack(ENEMY, PLAYER, open_attack(100));
    EXPECT_DOUBLE_EQ(h.hp_lost(PLAYER), c.hp_lost);
  }
}

struct HunterTestBeast : CharacterDefinition {
  bool is_beast(const ContentInstance&) const override { return true; }
};

// A beast's damage falls to a hundredth; any other player's is untouched. It
// is gone with the passive that applied it.
TEST(SpadeHunterStatuses, HunterPressureCutsOnlyABeastsDamage) {
  const Id pressure("status.hunter_pressure");
  for (bool beast : {false, true}) {
    SCOPED_TRACE(beast);
    ContentHarness h;
    h.fixture().content.define<HunterTestBeast>("test.beast");
    h.fixture().scripted("test.pressure_passive");
    h.battle();
    if (beast) {
      h.fixture().own("test.beast");
      h.engine().state.character_id = Id("test.beast");
    }
    const InstanceRef passive = h.fixture().own("test.pressure_passive", ENEMY);
    h.engine().rebuild();
    h.apply(pressure, PLAYER, {}, "battle_started", ENEMY, passive->uid);
    h.attack(PLAYER, ENEMY, sure_attack(1000));
    EXPECT_DOUBLE_EQ(h.hp_lost(ENEMY), beast ? 10 : 1000);
    h.attack(ENEMY, PLAYER, sure_attack(100));
    EXPECT_DOUBLE_EQ(h.hp_lost(PLAYER), 100);  // only what the bearer deals
    h.run({RuleEffect::remove(passive->uid)});
    EXPECT_EQ(h.status(PLAYER, pressure), nullptr);
  }
}

// From the target's side: the attack lands through a guaranteed evasion and
// crits though its request does not allow it.
TEST(SpadeHunterStatuses, TheHunterMarkMakesEveryAttackOnItsBearerLandAndCrit) {
  ContentHarness h;
  h.enemy_stats.set("crit_multiplier", 2);
  h.fixture().scripted("test.sure_evasion", {}, {AdjustmentPhase::ATTACK}).on_before =
      [](AdjustmentPhase, const AdjustmentContext& a) {
        return a.subject().is_to(a.actor_id) ? RuleAdjustments{RuleAdjustment::guarantee_evade()}
                                             : RuleAdjustments{};
      };
  h.battle();
  h.fixture().own("test.sure_evasion");
  h.engine().rebuild();
  h.attack(ENEMY, PLAYER, open_attack(100));
  EXPECT_EQ(h.hp_lost(PLAYER), 0);
  h.apply(HUNTER_MARK, PLAYER, {}, "mark", ENEMY, "i_noose");
  h.attack(ENEMY, PLAYER, open_attack(100));
  EXPECT_EQ(h.hp_lost(PLAYER), 200);
  EXPECT_EQ(h.facts(GameFact::CRITICAL_RESOLVED).size(), 1u);
}

// The panicked player's direct attacks strike itself; under the hunter's mark
// too, those self-hits land and crit.
TEST(SpadeHunterStatuses, APanickedBearerHitsItself) {
  for (bool marked : {false, true}) {
    SCOPED_TRACE(marked);
    ContentHarness h;
    h.player_stats.set("evade_chance", 1.0);
    h.player_stats.set("crit_multiplier", 2);
    h.loadout = {ContentHarness::SWING};
    h.battle();
    h.apply("status.hunter_panic", PLAYER, {}, "panic", ENEMY, "i_hounds");
    if (marked) h.apply(HUNTER_MARK, PLAYER, {}, "mark", ENEMY, "i_noose");
    h.spin();
    EXPECT_TRUE(h.hits_on(ENEMY).empty());
    EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{marked ? 200.0 : 100.0});
  }
}

}  // namespace
}  // namespace wf
