// The luck block of the WD series in battle: checks whose chance is the base
// plus luck, the branch each outcome runs, negative luck that feeds guards and
// blows, the auxiliaries that count the owner's checks, and previews that
// roll nothing.
#include <gtest/gtest.h>

#include "battle/action_preview.h"
#include "content/actions/landing_facts.h"
#include "content/actions/rotation_battle.h"
#include "content/actions/wd_actions.h"
#include "fixtures/fixture_texts.h"
#include "model/contexts/adjustment_context.h"
#include "model/definitions/definition_table.h"
#include "support/action_preview_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using landing::attack_bases;
using landing::restored;
using rotation_battle::execute;

// Luck that makes every check of the block succeed, or fail.
constexpr double SURE = 100, NEVER = -100;

void start(ContentHarness& h, std::vector<Id> loadout, double luck) {
  fixtures::set_combat_stats(h);
  h.player_stats.set("mp_max", 2000);
  h.player_stats.set("luck", luck);
  h.player_stats.set("roulette_capacity", 40);
  h.loadout = std::move(loadout);
  h.battle();
}

std::vector<FactRef> own_checks(const ContentHarness& h) {
  std::vector<FactRef> checks;
  for (const FactRef& fact : h.facts(GameFact::LUCK_CHECKED))
    if (fact->subject.is_from(PLAYER)) checks.push_back(fact);
  return checks;
}

// The chance is the base plus luck within 0..100: WD037 at luck 60 always
// strikes 150 %, at -40 never; the fact says so before the hit.
TEST(WdLuck, TheChanceIsTheBasePlusLuckWithinBounds) {
  struct Case {
    double luck;
    double probability;
    bool success;
  };
  const Case cases[] = {{60, 100, true}, {200, 100, true}, {-40, 0, false}, {-300, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.luck);
    ContentHarness h;
    start(h, {Id("WD037")}, c.luck);
    h.spin();
    const std::vector<FactRef> checks = own_checks(h);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0]->data.at("key").as_id(), Id("lucky_strike"));
    EXPECT_DOUBLE_EQ(checks[0]->data.at("probability").as_real(), c.probability);
    EXPECT_EQ(checks[0]->data.at("success").as_bool(), c.success);
    ASSERT_EQ(attack_bases(h).size(), 1u);
    EXPECT_NEAR(attack_bases(h).front(), 1.6 * h.stat(PLAYER, "atk") * (c.success ? 1.5 : 1.0), 1e-9);
    EXPECT_TRUE(h.facts(GameFact::ATTACK_RESOLVED).front()->subject.normal_attack());
  }
}

// Negative luck thickens WD038's guard and WD040's blow; luck at 0 or above adds nothing.
TEST(WdLuck, NegativeLuckFeedsTheGuardAndTheBlow) {
  struct Case {
    double luck;
    double guard;
    double per_point;  // of WD040, beyond 280 % ATK, in ATK: 120 + 3 % ATK per point
  };
  const Case cases[] = {{0, 20, 0}, {7, 20, 0}, {-3, 50, 3}, {-2, 40, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.luck);
    ContentHarness h;
    start(h, {Id("WD038"), Id("WD040")}, c.luck);
    const double block = h.stat(PLAYER, "physical_block_flat");
    const double atk = h.stat(PLAYER, "atk");
    execute(h, "WD038");
    EXPECT_NEAR(h.stat(PLAYER, "physical_block_flat") - block, c.guard, 1e-9);
    h.land(Id("WD040"));
    h.spin();
    EXPECT_NEAR(attack_bases(h).front(), 2.8 * atk + c.per_point * (120 + 0.03 * atk), 1e-9);
  }
}

