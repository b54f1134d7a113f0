// Preparations through real executions: what each bonus changes, which
// execution reserves and spends the status, and what leaves it waiting.
#include <gtest/gtest.h>

#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using fixtures::SureHitAction;
using Category = ActionDefinition::Category;

const Id CUT("test.cut"), SPELL("test.spell"), WARD("test.ward"), JAB("test.jab");
const Id PREP_ATTACK("status.action.prep_attack");

// The player's actions of these tests: two hits of 100 that may be evaded or
// critical, priced 40 MP with a cooldown of 4; a spell alike; a defense; a
// normal attack of one hit, sure unless told otherwise.
void add_prep_actions(ContentHarness& h, bool sure_jab = true) {
  for (const auto& [id, category] : {std::pair{CUT, Category::ATTACK}, std::pair{SPELL, Category::MAGIC}}) {
    SureHitAction& action = h.action(id, 100);
    action.category = category;
    action.sure = false;
    action.hits = 2;
    action.mp_cost = 40;
    action.cooldown_turns = 4;
  }
  SureHitAction& ward = h.action(WARD);
  ward.category = Category::DEFENSE;
  ward.mp_cost = 40;
  ward.cooldown_turns = 4;
  SureHitAction& jab = h.action(JAB, 100);
  jab.normal_attack = true;
  jab.sure = sure_jab;
  jab.mp_cost = 40;
}

// What one spin of an action cost and did.
struct Landed {
  double mp_paid = 0;
  int64_t cooldown = 0;
  std::vector<double> hits;
  size_t criticals = 0;
};

Landed land_once(ContentHarness& h, Id action) {
  h.land(action);
  const double mp_before = h.mp(PLAYER);
  h.spin();
  Landed landed;
  landed.mp_paid = mp_before - h.mp(PLAYER);
  landed.cooldown = h.engine().state.battle.cooldowns.get(action);
  landed.hits = h.hits_on(ENEMY);
  for (const FactRef& fact : h.facts(GameFact::CRITICAL_RESOLVED))
    landed.criticals += fact->subject.is_from(PLAYER);
  return landed;
}

// One reference spin without any status: the cooldown as a spin leaves it.
int64_t plain_cooldown(Id action) {
  ContentHarness h;
  add_prep_actions(h);
  h.battle();
  return land_once(h, action).cooldown;
}

