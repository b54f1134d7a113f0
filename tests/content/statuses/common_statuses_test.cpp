// Shields, hit barriers and the critical guarantee through real attacks.
#include <gtest/gtest.h>

#include "support/content_harness.h"
#include "support/content_ids.h"

namespace wf {
namespace {

using content_ids::DAMAGE_SHIELD;
using namespace fixtures::harness;

const Id BARRIER("status.common.hit_barrier");
const Id GUARANTEE("status.common.critical_guarantee");

double remaining(const EffectInstance* status) {
  return status ? status->progress.at("remaining").as_real() : -1;
}

// The attacker's shield_damage scales what a damage shield spends per point stopped.
TEST(CommonShields, ADamageShieldStopsWhatItsBalanceAndTheAttackersShieldDamageAllow) {
  struct Case {
    double shield_damage;  // the attacker's multiplier
    double hp_lost;
    double left;  // -1: broken and removed
  };
  for (const Case& c : {Case{1, 70, -1}, Case{2, 85, -1}, Case{0, 0, 30}}) {
    SCOPED_TRACE(c.shield_damage);
    ContentHarness h;
    h.fixture().scripted("test.shield_damage").on_modifiers = [f = c.shield_damage](const ModifierContext&) {
      return std::vector<ValueModifier>{ValueModifier::multiply("shield_damage", f, "test")};
    };
    h.battle();
    h.fixture().own("test.shield_damage", ENEMY);
    h.engine().rebuild();
    h.apply(DAMAGE_SHIELD, PLAYER, {{"remaining", 30.0}});
    h.attack(ENEMY, PLAYER, sure_attack(100));
    EXPECT_EQ(h.hp_lost(PLAYER), c.hp_lost);
    EXPECT_EQ(remaining(h.status(PLAYER, DAMAGE_SHIELD)), c.left);
    EXPECT_EQ(h.facts(GameFact::SHIELD_BROKEN).size(), c.left < 0 ? 1u : 0u);
    ASSERT_EQ(h.protections(PLAYER).size(), 1u);
    EXPECT_EQ(h.protections(PLAYER)[0]["kind"], Value("shield"));
  }
}

// Barriers before shields, one barrier per instance of any size and delivery.
TEST(CommonShields, HitBarriersStopWholeInstancesBeforeAnyShield) {
  ContentHarness h;
  h.battle();
  h.apply(BARRIER, PLAYER, {{"remaining", 3.0}});
  h.apply(DAMAGE_SHIELD, PLAYER, {{"remaining", 100.0}});
  h.attack(ENEMY, PLAYER, sure_attack(5000));
  EXPECT_EQ(h.hp_lost(PLAYER), 0);
  EXPECT_EQ(remaining(h.status(PLAYER, BARRIER)), 2);
  EXPECT_EQ(remaining(h.status(PLAYER, DAMAGE_SHIELD)), 100);  // untouched while a barrier stands
  h.attack(ENEMY, PLAYER, sure_attack(40, "periodic"));
  h.attack(ENEMY, PLAYER, sure_attack(40));
  EXPECT_EQ(h.status(PLAYER, BARRIER), nullptr);
  EXPECT_EQ(h.facts(GameFact::SHIELD_BROKEN).size(), 1u);
  h.attack(ENEMY, PLAYER, sure_attack(40));
  EXPECT_EQ(remaining(h.status(PLAYER, DAMAGE_SHIELD)), 60);
  EXPECT_EQ(h.hp_lost(PLAYER), 0);
}

TEST(CommonShields, WhatPassesShieldsTakesNothingFromThem) {
  struct Case {
    const char* name;
    bool ignore_shields;
    double shield_disabled;
  };
  for (const Case& c : {Case{"ignoring request", true, 0}, Case{"disabled owner", false, 1}}) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.player_stats.set("shield_disabled", c.shield_disabled);
    h.battle();
    h.apply(BARRIER, PLAYER, {{"remaining", 3.0}});
    h.apply(DAMAGE_SHIELD, PLAYER, {{"remaining", 100.0}});
    AttackRequest request = sure_attack(50);
    request.ignore_shields = c.ignore_shields;
    h.attack(ENEMY, PLAYER, request);
    EXPECT_EQ(h.hp_lost(PLAYER), 50);
    EXPECT_EQ(remaining(h.status(PLAYER, BARRIER)), 3);
    EXPECT_EQ(remaining(h.status(PLAYER, DAMAGE_SHIELD)), 100);
  }
}

// The same source and key refresh the budget (no sum); the generation factor
// applies after each application; the battle's end removes both.
TEST(CommonShields, ApplicationRefreshesScalesAndEndsWithTheBattle) {
  ContentHarness h;
  h.player_stats.set("shield_generation_factor", 1.5);
  h.battle();
  h.apply(BARRIER, PLAYER, {{"remaining", 3.0}}, "crystal", ENEMY, "i_barrier");
  h.apply(DAMAGE_SHIELD, PLAYER, {{"remaining", 100.0}});
  EXPECT_EQ(remaining(h.status(PLAYER, BARRIER)), 4);  // 4.5, a barrier floored
  EXPECT_EQ(remaining(h.status(PLAYER, DAMAGE_SHIELD)), 150);
  h.attack(ENEMY, PLAYER, sure_attack(10));
  h.apply(BARRIER, PLAYER, {{"remaining", 2.0}}, "crystal", ENEMY, "i_barrier");
  EXPECT_EQ(h.statuses(PLAYER, BARRIER).size(), 1u);
  EXPECT_EQ(remaining(h.status(PLAYER, BARRIER)), 3);  // back to 2 × 1.5, not added to what was left
  h.apply(DAMAGE_SHIELD, PLAYER, {{"remaining", 10.0}}, "other");
  EXPECT_EQ(h.statuses(PLAYER, DAMAGE_SHIELD).size(), 2u);  // another key: a budget of its own
  h.win();
  EXPECT_EQ(h.status(PLAYER, BARRIER), nullptr);
  EXPECT_EQ(h.status(PLAYER, DAMAGE_SHIELD), nullptr);
}

// Forced criticals for the owner's own attacks that may critical; a miss or
// another actor's attack spends nothing; it outlives the battle but not the
// talent that applied it.
TEST(CriticalGuarantee, ForcesTheOwnersCriticalsWhileTheBudgetAndItsSourceLast) {
  ContentHarness h;
  h.fixture().scripted("test.athena");
  h.enemy_actions = {ContentHarness::SWING};
  h.enemy_stats.set("evade_chance", 1.0);
  h.battle();
  const InstanceRef talent = h.fixture().own("test.athena");
  h.engine().rebuild();
  auto left = [&h]() -> Value {
    const EffectInstance* status = h.status(PLAYER, GUARANTEE);
    return status ? status->progress.at("remaining") : Value();
  };
  h.apply(GUARANTEE, PLAYER, {{"remaining", int64_t{3}}}, "athena_critical", PLAYER, talent->uid);
  h.land(ContentHarness::SWING);
  h.spin();  // evaded by the enemy; the enemy's own swing is not forced
  EXPECT_EQ(left(), Value(int64_t{3}));
  EXPECT_TRUE(h.facts(GameFact::CRITICAL_RESOLVED).empty());

  h.engine().state.actor(ENEMY).stats.base.set("evade_chance", 0.0);
  h.engine().rebuild();
  for (int64_t expected : {2, 1}) {
    h.spin();
    ASSERT_EQ(h.facts(GameFact::CRITICAL_RESOLVED).size(), 1u);
    EXPECT_TRUE(h.facts(GameFact::CRITICAL_RESOLVED)[0]->subject.is_from(PLAYER));
    EXPECT_EQ(left(), Value(expected));
  }
  h.win();
  EXPECT_EQ(left(), Value(int64_t{1}));
  h.run({RuleEffect::remove(talent->uid)});
  EXPECT_EQ(h.status(PLAYER, GUARANTEE), nullptr);
}

}  // namespace
}  // namespace wf