// WD045's failure strikes twice with the hit its success strikes four times:
// the step list holds, and the description's third line shows that same
// amount. The hits stop at the first that kills.
TEST(WdLuck, WD045StrikesFourOrTwoTimesWithOneHit) {
  for (const auto& [luck, hits] : {std::pair{SURE, 4u}, std::pair{NEVER, 2u}}) {
    SCOPED_TRACE(luck);
    ContentHarness h;
    start(h, {Id("WD045")}, luck);
    const double hit = 3 * h.stat(PLAYER, "atk") + h.stat(PLAYER, "agility");
    h.spin();
    EXPECT_EQ(attack_bases(h), std::vector<double>(hits, hit));
  }
  ContentHarness h;
  h.enemy_stats.set("hp_max", 10);
  start(h, {Id("WD045")}, SURE);
  h.spin();
  EXPECT_EQ(attack_bases(h).size(), 1u);

  const auto* wd045 = h.engine().registry.find_as<ActionDefinition>(Id("WD045"));
  ASSERT_EQ(wd045->description_lines.size(), 3u);
  EXPECT_EQ(wd045->description_lines[1].render(), "成功：造成4次300%ATK+100%敏捷的物理伤害。");
  EXPECT_EQ(wd045->description_lines[2].render(), "失败：造成2次300%ATK+100%敏捷的物理伤害。");
}