// Each bonus of the prepared-action family in its own phase: the price, the
// cooldown, the first attack only (critical, flat damage, critical
// multiplier) or every attack (sure hit, damage increase).
TEST(PreparationStatuses, EachPreparedBonusActsInItsPhase) {
  const int64_t cooldown = plain_cooldown(CUT);
  ASSERT_GT(cooldown, 1);
  struct Case {
    const char* name;
    Dict progress;
    double mp_paid;
    int64_t cooldown_change;
    std::vector<double> hits;
    size_t criticals;
  };
  const Case cases[] = {
      {"nothing passed", {}, 40, 0, {100, 100}, 0},
      {"cheaper", {{"mp_cost", -0.5}}, 20, 0, {100, 100}, 0},
      {"free", {{"free_mp", true}}, 0, 0, {100, 100}, 0},
      {"shorter cooldown", {{"cooldown", -1.0}}, 40, -1, {100, 100}, 0},
      {"cooldown reset", {{"reset_cd", true}}, 40, -cooldown, {100, 100}, 0},
      {"first-attack damage", {{"damage", 40.0}}, 40, 0, {140, 100}, 0},
      {"first-attack critical", {{"crit", true}, {"crit_multiplier", 0.5}}, 40, 0, {250, 100}, 1},
      {"every attack's damage", {{"damage_increase", 0.5}}, 40, 0, {150, 150}, 0},
      {"false flags", {{"free_mp", false}, {"crit", false}}, 40, 0, {100, 100}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.player_stats.set("crit_multiplier", 2.0);
    add_prep_actions(h);
    h.battle();
    h.apply(PREP_ATTACK, PLAYER, c.progress, "prepared");
    const Landed landed = land_once(h, CUT);
    EXPECT_DOUBLE_EQ(landed.mp_paid, c.mp_paid);
    EXPECT_EQ(landed.cooldown, cooldown + c.cooldown_change);
    EXPECT_EQ(landed.hits, c.hits);
    EXPECT_EQ(landed.criticals, c.criticals);
    EXPECT_EQ(h.status(PLAYER, PREP_ATTACK), nullptr);
  }
}

// A sure hit passes ordinary evasion on every attack, not a guaranteed evade.
TEST(PreparationStatuses, ASureHitPassesEvasionButNotAGuaranteedEvade) {
  for (const bool guaranteed : {false, true}) {
    SCOPED_TRACE(guaranteed);
    ContentHarness h;
    h.enemy_stats.set("evade_chance", 1.0);
    h.fixture().scripted("test.blur", {}, {AdjustmentPhase::ATTACK}).on_before =
        [](AdjustmentPhase, const AdjustmentContext& c) {
          return c.subject().is_to(ENEMY) ? RuleAdjustments{RuleAdjustment::guarantee_evade()}
                                          : RuleAdjustments{};
        };
    add_prep_actions(h);
    h.battle();
    if (guaranteed) h.fixture().own("test.blur", ENEMY);
    h.apply(PREP_ATTACK, PLAYER, {{"hit", true}}, "silver_deer");
    EXPECT_EQ(land_once(h, CUT).hits,
              guaranteed ? (std::vector<double>{0, 0}) : (std::vector<double>{100, 100}));
  }
}

// Which execution reserves each preparation: the one of its scope spends it
// (prep_any: any, acting only in attack and magic ones); any other leaves it waiting.
TEST(PreparationStatuses, TheExecutionOfItsScopeTakesAndSpendsIt) {
  const int64_t cooldown = plain_cooldown(CUT);
  struct Case {
    const char* status;
    Dict progress;
    Id action;
    double mp_paid;
    int64_t cooldown_change;
    std::vector<double> hits;
    bool spent;
  };
  const std::vector<double> PLAIN = {100, 100};
  const Case cases[] = {
      {"status.action.prep_attack", {{"free_mp", true}}, WARD, 40, 0, {}, false},
      {"status.action.prep_attack", {{"free_mp", true}}, SPELL, 40, 0, PLAIN, false},
      {"status.action.prep_magic", {{"free_mp", true}}, CUT, 40, 0, PLAIN, false},
      {"status.action.prep_magic", {{"free_mp", true}}, SPELL, 0, 0, PLAIN, true},
      {"status.action.prep_any", {{"free_mp", true}}, WARD, 40, 0, {}, true},
      {"status.action.prep_any", {{"free_mp", true}, {"damage", 20.0}}, SPELL, 0, 0, {120, 100}, true},
      {"status.action.next_attack", {{"mp_cost", -0.5}, {"cooldown", -2.0}}, CUT, 20, -2, PLAIN, true},
      {"status.action.next_attack", {{"mp_cost", -0.5}, {"cooldown", -2.0}}, WARD, 40, 0, {}, false},
      {"status.action.next_defense", {{"cooldown", -2.0}}, WARD, 40, -2, {}, true},
      {"status.action.next_defense", {{"cooldown", -2.0}}, CUT, 40, 0, PLAIN, false},
      {"status.action.next_magic", {{"mp_cost", 1.0}, {"damage", 50.0}}, SPELL, 80, 0, {150, 100}, true},
      {"status.action.next_normal", {{"damage", 30.0}}, CUT, 40, 0, PLAIN, false},
      {"status.action.next_normal", {{"damage", 30.0}}, JAB, 40, 0, {130}, true},
      {"status.action.cb043", {{"damage", 25.0}}, CUT, 40, 0, {125, 100}, true},
      {"status.action.cb043", {{"damage", 25.0}}, SPELL, 40, 0, PLAIN, false},
      {"status.action.magic_damage_stack", {{"damage", 60.0}}, SPELL, 40, 0, {160, 100}, true},
      {"status.action.magic_damage_stack", {{"damage", 60.0}}, CUT, 40, 0, PLAIN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.status) + " by " + c.action.str());
    ContentHarness h;
    add_prep_actions(h);
    h.battle();
    h.apply(c.status, PLAYER, c.progress, "prepared");
    const Landed landed = land_once(h, c.action);
    EXPECT_DOUBLE_EQ(landed.mp_paid, c.mp_paid);
    if (c.action == CUT || c.action == SPELL) {
      EXPECT_EQ(landed.cooldown, cooldown + c.cooldown_change);
    }
    EXPECT_EQ(landed.hits, c.hits);
    EXPECT_EQ(h.status(PLAYER, c.status) == nullptr, c.spent);
  }
}

