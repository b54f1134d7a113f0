// Blocks, armour and evasion as the owner's stats, their clocks, stacking and
// the three answers to being attacked, through real attacks.
#include <gtest/gtest.h>

#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

TEST(GuardStatuses, StandingTermsFromTheirParameters) {
  struct Case {
    const char* status;
    Dict params;
    StatMap expected;
  };
  const Case cases[] = {
      {"status.action.guard", {{"physical_block_flat", 20.0}, {"magical_block_flat", 10.0}},
       {{"physical_block_flat", 20}, {"magical_block_flat", 10}}},
      {"status.action.ratio_guard", {{"physical_block_ratio", 0.3}}, {{"physical_block_ratio", 0.3}}},
      {"status.action.ratio_guard_two",
       {{"armor", 30.0}, {"physical_block_ratio", 0.25}, {"magical_block_ratio", 0.25}},
       {{"armor", 30}, {"physical_block_ratio", 0.25}, {"magical_block_ratio", 0.25}}},
      {"status.action.guard_two", {{"physical_block_flat", 15.0}}, {{"physical_block_flat", 15}}},
      {"status.action.guard_stack", {{"magical_block_flat", 4.0}}, {{"magical_block_flat", 4}}},
      {"status.action.battle_guard", {{"physical_block_flat", 5.0}, {"magical_block_flat", 6.0}},
       {{"physical_block_flat", 5}, {"magical_block_flat", 6}}},
      {"status.action.rt046", {{"amount", 7.0}}, {{"physical_block_flat", 7}, {"magical_block_flat", 7}}},
      {"status.action.frost_armor", {{"amount", 9.0}}, {{"physical_block_flat", 9}, {"magical_block_flat", 9}}},
      {"status.action.evasion", {{"amount", 0.15}}, {{"evade_chance", 0.15}}},
      {"status.action.rt012", {}, {{"evade_chance", 0.12}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    ContentHarness h;
    h.battle();
    h.apply(c.status, PLAYER, c.params);
    for (const auto& [stat, value] : c.expected) EXPECT_DOUBLE_EQ(h.stat(PLAYER, stat), value) << stat.str();
  }
}

// Applied in the player's turn: ENEMY_ACTION counts the enemy's actions, SPIN
// the player's spins, BATTLE the whole battle.
TEST(GuardStatuses, EachLastsItsDurationOnItsClock) {
  struct Case {
    const char* status;
    int spins_present;  // still there after this many spins, gone after one more
  };
  for (const Case& c : {Case{"status.action.guard", 0}, Case{"status.action.ratio_guard_two", 1},
                        Case{"status.action.guard_two", 1}, Case{"status.action.evasion", 0},
                        Case{"status.action.revenge", 0}, Case{"status.action.frost_armor", 2}}) {
    SCOPED_TRACE(c.status);
    ContentHarness h;
    h.battle();
    h.apply(c.status, PLAYER, {{"amount", 0.1}});
    for (int i = 0; i < c.spins_present; ++i) h.spin();
    EXPECT_NE(h.status(PLAYER, c.status), nullptr);
    h.spin();
    EXPECT_EQ(h.status(PLAYER, c.status), nullptr);
  }
  ContentHarness h;
  h.battle();
  h.apply("status.action.rt046", PLAYER, {{"amount", 3.0}});
  for (int i = 0; i < 4; ++i) h.spin();
  EXPECT_NE(h.status(PLAYER, "status.action.rt046"), nullptr);
  h.win();
  EXPECT_EQ(h.status(PLAYER, "status.action.rt046"), nullptr);
}

TEST(GuardStatuses, OneSourceRefreshesOrAccumulatesOtherSourcesAdd) {
  ContentHarness h;
  h.battle();
  const Id guard("status.action.guard");
  h.apply(guard, PLAYER, {{"physical_block_flat", 20.0}}, "guard", PLAYER, "i_wd029");
  h.apply(guard, PLAYER, {{"physical_block_flat", 20.0}}, "guard", PLAYER, "i_wd029");
  EXPECT_EQ(h.statuses(PLAYER, guard).size(), 1u);
  h.apply(guard, PLAYER, {{"physical_block_flat", 30.0}}, "guard", PLAYER, "i_wd005");
  EXPECT_EQ(h.statuses(PLAYER, guard).size(), 2u);
  EXPECT_EQ(h.stat(PLAYER, "physical_block_flat"), 50);

  const Id stack("status.action.guard_stack");
  h.apply(stack, PLAYER, {{"physical_block_flat", 3.0}}, "nightwatch", PLAYER, "i_gr011");
  h.apply(stack, PLAYER, {{"magical_block_flat", 4.0}}, "nightwatch", PLAYER, "i_gr011");
  h.apply(stack, PLAYER, {{"magical_block_flat", 4.0}}, "nightwatch", PLAYER, "i_gr011");
  EXPECT_EQ(h.statuses(PLAYER, stack).size(), 1u);
  EXPECT_EQ(h.stat(PLAYER, "magical_block_flat"), 8);
  EXPECT_EQ(h.stat(PLAYER, "physical_block_flat"), 53);  // the stored physical block stays
}

// The one-hit guard waits out a miss and anything that is no attack, then
// gives its block to the hit that spends it, counters included.
TEST(GuardStatuses, TheNextDirectGuardIsSpentByTheNextHit) {
  const Id guard("status.action.next_direct_guard");
  ContentHarness h;
  h.enemy_actions = {ContentHarness::SWING};
  h.player_stats.set("evade_chance", 1.0);
  h.battle();
  h.apply(guard, PLAYER, {{"amount", 15.0}});
  h.spin();
  EXPECT_TRUE(h.hits_on(PLAYER) == std::vector<double>{0});  // evaded
  EXPECT_NE(h.status(PLAYER, guard), nullptr);
  h.attack(ENEMY, PLAYER, sure_attack(40, "periodic"));
  EXPECT_EQ(h.hp_lost(PLAYER), 40);
  EXPECT_NE(h.status(PLAYER, guard), nullptr);

  h.engine().state.player().stats.base.set("evade_chance", 0.0);
  h.engine().rebuild();
  h.spin();
  EXPECT_EQ(h.hp_lost(PLAYER), 85);
  EXPECT_EQ(h.status(PLAYER, guard), nullptr);

  h.apply(guard, PLAYER, {{"amount", 15.0}});
  AttackRequest counter(100);
  counter.as_counter("test_counter");
  h.attack(ENEMY, PLAYER, counter);
  EXPECT_EQ(h.hp_lost(PLAYER), 85);
  EXPECT_EQ(h.status(PLAYER, guard), nullptr);
}

// Hit by a direct attack, the owner returns three times what it blocked (even
// nothing) and takes revenge by its strength and its missing HP at that moment.
TEST(GuardStatuses, AnswersToADirectHit) {
  struct Case {
    const char* status;
    double block;      // the owner's physical flat block
    double hp_before;  // of hp_max
    const char* key;
  };
  const Case cases[] = {
      {"status.action.cb006", 20, 1000, "arrow_return"},
      {"status.action.cb006", 0, 1000, "arrow_return"},
      {"status.action.revenge", 0, 1000, "revenge"},
      {"status.action.revenge", 0, 500, "revenge"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.status) + " " + std::to_string(c.hp_before));
    const bool arrows = std::string(c.status) == "status.action.cb006";
    ContentHarness h;
    h.player_stats.set("physical_block_flat", c.block);
    if (!arrows) h.player_stats.set("strength", 100);
    h.battle();
    h.engine().state.player().hp = c.hp_before;
    h.apply(c.status, PLAYER);
    h.attack(ENEMY, PLAYER, sure_attack(100));
    const double missing = h.stat(PLAYER, "hp_max") - h.hp(PLAYER);
    const double expected = arrows ? 3 * c.block : 0.8 * 100 + 0.15 * missing;
    std::vector<FactRef> returned;
    for (const FactRef& fact : h.facts(GameFact::DAMAGE_RESOLVED))
      if (fact->subject.is_to(ENEMY)) returned.push_back(fact);
    ASSERT_EQ(returned.size(), 1u);
    EXPECT_EQ(returned[0]->subject.delivery(), Id("additional"));
    EXPECT_EQ(returned[0]->subject.effect_key(), Id(c.key));
    EXPECT_DOUBLE_EQ(h.hp_lost(ENEMY), expected);
  }
}

// The wind step gives MP for evaded direct attacks only; the battle guard heals
// on the owner's idle landings by all its flat block.
TEST(GuardStatuses, WindStepAndBattleGuardReactToTheirFacts) {
  ContentHarness h;
  h.enemy_actions = {ContentHarness::SWING};
  h.player_stats.set("evade_chance", 1.0);
  h.player_stats.set("magical_block_flat", 50);
  h.battle();
  h.engine().state.player().mp = 50;
  h.engine().state.player().hp = 500;
  h.apply("status.action.rt012", PLAYER);
  h.apply("status.action.battle_guard", PLAYER, {{"physical_block_flat", 30.0}, {"magical_block_flat", 20.0}});
  h.land(ContentHarness::IDLE);
  h.spin();  // idles, then the enemy's swing is evaded
  EXPECT_DOUBLE_EQ(h.mp(PLAYER), 50 + 10 + 1);
  EXPECT_DOUBLE_EQ(h.hp(PLAYER), 500 + (30 + 20 + 50) * 0.05);
  h.apply("status.action.rt012", PLAYER);
  h.attack(ENEMY, PLAYER, sure_attack(0, "periodic"));
  EXPECT_DOUBLE_EQ(h.mp(PLAYER), 61);
  h.engine().state.player().stats.base.set("evade_chance", 0.0);
  h.engine().rebuild();
  h.attack(ENEMY, PLAYER, sure_attack(10));  // a hit: no MP
  EXPECT_DOUBLE_EQ(h.mp(PLAYER), 61);
}

}  // namespace
}  // namespace wf