// WD048: three checks, each before its hit; a failure refunds 5 % of the MP
// maximum first. A kill on the second hit still makes the third check and
// refund, but no third hit.
TEST(WdLuck, WD048ChecksBeforeEachOfItsThreeHits) {
  struct Case {
    const char* name;
    double luck;
    double enemy_hp;
    double factor;  // of 200 % ATK
    size_t hits;
    size_t refunds;
  };
  const Case cases[] = {
      {"all won", SURE, 100000, 2, 3, 0},
      {"all lost", NEVER, 100000, 1, 3, 3},
      {"killed on the second", NEVER, 400, 1, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.enemy_stats.set("hp_max", c.enemy_hp);
    start(h, {Id("WD048")}, c.luck);
    h.engine().state.player().mp = 500;
    const double hit = 2 * h.stat(PLAYER, "atk") * c.factor;
    const double refund = 0.05 * h.stat(PLAYER, "mp_max");
    h.spin();
    EXPECT_EQ(attack_bases(h), std::vector<double>(c.hits, hit));
    std::vector<Id> keys;
    for (const FactRef& check : own_checks(h)) keys.push_back(check->data.at("key").as_id());
    EXPECT_EQ(keys, (std::vector<Id>{Id("winner_1"), Id("winner_2"), Id("winner_3")}));
    std::vector<Id> refunds;
    for (const FactRef& fact : h.facts(GameFact::RESOURCE_RECOVERED))
      if (fact->resource_result().reason() != Id("spin_regeneration")) {
        refunds.push_back(fact->subject.effect_key());
        EXPECT_NEAR(fact->resource_result().actual(), refund, 1e-9);
      }
    EXPECT_EQ(refunds.size(), c.refunds);
    if (c.refunds == 3) {
      EXPECT_EQ(refunds, (std::vector<Id>{Id("refund_1"), Id("refund_2"), Id("refund_3")}));
    }
  }
}

// The branches act on the cooldown the landing started: WD042's success
// takes 2 off, WD046's failure clears it; WD039's success refunds the MP paid.
TEST(WdLuck, BranchesActOnTheCooldownAndTheCostOfTheirExecution) {
  struct Case {
    const char* action;
    double luck;
    int64_t cooldown;  // right after the spin
  };
  const Case cases[] = {{"WD042", SURE, 1}, {"WD042", NEVER, 3}, {"WD046", NEVER, 0}, {"WD046", SURE, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " at " + std::to_string(c.luck));
    ContentHarness h;
    start(h, {Id(c.action)}, c.luck);
    h.spin();
    EXPECT_EQ(h.engine().state.battle.cooldowns.get(Id(c.action)), c.cooldown);
  }
  ContentHarness h;
  start(h, {Id("WD039")}, SURE);
  h.engine().state.player().mp = 1000;
  h.spin();
  EXPECT_NEAR(restored(h, PLAYER, Id("mp")), 120, 1e-9);
  EXPECT_NEAR(attack_bases(h).front(), 10 * h.stat(PLAYER, "intelligence"), 1e-9);
  // A free execution paid nothing and refunds nothing.
  h.engine().state.player().mp = 1000;
  h.run({RuleEffect::execute_triggered_free("WD039", PLAYER, ENEMY)});
  ASSERT_EQ(own_checks(h).size(), 1u);
  EXPECT_DOUBLE_EQ(restored(h, PLAYER, Id("mp")), 0);
}

// WD046's success guarantees two more spins of the chain; a failure none.
TEST(WdLuck, WD046WinsMoreSpins) {
  for (const auto& [luck, spins] : {std::pair{SURE, 2}, std::pair{NEVER, 0}}) {
    SCOPED_TRACE(luck);
    ContentHarness h;
    start(h, {Id("WD046")}, luck);
    execute(h, "WD046");
    EXPECT_EQ(h.engine().state.battle.guaranteed_spins, spins);
  }
}

// A success on a cooldown of 1 stops at 0 and ends it; a triggered execution
// starts none of its own.
TEST(WdLuck, WD042StopsItsCooldownAtZero) {
  ContentHarness h;
  start(h, {Id("WD042")}, SURE);
  h.engine().state.battle.cooldowns.set(Id("WD042"), 1);
  execute(h, "WD042");
  EXPECT_EQ(h.engine().state.battle.cooldowns.get(Id("WD042")), 0);
  EXPECT_EQ(h.facts(GameFact::COOLDOWN_ENDED).size(), 1u);
}

// WD041 recovers 8 % of the MP maximum per failed check of its owner (each of
// WD048's three), WD044 30 % of intelligence in HP per success; out of the
// loadout neither does anything.
TEST(WdLuck, AuxiliariesFeedOnTheOwnersChecks) {
  struct Case {
    const char* name;
    double luck;
    bool slotted;
    double mp;  // of the MP maximum
    double hp;  // of intelligence
  };
  const Case cases[] = {
      {"all lost", NEVER, true, 3 * 0.08, 0},
      {"all won", SURE, true, 0, 3 * 0.3},
      {"out of the loadout", NEVER, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    std::vector<Id> loadout = {Id("WD048")};
    if (c.slotted) loadout = {Id("WD041"), Id("WD044"), Id("WD048")};
    start(h, loadout, c.luck);
    h.engine().state.player().hp = 500;
    h.engine().state.player().mp = 300;
    const double refunds = c.luck < 0 ? 3 * 0.05 * h.stat(PLAYER, "mp_max") : 0;
    execute(h, "WD048");
    EXPECT_NEAR(restored(h, PLAYER, Id("mp")), c.mp * h.stat(PLAYER, "mp_max") + refunds, 1e-9);
    EXPECT_NEAR(restored(h, PLAYER, Id("hp")), c.hp * h.stat(PLAYER, "intelligence"), 1e-9);
  }
}

// WD047 buys off a direct hit on its owner for 5 % of the MP maximum on a
// success; a hit it cannot pay for goes on as it would without it, and a
// failure proposes nothing.
TEST(WdLuck, WD047BuysOffDirectHits) {
  ContentHarness plain;
  start(plain, {ContentHarness::WAIT}, 0);
  plain.attack(ENEMY, PLAYER, fixtures::sure_attack(200));
  const double hit = plain.hp_lost(PLAYER);
  ASSERT_GT(hit, 0);
  struct Case {
    const char* name;
    double luck;
    double mp;
    bool bought;
  };
  const Case cases[] = {
      {"paid", SURE, 500, true}, {"too poor", SURE, 50, false}, {"unlucky", NEVER, 500, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    start(h, {Id("WD047")}, c.luck);
    h.engine().state.player().mp = c.mp;
    h.attack(ENEMY, PLAYER, fixtures::sure_attack(200));
    EXPECT_NEAR(h.hp_lost(PLAYER), c.bought ? 0 : hit, 1e-9);
    EXPECT_NEAR(c.mp - h.mp(PLAYER), c.bought ? 0.05 * h.stat(PLAYER, "mp_max") : 0, 1e-9);
    ASSERT_EQ(own_checks(h).size(), 1u);
    EXPECT_EQ(own_checks(h).front()->data.at("key").as_id(), Id("death_missed"));
  }
}

// A hit that an earlier protection already brought to 0 costs WD047 no MP;
// its check still counts for WD044.
TEST(WdLuck, WD047SpendsNothingOnAHitAlreadyStopped) {
  ContentHarness h;
  start(h, {Id("WD047"), Id("WD044")}, SURE);
  h.engine().state.player().hp = 500;
  h.apply("status.action.guard", PLAYER, {{"physical_block_flat", 1000.0}});
  const double mp = h.mp(PLAYER);
  h.attack(ENEMY, PLAYER, fixtures::sure_attack(200));
  EXPECT_DOUBLE_EQ(h.hp_lost(PLAYER), 0);
  EXPECT_DOUBLE_EQ(h.mp(PLAYER), mp);
  ASSERT_EQ(own_checks(h).size(), 1u);
  EXPECT_NEAR(restored(h, PLAYER, Id("hp")), 0.3 * h.stat(PLAYER, "intelligence"), 1e-9);
}

// Asked in a preview, WD047 rolls nothing, raises no fact and buys nothing;
// asked for real, the same query makes its check.
TEST(WdLuck, WD047InAPreviewRollsNothingAndBuysNothing) {
  DefinitionTable table;
  content::wd_luck::add(table);
  const std::unique_ptr<ContentDefinition> made = table.make("WD047", &fixtures::shipped_texts());
  ContentInstance instance;
  instance.uid = "i00000001";
  instance.definition_id = Id("WD047");
  instance.owner_id = PLAYER;
  Rng rng(7);
  const Rng before = rng;
  AdjustmentContext c(instance, nullptr, StatMap{{"mp_max", 1000}}, rng,
                      Query{{"actor_id", "enemy"}, {"target_id", "player"}, {"delivery", "direct"}}, 200);
  c.battle_active = true;
  int rolls = 0;
  c.luck_check_hook = [&rolls](double percent, Id) {
    ++rolls;
    LuckResult result;
    result.success = true;
    result.probability = result.single_probability = percent;
    return result;
  };
  for (bool preview : {true, false}) {
    SCOPED_TRACE(preview);
    c.preview = preview;
    RuleAdjustments out;
    made->before(AdjustmentPhase::DAMAGE, c, out);
    EXPECT_EQ(out.size(), preview ? 0u : 1u);
    EXPECT_EQ(rolls, preview ? 0 : 1);
    EXPECT_EQ(c.pending_facts().size(), preview ? 0u : 1u);
  }
  EXPECT_EQ(rng, before);
}

// A preview makes no roll and publishes nothing: the generator and the facts
// are as they were.
TEST(WdLuck, PreviewsRollNothingAndPublishNothing) {
  for (const char* action : {"WD037", "WD039", "WD042", "WD043", "WD045", "WD046", "WD048"}) {
    SCOPED_TRACE(action);
    ContentHarness h;
    start(h, {Id(action)}, 0);
    const Rng before = h.engine().rng;
    const size_t facts = h.engine().facts().size();
    ASSERT_NE(ActionPreview::preview(h.engine(), Id(action)), nullptr);
    EXPECT_EQ(h.engine().rng.state(), before.state());
    EXPECT_EQ(h.engine().facts().size(), facts);
  }
}

}  // namespace
}  // namespace wf