// The defense's cooldown is its own: shortened by the next defense only.
TEST(PreparationStatuses, TheNextDefenseShortensTheDefensesCooldown) {
  const int64_t cooldown = plain_cooldown(WARD);
  ContentHarness h;
  add_prep_actions(h);
  h.battle();
  h.apply("status.action.next_defense", PLAYER, {{"cooldown", -2.0}}, "next_defense");
  EXPECT_EQ(land_once(h, WARD).cooldown, cooldown - 2);
}

// An execution that cannot pay spends nothing; one made payable by the
// preparation spends it. The normal-attack bonus is spent by a miss and lost.
TEST(PreparationStatuses, WhatStopsBeforePaymentSpendsNothingAMissSpendsTheNormalBonus) {
  ContentHarness h;
  add_prep_actions(h);
  h.battle();
  h.engine().state.player().mp = 10;
  h.apply(PREP_ATTACK, PLAYER, {{"damage", 40.0}}, "war_song");
  EXPECT_TRUE(land_once(h, CUT).hits.empty());
  EXPECT_NE(h.status(PLAYER, PREP_ATTACK), nullptr);
  h.apply(PREP_ATTACK, PLAYER, {{"free_mp", true}}, "illusion_free", PLAYER, "other");
  const Landed paid = land_once(h, CUT);
  EXPECT_EQ(paid.hits, (std::vector<double>{140, 100}));  // the first preparation joins the payable execution
  EXPECT_TRUE(h.statuses(PLAYER, PREP_ATTACK).empty());

  ContentHarness missed;
  missed.enemy_stats.set("evade_chance", 1.0);
  add_prep_actions(missed, false);
  missed.battle();
  const Id normal("status.action.next_normal");
  missed.apply(normal, PLAYER, {{"damage", 30.0}}, "next_normal");
  EXPECT_EQ(land_once(missed, JAB).hits, std::vector<double>{0});
  EXPECT_EQ(missed.status(PLAYER, normal), nullptr);
}

// The family's worked order: two preparations of different sources are both
// reserved and spent by one attack action; the critical and the flat damage
// go to its first attack only.
TEST(PreparationStatuses, TwoPreparationsShareOneExecution) {
  const int64_t cooldown = plain_cooldown(CUT);
  ContentHarness h;
  h.player_stats.set("crit_multiplier", 2.0);
  add_prep_actions(h);
  h.battle();
  h.apply(PREP_ATTACK, PLAYER, {{"mp_cost", -0.5}, {"crit", true}, {"damage", 40.0}}, "chain_breaker");
  h.apply("status.action.next_attack", PLAYER, {{"mp_cost", -0.5}, {"cooldown", -2.0}}, "next_attack", PLAYER,
          "cb012");
  const Landed landed = land_once(h, CUT);
  EXPECT_DOUBLE_EQ(landed.mp_paid, 0);
  EXPECT_EQ(landed.cooldown, cooldown - 2);
  EXPECT_EQ(landed.hits, (std::vector<double>{280, 100}));
  EXPECT_EQ(landed.criticals, 1u);
  EXPECT_TRUE(h.statuses(PLAYER, PREP_ATTACK).empty());
  EXPECT_EQ(h.status(PLAYER, "status.action.next_attack"), nullptr);
}

// The enemy evades the first attack of every execution, and only it.
void evade_first_attacks(ContentHarness& h) {
  h.fixture().scripted("test.first_blur", {}, {AdjustmentPhase::ATTACK}).on_before =
      [](AdjustmentPhase, const AdjustmentContext& c) {
        const bool first = c.subject().is_to(ENEMY) && c.subject().attack_index() == 0;
        return first ? RuleAdjustments{RuleAdjustment::guarantee_evade()} : RuleAdjustments{};
      };
}

