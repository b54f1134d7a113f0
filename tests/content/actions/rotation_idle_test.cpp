// The idle-spin block of the rotation series in battle: the auxiliaries that
// answer idle landings, what each action adds when the landing before it was
// idle (and not on the first landing of a battle), and the battle-long guard.
#include <gtest/gtest.h>

#include <string>

#include "landing_facts.h"
#include "support/action_preview_check.h"
#include "support/content_harness.h"

namespace wf::rotation_idle_test {
namespace {

using namespace fixtures::harness;
using fixtures::set_combat_stats;
using landing::attack_bases;
using landing::progress_of;
using landing::restored;

// A battle at 500 HP and 400 MP whose first landing, when idle_before, is an
// idle one on the harness's auxiliary, followed by the enemy's turn and a new
// round, which do not clear the idle flag; then the wheel lands on the action.
void land_after(ContentHarness& h, Id action, bool idle_before) {
  set_combat_stats(h);
  h.player_stats.set("crit_chance", 0);
  h.loadout = {ContentHarness::IDLE};
  h.battle();
  if (idle_before) h.spin();
  h.engine().state.player().hp = 500;
  h.engine().state.player().mp = 400;
  h.keep_chain_open();
  h.land(action);
  h.spin();
}

double param_of(const EffectInstance* status, const char* key) {
  return progress_of(status, Id(key));
}

// Three idle landings in one chain: RT029's preparation is refreshed, never
// stacked; RT034's block grows by 1 % of hp_max with each, and all of it goes
// at the end of the enemy action that follows.
TEST(RotationIdle, AuxiliariesAnswerEachIdleLandingOfTheirOwner) {
  ContentHarness h;
  h.loadout = {"RT029", "RT034"};
  h.battle();
  h.keep_chain_open();
  const double share = 0.01 * h.stat(PLAYER, "hp_max");
  for (int landing = 1; landing <= 3; ++landing) {
    SCOPED_TRACE(landing);
    if (landing == 3) h.engine().state.player().stats.base.set("player_chain_limit", 3);
    h.spin();
    EXPECT_EQ(landing::idle_reason(h), Id("auxiliary"));
    if (landing == 3) break;
    const std::vector<const EffectInstance*> prepared = h.statuses(PLAYER, "status.action.prep_magic");
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_DOUBLE_EQ(param_of(prepared.front(), "mp_cost"), -0.2);
    EXPECT_DOUBLE_EQ(h.stat(PLAYER, "physical_block_flat"), share * landing);
    EXPECT_DOUBLE_EQ(h.stat(PLAYER, "magical_block_flat"), share * landing);
  }
  // The third landing ended the chain: the enemy acted.
  EXPECT_FALSE(h.facts(GameFact::ENEMY_ACTION_STARTED).empty());
  EXPECT_EQ(h.status(PLAYER, "status.action.guard_stack"), nullptr);
  EXPECT_EQ(h.stat(PLAYER, "physical_block_flat"), 0);
  EXPECT_NE(h.status(PLAYER, "status.action.prep_magic"), nullptr);
}

// An idle landing of another actor, or one while they are off the wheel, is
// not their owner's.
TEST(RotationIdle, AuxiliariesIgnoreOtherIdleLandings) {
  for (bool slotted : {true, false}) {
    SCOPED_TRACE(slotted);
    ContentHarness h;
    h.loadout = {slotted ? Id("RT034") : ContentHarness::IDLE};
    h.battle();
    if (!slotted) h.fixture().own("RT034");
    if (slotted) {
      auto fact =
          std::make_shared<GameFact>(GameFact::IDLED, Dict{{"actor_id", ENEMY}, {"reason", "cooldown"}});
      h.run({RuleEffect::publish(fact)});
    } else {
      h.spin();
    }
    EXPECT_EQ(h.status(PLAYER, "status.action.guard_stack"), nullptr);
  }
}

// What each action adds after an idle landing, and lacks on the first
// landing of a battle.
TEST(RotationIdle, ActionsGrowAfterAnIdleSpin) {
  for (const char* action : {"RT030", "RT031", "RT032", "RT033", "RT036"}) {
    for (bool idle : {false, true}) {
      SCOPED_TRACE(std::string(action) + (idle ? " after an idle spin" : " first"));
      ContentHarness h;
      h.enemy_stats.set("magical_block_flat", 25);
      land_after(h, Id(action), idle);
      const double hp_max = h.stat(PLAYER, "hp_max");
      const double mp_max = h.stat(PLAYER, "mp_max");
      const double atk = h.stat(PLAYER, "atk");
      const std::string id = action;
      if (id == "RT030") {
        EXPECT_DOUBLE_EQ(restored(h, PLAYER, Id("mp")), 15 + 0.03 * mp_max);
        const EffectInstance* prepared = h.status(PLAYER, "status.action.prep_magic");
        ASSERT_EQ(prepared != nullptr, idle);
        if (prepared) {
          EXPECT_DOUBLE_EQ(param_of(prepared, "cooldown"), -1);
        }
      } else if (id == "RT031") {
        const double base = 3.5 * atk + 2 * h.stat(PLAYER, "strength") + 0.04 * hp_max;
        EXPECT_DOUBLE_EQ(attack_bases(h).front(), base);
        EXPECT_DOUBLE_EQ(restored(h, PLAYER, Id("hp")), idle ? 0.15 * base : 0.0);
      } else if (id == "RT032") {
        const EffectInstance* guard = h.status(PLAYER, "status.action.guard");
        ASSERT_NE(guard, nullptr);
        const double block = 50 + 0.01 * hp_max + (idle ? 0.05 * (hp_max - 500) : 0);
        EXPECT_DOUBLE_EQ(param_of(guard, "physical_block_flat"), block);
        EXPECT_DOUBLE_EQ(param_of(guard, "magical_block_flat"), block);
      } else if (id == "RT033") {
        // Its own 150 MP count as missing.
        const double base = 14 * h.stat(PLAYER, "intelligence") + 1.5 * (mp_max - 250);
        EXPECT_DOUBLE_EQ(attack_bases(h).front(), base);
        EXPECT_DOUBLE_EQ(h.hits_on(ENEMY).front(), idle ? base : base - 25);
      } else {
        const std::vector<FactRef> hits = h.facts(GameFact::ATTACK_RESOLVED);
        ASSERT_EQ(hits.size(), 3u);
        for (const FactRef& fact : hits) EXPECT_EQ(fact->attack().critical(), idle);
      }
    }
  }
}

// RT035 gives back twice the HP it really paid as MP; after an idle spin it
// cuts the magic actions' cooldowns on the player's table, and only those
// that have an entry. A free execution pays and so recovers nothing.
TEST(RotationIdle, RT035PaysLifeForManaAndCooldowns) {
  struct Case {
    const char* name;
    bool idle;
    bool free;
  };
  for (const Case& c :
       {Case{"first", false, false}, Case{"after idle", true, false}, Case{"free", true, true}}) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    set_combat_stats(h);
    h.player_stats.set("roulette_capacity", 20);
    h.loadout = {ContentHarness::IDLE, "RT036", "RT033"};
    h.battle();
    h.fixture().own("RT035");
    h.engine().state.player().hp = 500;
    h.engine().state.player().mp = 100;
    // RT036 waits 5 spins; RT033 has never been used in this battle.
    h.run({RuleEffect::change_cooldown(Id("RT036"), 5)});
    h.engine().state.battle.previous_spin_idle = c.idle;
    const EffectRef run = c.free ? RuleEffect::execute_triggered_free(Id("RT035"), PLAYER, ENEMY)
                                 : RuleEffect::execute_triggered(Id("RT035"), PLAYER, ENEMY);
    h.run({run});
    const double paid = c.free ? 0 : 0.08 * 500;
    EXPECT_DOUBLE_EQ(restored(h, PLAYER, Id("mp")), 2 * paid);
    const CountMap& cooldowns = h.engine().state.battle.cooldowns;
    EXPECT_EQ(cooldowns.get(Id("RT036")), c.idle ? 3 : 5);
    EXPECT_EQ(cooldowns.find(Id("RT033")), nullptr);
  }
}

// Costs that cannot be paid idle, and such a landing counts as idle for the next.
TEST(RotationIdle, AnUnpaidLandingIsIdle) {
  struct Case {
    const char* action;
    double hp;
    double mp;
  };
  for (const Case& c : {Case{"RT035", 1, 500}, Case{"RT037", 1000, 240 + 50 - 1}}) {
    SCOPED_TRACE(c.action);
    ContentHarness h;
    set_combat_stats(h);
    h.loadout = {c.action};
    h.battle();
    h.engine().state.player().hp = c.hp;
    h.engine().state.player().mp = c.mp;
    h.spin();
    EXPECT_EQ(landing::idle_reason(h), Id("insufficient_resources"));
    EXPECT_TRUE(h.engine().state.battle.last_spin_idle);
  }
}

// Two RT037 in a battle: both blocks rise by 10 % of mp_max each time, and
// every idle landing heals 5 % of the whole flat block, whatever gives it.
TEST(RotationIdle, RT037BuildsABattleLongGuardThatHealsWhenIdle) {
  ContentHarness h;
  set_combat_stats(h);
  h.player_stats.set("physical_block_flat", 20);
  h.loadout = {ContentHarness::IDLE};
  h.battle();
  h.fixture().own("RT037");
  h.engine().state.player().hp = 100;
  const double block = 0.1 * h.stat(PLAYER, "mp_max");
  const double physical = h.stat(PLAYER, "physical_block_flat");
  const double magical = h.stat(PLAYER, "magical_block_flat");
  for (int use = 1; use <= 2; ++use) {
    h.engine().state.player().mp = h.stat(PLAYER, "mp_max");
    h.run({RuleEffect::execute_triggered(Id("RT037"), PLAYER, ENEMY)});
    EXPECT_DOUBLE_EQ(landing::paid(h, PLAYER, Id("mp")).front(), 240 + block);
    EXPECT_DOUBLE_EQ(h.stat(PLAYER, "physical_block_flat"), physical + block * use);
    EXPECT_DOUBLE_EQ(h.stat(PLAYER, "magical_block_flat"), magical + block * use);
  }
  h.spin();
  EXPECT_EQ(landing::idle_reason(h), Id("auxiliary"));
  EXPECT_DOUBLE_EQ(restored(h, PLAYER, Id("hp")), 0.05 * (physical + magical + 4 * block));
  h.spin();
  EXPECT_NE(h.status(PLAYER, "status.action.battle_guard"), nullptr);
}

}  // namespace
}  // namespace wf::rotation_idle_test
