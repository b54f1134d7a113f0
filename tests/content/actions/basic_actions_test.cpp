// The rest, the basic strike, the guard and the magic missile in battle: what
// each gives, the normal-attack mark, the guard's refresh and cooldown, the
// missile's price, and a landing inverted by a pollution overlay.
#include <gtest/gtest.h>

#include "content/actions/landing_facts.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

using landing::attack_bases;
using landing::idle_reason;

// The rest recovers what is missing of its ten HP and five MP, no more.
TEST(BasicActions, TheRestRecoversUpToTheMaximum) {
  struct Case {
    double hp, mp;
    double hp_after, mp_after;
  };
  const Case cases[] = {{500, 50, 510, 55}, {995, 98, 1000, 100}, {1000, 100, 1000, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hp);
    ContentHarness h;
    h.battle();
    h.land("A00");
    h.engine().state.player().hp = c.hp;
    h.engine().state.player().mp = c.mp;
    h.spin();
    EXPECT_EQ(h.hp(PLAYER), c.hp_after);
    EXPECT_EQ(h.mp(PLAYER), c.mp_after);
  }
}

// The strike counts as a normal attack and the missile does not; the missile
// is paid from the MP held, and with less it idles, spending nothing.
TEST(BasicActions, StrikeIsANormalAttackAndTheMissileIsPaid) {
  struct Case {
    const char* action;
    double mp;
    std::vector<double> bases;
    bool normal_attack;
    std::vector<double> paid_mp;
    const char* idle;
  };
  // Intelligence 40 adds 20 ATK to the 100.
  const Case cases[] = {
      {"A01", 0, {120}, true, {0}, ""},
      {"A03", 30, {200}, false, {30}, ""},  // 500% of 40 intelligence, all the MP held
      {"A03", 29.9, {}, false, {}, "insufficient_resources"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + std::to_string(c.mp));
    ContentHarness h;
    h.player_stats.set("intelligence", 40);
    h.battle();
    h.land(c.action);
    h.engine().state.player().mp = c.mp;
    h.spin();
    EXPECT_EQ(attack_bases(h), c.bases);
    for (const FactRef& fact : h.facts(GameFact::ATTACK_RESOLVED))
      EXPECT_EQ(fact->subject.normal_attack(), c.normal_attack);
    EXPECT_EQ(landing::paid(h, PLAYER, Id("mp")), c.paid_mp);
    EXPECT_EQ(idle_reason(h), Id(c.idle));
    if (*c.idle) {
      const std::vector<FactRef> idled = h.facts(GameFact::IDLED);
      const Value* unpaid = idled.front()->data.find("unpaid_resources");
      ASSERT_TRUE(unpaid && unpaid->is_array());
      EXPECT_EQ(unpaid->as_array(), Array{Value("mp")});
    }
  }
}

// An enemy that owns the strike attacks with its own ATK, as a normal attack.
TEST(BasicActions, AnEnemysStrikeIsItsNormalAttack) {
  ContentHarness h;
  h.enemy_actions = {"A01"};
  h.enemy_stats.set("atk", 70);
  h.battle();
  h.spin();
  const std::vector<FactRef> attacks = h.facts(GameFact::ATTACK_RESOLVED);
  ASSERT_EQ(attacks.size(), 1u);
  EXPECT_EQ(attacks.front()->attack().base(), 70);
  EXPECT_TRUE(attacks.front()->subject.normal_attack());
  EXPECT_TRUE(attacks.front()->subject.is_from(ENEMY));
}

// The guard stands with fifteen of both blocks; a second guard refreshes it,
// and right after a use the guard cools for a spin.
TEST(BasicActions, TheGuardRefreshesAndCools) {
  ContentHarness h;
  h.player_stats.set("player_chain_limit", 3);
  h.battle();
  h.land("A02");
  h.engine().combat_rules.continuation_chance = 1.0;
  h.spin();
  ASSERT_EQ(h.statuses(PLAYER, "status.action.next_direct_guard").size(), 1u);
  EXPECT_EQ(h.stat(PLAYER, "physical_block_flat"), 0);  // only against the hit it waits for
  h.spin();
  EXPECT_EQ(idle_reason(h), Id("cooldown"));
  h.spin();
  EXPECT_EQ(idle_reason(h), Id());
  const std::vector<const EffectInstance*> guards = h.statuses(PLAYER, "status.action.next_direct_guard");
  ASSERT_EQ(guards.size(), 1u);
  EXPECT_EQ(landing::progress_of(guards.front(), Id("amount")), 15);
}

// Under an overlay covering the whole wheel the rest heals the enemy, the guard
// goes on the enemy and the strike hits its own actor.
TEST(BasicActions, AnInvertedLandingSwapsTheRecipients) {
  struct Case {
    const char* action;
    double player_hp_lost;
    bool enemy_guarded;
  };
  const Case cases[] = {{"A00", 0, false}, {"A02", 0, true}, {"A01", 100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    ContentHarness h;
    h.battle();
    h.engine().state.actor(ENEMY).hp = 500;
    h.run({RuleEffect::wheel_overlay(PLAYER, 0.0, 1.0)});
    h.land(c.action);
    h.spin();
    EXPECT_EQ(h.hp_lost(PLAYER), c.player_hp_lost);
    EXPECT_EQ(h.hp(ENEMY), c.action == std::string("A00") ? 510 : 500);
    EXPECT_EQ(h.status(ENEMY, "status.action.next_direct_guard") != nullptr, c.enemy_guarded);
  }
}

}  // namespace
}  // namespace wf