// Spent by the first hit: a missed first attack passes its bonus to the
// next, which spends it; spent by the execution, the bonus is gone with the miss.
TEST(PreparationStatuses, AFirstHitPreparationWaitsForTheAttackThatHits) {
  struct Case {
    const char* status;
    std::vector<double> hits;
    bool spent;
  };
  for (const Case& c : {Case{"status.action.prep_attack_hit", {0, 140}, true},
                        Case{"status.action.prep_attack", {0, 100}, true},
                        Case{"status.action.spell_study", {0, 100}, false}}) {
    SCOPED_TRACE(c.status);
    ContentHarness h;
    evade_first_attacks(h);
    add_prep_actions(h);
    h.battle();
    h.fixture().own("test.first_blur", ENEMY);
    h.apply(c.status, PLAYER, {{"damage", 40.0}}, "prepared");
    const bool magic = std::string(c.status) == "status.action.spell_study";
    EXPECT_EQ(land_once(h, magic ? SPELL : CUT).hits, c.hits);
    EXPECT_EQ(h.status(PLAYER, c.status) == nullptr, c.spent);
  }
}

// Study triples the first direct attack of a magic action that hits, and only that.
TEST(PreparationStatuses, SpellStudyTriplesTheFirstDirectMagicAttack) {
  const Id study("status.action.spell_study");
  ContentHarness h;
  add_prep_actions(h);
  h.battle();
  h.apply(study, PLAYER, {}, "study");
  EXPECT_EQ(land_once(h, CUT).hits, (std::vector<double>{100, 100}));
  EXPECT_NE(h.status(PLAYER, study), nullptr);
  EXPECT_EQ(land_once(h, SPELL).hits, (std::vector<double>{300, 100}));
  EXPECT_EQ(h.status(PLAYER, study), nullptr);
}

// Re-applied by one source and key, a preparation takes the new progress; the
// stored magic adds up instead, two of 120 and 60 giving +180.
TEST(PreparationStatuses, ReapplicationReplacesOrAddsUp) {
  ContentHarness h;
  add_prep_actions(h);
  h.battle();
  h.apply(PREP_ATTACK, PLAYER, {{"damage", 40.0}}, "war_song");
  h.apply(PREP_ATTACK, PLAYER, {{"damage", 10.0}}, "war_song");
  ASSERT_EQ(h.statuses(PLAYER, PREP_ATTACK).size(), 1u);
  EXPECT_EQ(h.status(PLAYER, PREP_ATTACK)->charges, 1);
  const Id stored("status.action.magic_damage_stack");
  h.apply(stored, PLAYER, {{"damage", 120.0}}, "stored_magic");
  h.apply(stored, PLAYER, {{"damage", 60.0}}, "stored_magic");
  EXPECT_EQ(land_once(h, CUT).hits, (std::vector<double>{110, 100}));
  EXPECT_EQ(land_once(h, SPELL).hits, (std::vector<double>{280, 100}));
}

// The named preparations act for their own action only: an extra strike on
// every attack of RT002, a critical on every attack of RT015.
TEST(PreparationStatuses, NamedPreparationsActForTheirOwnAction) {
  struct Case {
    const char* status;
    const char* action;
    std::vector<double> hits;
    size_t criticals;
  };
  for (const Case& c : {Case{"status.action.rt002", "RT002", {100, 100, 100, 100}, 0},
                        Case{"status.action.rt015", "RT015", {200, 200}, 2}}) {
    SCOPED_TRACE(c.status);
    ContentHarness h;
    h.player_stats.set("crit_multiplier", 2.0);
    add_prep_actions(h);
    SureHitAction& named = h.action(c.action, 100);
    named.sure = false;
    named.hits = 2;
    h.battle();
    h.apply(c.status, PLAYER, {}, "shadow_preparation");
    const Landed other = land_once(h, CUT);
    EXPECT_EQ(other.hits, (std::vector<double>{100, 100}));
    EXPECT_NE(h.status(PLAYER, c.status), nullptr);
    const Landed own = land_once(h, c.action);
    EXPECT_EQ(own.hits, c.hits);
    EXPECT_EQ(own.criticals, c.criticals);
    EXPECT_EQ(h.status(PLAYER, c.status), nullptr);
  }
}

// The rally's defense carries the chain on by one spin even doing nothing
// else; the unyielding defense is free and guards by its block for the
// enemy's next action.
TEST(PreparationStatuses, DefensesThatRallyOrStandUnyielding) {
  for (const bool rally : {false, true}) {
    SCOPED_TRACE(rally);
    ContentHarness h;
    h.player_stats.set("player_chain_limit", 0);
    add_prep_actions(h);
    h.battle();
    h.engine().combat_rules.continuation_chance = 0;
    if (rally) h.apply("status.action.rt026", PLAYER, {}, "rally");
    land_once(h, WARD);
    EXPECT_EQ(h.facts(GameFact::PLAYER_CHAIN_ENDED).empty(), rally);
    EXPECT_EQ(h.status(PLAYER, "status.action.rt026"), nullptr);
  }
  ContentHarness h;
  h.enemy_actions = {ContentHarness::STRIKE};
  add_prep_actions(h);
  h.battle();
  h.apply("status.action.cb033", PLAYER, {{"block", 30.0}}, "unyielding");
  EXPECT_DOUBLE_EQ(land_once(h, WARD).mp_paid, 0);
  EXPECT_DOUBLE_EQ(h.hp_lost(PLAYER), 70);
  EXPECT_EQ(h.status(PLAYER, "status.action.cb033"), nullptr);
  EXPECT_EQ(h.status(PLAYER, "status.action.guard"), nullptr);  // gone with the enemy's action
  land_once(h, WARD);
  EXPECT_DOUBLE_EQ(h.hp_lost(PLAYER), 100);
}

// The returning strike repeats the attack action once, free; the repeat does
// not find the spent status, and the next action is a single one again.
TEST(PreparationStatuses, TheReturningStrikeRepeatsTheAttackActionOnceFree) {
  const Id returning("status.action.returning_strike");
  ContentHarness h;
  add_prep_actions(h);
  const Id quick("test.quick");
  SureHitAction& quick_action = h.action(quick, 100);  // no cooldown: it lands twice
  quick_action.hits = 2;
  quick_action.mp_cost = 40;
  h.battle();
  h.apply(returning, PLAYER, {}, "returning_strike");
  EXPECT_EQ(land_once(h, WARD).hits, std::vector<double>{});
  EXPECT_NE(h.status(PLAYER, returning), nullptr);
  const Landed repeated = land_once(h, quick);
  EXPECT_EQ(repeated.hits, (std::vector<double>{100, 100, 100, 100}));
  EXPECT_DOUBLE_EQ(repeated.mp_paid, 40);
  EXPECT_EQ(h.status(PLAYER, returning), nullptr);
  h.engine().state.player().mp = 100;
  EXPECT_EQ(land_once(h, quick).hits, (std::vector<double>{100, 100}));
}

// The MP back on the first attack's critical, of an attack or magic action.
TEST(PreparationStatuses, InsightReturnsMpOnTheFirstCritical) {
  ContentHarness h;
  h.player_stats.set("crit_multiplier", 2.0);
  add_prep_actions(h);
  h.battle();
  h.apply("status.action.prep_any", PLAYER, {{"mana_on_crit", true}, {"crit", true}}, "insight_heal");
  EXPECT_DOUBLE_EQ(land_once(h, SPELL).mp_paid, 40 - 200 * 0.05);
}

// A preparation still waiting at the end of the battle goes with it; one
// applied between battles waits for the next.
TEST(PreparationStatuses, APreparationLastsForOneBattle) {
  ContentHarness h;
  add_prep_actions(h);
  h.battle();
  h.apply(PREP_ATTACK, PLAYER, {{"damage", 40.0}}, "war_song");
  h.win();
  EXPECT_EQ(h.status(PLAYER, PREP_ATTACK), nullptr);
  h.apply(PREP_ATTACK, PLAYER, {{"damage", 40.0}}, "prepared");
  h.rematch();
  EXPECT_EQ(land_once(h, CUT).hits, (std::vector<double>{140, 100}));
}

}  // namespace
}  // namespace wf
