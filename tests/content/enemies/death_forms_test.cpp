// Death and its avatars in battle: Death's tenths with their growth and
// thresholds met exactly or missed by a hair, the level it takes and the HP
// it annihilates, the scythe's follow-up; the shears' doubling, strike-backs
// and pressure; the hourglass's debts, flood and stolen turns; the lantern's
// mirror, healing, drive, theft and stare.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "battle/damage_debt.h"
#include "engine/game_engine.h"
#include "model/definitions/enemy_definition.h"
#include "model/values/numeric.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

AttackRequest true_hit(double amount) {
  AttackRequest request = sure_attack(amount);
  request.damage_type = AttackRequest::DamageType::TRUE_DAMAGE;
  return request;
}

const Value* enemy_progress(ContentHarness& h, const char* enemy, const char* key) {
  return h.engine().state.find_owned(ENEMY, Id(enemy))->progress.find(Id(key));
}
double progress_of(ContentHarness& h, const char* enemy, const char* key, double absent = 0) {
  const Value* held = enemy_progress(h, enemy, key);
  return held ? held->as_real() : absent;
}

void set_progress(ContentHarness& h, const char* enemy, const char* key, Value value) {
  h.run({RuleEffect::progress(h.engine().state.find_owned(ENEMY, Id(enemy))->uid, Id(key), std::move(value))});
}

// A player nothing of these battles kills in a few turns, who only waits.
void endless(ContentHarness& h) {
  h.player_stats.set("hp_max", Numeric::INF);
  h.loadout = {ContentHarness::WAIT};
}

// ---- Death ----------------------------------------------------------------

// Each newly lost tenth multiplies its numerical attributes, HP and MP by
// 10^10 with the HP fraction kept; a hit that leaves exactly 80% counts as
// the lower tenth, one a hair above does not; a hit is capped at a tenth.
TEST(Death, EachTenthLostGrowsItAndThresholdsMeetExactly) {
  struct Case {
    double before, hit;  // shares of the HP maximum
    int64_t tenths;
    bool cold_mana;
  };
  for (const Case& c : {Case{1.0, 0.1, 1, false}, Case{0.85, 0.05, 2, true}, Case{0.85, 0.049999, 1, false},
                        Case{1.0, 0.5, 1, false}}) {
    SCOPED_TRACE(testing::Message() << c.before << " " << c.hit);
    ContentHarness h;
    endless(h);
    h.battle("enemy.death");
    const double hp_max = h.stat(ENEMY, "hp_max"), atk = h.stat(ENEMY, "atk"), mp = h.mp(ENEMY);
    h.engine().state.actor(ENEMY).hp = hp_max * c.before;
    h.attack(PLAYER, ENEMY, true_hit(hp_max * c.hit));
    const double kept = c.before - std::min(c.hit, 0.1);
    EXPECT_EQ(progress_of(h, "enemy.death", "lost_tenths"), c.tenths);
    const double growth = std::pow(1e10, static_cast<double>(c.tenths));
    EXPECT_DOUBLE_EQ(h.stat(ENEMY, "hp_max"), hp_max * growth);
    EXPECT_DOUBLE_EQ(h.stat(ENEMY, "atk"), atk * growth);
    EXPECT_DOUBLE_EQ(h.mp(ENEMY), mp * growth);
    EXPECT_NEAR(h.hp(ENEMY) / h.stat(ENEMY, "hp_max"), kept, 1e-12);
    EXPECT_EQ(h.status(PLAYER, "status.death.cold_mana") != nullptr, c.cold_mana);
    if (c.hit > 0.1) {
      const Array protections = h.protections(ENEMY);
      ASSERT_EQ(protections.size(), 1u);
      EXPECT_EQ(protections[0].as_dict().at("kind").as_string(), "incoming_cap");
    }
  }
}

// HP lost outside damage is counted at the next hit: every threshold passed
// applies, the growth once with the combined exponent. Below a tenth it
// grows no more, and the killing blow brings nothing.
TEST(Death, ThresholdsPassedTogetherApplyTogether) {
  ContentHarness h;
  endless(h);
  h.battle("enemy.death");
  h.engine().state.battle.player_revivals = 2;
  const double start = h.stat(ENEMY, "hp_max");
  h.engine().state.actor(ENEMY).hp = 0.36 * start;
  h.attack(PLAYER, ENEMY, true_hit(0.01 * start));
  EXPECT_EQ(progress_of(h, "enemy.death", "lost_tenths"), 6);
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "hp_max"), start * 1e60);
  EXPECT_NE(h.status(PLAYER, "status.death.cold_mana"), nullptr);
  const EffectInstance* limit = h.status(PLAYER, "status.death.revival_limit");
  ASSERT_NE(limit, nullptr);
  EXPECT_EQ(limit->progress.at("limit").as_real(), 3.0);
  EXPECT_EQ(h.stat(ENEMY, "turn_action_count"), 3);
  h.engine().state.actor(ENEMY).hp = 0.05 * start * 1e60;
  h.attack(PLAYER, ENEMY, true_hit(0.01 * start * 1e60));
  EXPECT_EQ(progress_of(h, "enemy.death", "lost_tenths"), 9);
  const double hp_max = h.stat(ENEMY, "hp_max");
  h.attack(PLAYER, ENEMY, true_hit(0.005 * hp_max));  // a fifth of it is taken, true damage too
  EXPECT_DOUBLE_EQ(h.hp_lost(ENEMY), 0.001 * hp_max);
  EXPECT_EQ(progress_of(h, "enemy.death", "lost_tenths"), 9);
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "hp_max"), hp_max);
  h.engine().state.actor(ENEMY).hp = 1;
  h.attack(PLAYER, ENEMY, true_hit(10));
  EXPECT_FALSE(h.engine().state.battle.is_active());
}

// From 60%: each hitting strike takes a level, and executes an opponent at
// level 1; each damage dealt cuts its HP maximum by a tenth more.
TEST(Death, FromSixtyPercentItTakesLevelsAndCutsTheMaximum) {
  struct Case {
    int64_t level, after;
    bool executed;
  };
  for (const Case& c : {Case{5, 4, false}, Case{1, 1, true}}) {
    SCOPED_TRACE(c.level);
    ContentHarness h;
    endless(h);
    h.player_stats.set("hp_max", 1e300);
    h.battle("enemy.death");
    h.engine().state.level = c.level;
    h.engine().state.experience = 10;
    set_progress(h, "enemy.death", "lost_tenths", int64_t{4});
    h.attack(ENEMY, PLAYER, sure_attack(1));
    EXPECT_EQ(h.engine().state.level, c.after);
    EXPECT_EQ(h.facts(GameFact::DIED).size(), c.executed ? 1u : 0u);
    if (c.executed) continue;
    EXPECT_EQ(h.engine().state.experience, 0);
    EXPECT_DOUBLE_EQ(h.stat(PLAYER, "hp_max"), 0.9e300);
  }
}

// From 20%: each round's end takes 35% of the opponent's current HP.
TEST(Death, FromTwentyPercentEachRoundTakesAThirdOfTheHp) {
  ContentHarness h;
  h.player_stats.set("hp_max", 1e6);
  h.battle("enemy.death");
  set_progress(h, "enemy.death", "lost_tenths", int64_t{8});
  h.engine().state.actor(PLAYER).hp = 1000;
  h.engine().state.actor(ENEMY).actions = {};
  h.spin();
  EXPECT_NEAR(h.hp(PLAYER), 650, 1e-9);
}

// The final scythe gives one more action and one single spin when a shield
// broke during it; none when nothing broke.
TEST(Death, TheFinalScytheFollowsUpOnABrokenShield) {
  for (bool shielded : {false, true}) {
    SCOPED_TRACE(shielded);
    ContentHarness h;
    endless(h);
    h.player_stats.set("hp_max", 1e300);
    h.battle("enemy.death");
    if (shielded) h.apply("status.common.damage_shield", PLAYER, {{"remaining", 1.0}});
    set_progress(h, "enemy.death", "actions_used", int64_t{4});  // the scythe's turn
    h.spin();
    EXPECT_EQ(h.facts(GameFact::SHIELD_BROKEN).size(), shielded ? 1u : 0u);
    EXPECT_EQ(h.facts(GameFact::ENEMY_ACTION_STARTED).size(), shielded ? 2u : 1u);
    EXPECT_EQ(h.status(PLAYER, "status.death.single_spin") != nullptr, shielded);
  }
}

// The bell and the shears' execution take a target they leave alive below
// their share of its HP maximum (a tenth, 35%), not one at the share.
TEST(DeathActions, ExecutionsTakeATargetLeftBelowTheirShare) {
  struct Case {
    const char* action;
    double atk, hp_max, hp;
    bool executed;
  };
  const Case cases[] = {{"enemy_action.death_zero_bell", 0, 1000, 350, false},  // 250 leaves 10%
                        {"enemy_action.death_zero_bell", 0, 1000, 349, true},
                        {"enemy_action.death_shears_execute", 65, 600, 600, false},  // 390 leaves 35%
                        {"enemy_action.death_shears_execute", 66, 600, 600, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.action << " " << c.atk << " " << c.hp);
    ContentHarness h;
    h.enemy_actions = {c.action};
    h.enemy_stats.set("atk", c.atk);
    h.player_stats.set("hp_max", c.hp_max);
    h.battle();
    h.engine().state.actor(PLAYER).hp = c.hp;
    h.spin();
    EXPECT_EQ(h.facts(GameFact::DIED).size(), c.executed ? 1u : 0u);
  }
}

// Each reaping strike that leaves the target alive cuts its HP maximum by a
// tenth and takes one of its blessings away.
TEST(DeathActions, ThePaleReapingCutsAndTakesABlessingPerStrike) {
  ContentHarness h;
  h.enemy_actions = {"enemy_action.pale_reaping"};
  h.enemy_stats.set("atk", 0);
  h.battle();
  for (const char* key : {"first", "second", "third"})
    h.apply("status.action.frost_armor", PLAYER, {{"amount", 0.0}}, Id(key), PLAYER, std::string("armor_") + key);
  h.spin();
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "hp_max"), 1000 * 0.9 * 0.9);
  EXPECT_EQ(h.statuses(PLAYER, "status.action.frost_armor").size(), 1u);
}

// Each severing hit silences the target and seals one of its loadout
// actions, never one already sealed; auxiliary actions are never sealed.
TEST(DeathActions, TheSeverSoulSealsADifferentActionEachTime) {
  for (bool eligible : {true, false}) {
    SCOPED_TRACE(eligible);
    ContentHarness h;
    h.loadout = eligible ? std::vector<Id>{ContentHarness::STRIKE, ContentHarness::BOLT}
                         : std::vector<Id>{ContentHarness::IDLE};
    h.player_stats.set("hp_max", 1e9);
    h.enemy_actions = {ContentHarness::WAIT, "enemy_action.death_sever_soul"};  // owned, not yet used
    h.battle();
    for (int hit = 0; hit < 2; ++hit)
      h.run({RuleEffect::execute_triggered_free("enemy_action.death_sever_soul", ENEMY, PLAYER)});
    EXPECT_EQ(h.statuses(PLAYER, "status.death.dead_silence").size(), 1u);
    const std::vector<const EffectInstance*> seals = h.statuses(PLAYER, "status.death.seal_action");
    ASSERT_EQ(seals.size(), eligible ? 2u : 0u);
    if (eligible) {
      EXPECT_NE(seals[0]->progress.at("action_id"), seals[1]->progress.at("action_id"));
    }
  }
}

// ---- The shears -----------------------------------------------------------

// Every finished action doubles its numerical attributes, HP and MP and its
// damage factor; its block ratios stay as they are.
TEST(DeathShears, EachFinishedActionDoublesItButNotItsBlock) {
  ContentHarness h;
  endless(h);
  h.battle("enemy.death_shears");
  const double atk = h.stat(ENEMY, "atk"), hp_max = h.stat(ENEMY, "hp_max");
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "physical_block_ratio"), 0.45);
  for (int i = 0; i < 3; ++i) h.spin();
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "atk"), 8 * atk);
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "hp_max"), 8 * hp_max);
  EXPECT_DOUBLE_EQ(h.hp(ENEMY), 8 * hp_max);
  EXPECT_DOUBLE_EQ(progress_of(h, "enemy.death_shears", "damage_factor"), 8.0);
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "physical_block_ratio"), 0.45);
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "magical_block_ratio"), 0.45);
  EXPECT_NE(h.status(PLAYER, "status.death.pressure"), nullptr);
}

// Grown past the reals, it goes on and saves: its values are infinite, its
// damage factor too, and a checkpoint of the battle loads to the same bytes.
TEST(DeathShears, GrownPastTheRealsItStillPlaysAndSaves) {
  ContentHarness h;
  endless(h);
  h.battle("enemy.death_shears");
  h.engine().state.actor(ENEMY).stats.numerical_scale = 1e308;
  set_progress(h, "enemy.death_shears", "damage_factor", 1e308);
  h.engine().rebuild();
  for (int i = 0; i < 3; ++i) {
    h.spin();
    ASSERT_TRUE(h.engine().state.battle.is_active()) << i;
    EXPECT_TRUE(checkpoint_round_trips(h.engine())) << i;
  }
  EXPECT_EQ(h.stat(ENEMY, "atk"), Numeric::INF);
  EXPECT_EQ(progress_of(h, "enemy.death_shears", "damage_factor"), Numeric::INF);
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "physical_block_ratio"), 0.45);
}

// A damage fact with no HP maximum counts as no share lost, not as an
// endless one that would strike back.
TEST(DeathShears, ALossOfNoMaximumCountsAsNone) {
  ContentHarness h;
  h.battle("enemy.death_shears");
  const ContentDefinition* shears = h.engine().registry.find(Id("enemy.death_shears"));
  ContentInstance instance;
  instance.owner_id = ENEMY;
  Rng generator(1);
  RuleContext context(instance, nullptr, StatMap(), generator);
  context.hp = 1;
  context.opponent_id = PLAYER;
  const GameFact fact(GameFact::DAMAGE_DEALT, Dict{{"actor_id", "player"},
                                                    {"target_id", "enemy"},
                                                    {"effective_hp_loss", 10.0},
                                                    {"target_hp_max", 0.0}});
  const EffectList effects = shears->react(fact, context);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0]->kind, RuleEffect::Kind::SET_PROGRESS);
}

// Each fifth of its HP maximum lost strikes back once, for free and without
// a cooldown, the rest carried over; the strike-back doubles it too.
TEST(DeathShears, EveryFifthLostStrikesBackOnce) {
  ContentHarness h;
  endless(h);
  h.battle("enemy.death_shears");
  const double hp_max = h.stat(ENEMY, "hp_max");
  h.attack(PLAYER, ENEMY, true_hit(0.5 * hp_max));  // capped at 15%
  EXPECT_DOUBLE_EQ(h.hp_lost(ENEMY), 0.15 * hp_max);
  EXPECT_NEAR(progress_of(h, "enemy.death_shears", "injury"), 0.15, 1e-12);
  EXPECT_TRUE(h.facts(GameFact::ACTION_FINISHED).empty());
  h.attack(PLAYER, ENEMY, true_hit(0.15 * hp_max));
  EXPECT_NEAR(progress_of(h, "enemy.death_shears", "injury"), 0.10, 1e-12);
  const std::vector<FactRef> finished = h.facts(GameFact::ACTION_FINISHED);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished.front()->subject.action_id(), Id("enemy_action.thread_shears"));
  EXPECT_EQ(h.engine().state.battle.enemy_cooldowns.get(Id("enemy_action.thread_shears")), 0);
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "hp_max"), 2 * hp_max);
  EXPECT_DOUBLE_EQ(progress_of(h, "enemy.death_shears", "damage_factor"), 2.0);
}

// The end of round 5 gives it a second action a turn; later rounds nothing more.
TEST(DeathShears, FromRoundSixItActsTwice) {
  ContentHarness h;
  endless(h);
  h.battle("enemy.death_shears");
  h.engine().state.battle.round_number = 5;  // the round the spin ends
  h.spin();
  EXPECT_EQ(progress_of(h, "enemy.death_shears", "extra_actions"), 1);
  EXPECT_EQ(h.stat(ENEMY, "turn_action_count"), 2);
  h.engine().state.battle.round_number = 10;
  h.spin();
  EXPECT_EQ(progress_of(h, "enemy.death_shears", "extra_actions"), 1);
}

// The frenzy sets the HP maximum to the HP a strike leaves below 45%.
TEST(DeathShears, TheFrenzyCutsTheMaximumToWhatIsLeft) {
  for (double hp : {10000.0, 4000.0}) {
    SCOPED_TRACE(hp);
    ContentHarness h;
    h.enemy_actions = {"enemy_action.death_frenzied_shears"};
    h.player_stats.set("hp_max", 10000);
    h.battle();
    h.engine().state.actor(PLAYER).hp = hp;
    h.spin();
    if (hp == 10000.0)
      EXPECT_DOUBLE_EQ(h.stat(PLAYER, "hp_max"), 10000);
    else
      EXPECT_NEAR(h.stat(PLAYER, "hp_max"), h.hp(PLAYER), 1e-6);
  }
}

// ---- The hourglass --------------------------------------------------------

// 70% of a hit becomes a debt; the first damaging hit of its next execution
// keeps 60% of it, later hits of that execution nothing more.
TEST(DeathHourglass, ItsDebtsShrinkAtItsFirstHitOfEachExecution) {
  ContentHarness h;
  endless(h);
  h.battle("enemy.death_hourglass");
  h.attack(PLAYER, ENEMY, true_hit(1000));
  EXPECT_DOUBLE_EQ(h.hp_lost(ENEMY), 300);
  EXPECT_DOUBLE_EQ(DamageDebt::pending(h.engine().state, ENEMY), 700);
  h.spin();  // three cuts of one execution
  EXPECT_EQ(h.hits_on(PLAYER).size(), 3u);
  EXPECT_NEAR(DamageDebt::pending(h.engine().state, ENEMY), 420, 1e-9);
}

// The flood strikes twice for 175% of ATK and a twentieth of the pool
// (thrice against a bodiless opponent), then clears the pool.
TEST(DeathHourglass, TheFloodPoursOutThePool) {
  ContentHarness h;
  endless(h);
  h.battle("enemy.death_hourglass");
  h.attack(PLAYER, ENEMY, true_hit(1e6 / 0.7));
  ASSERT_NEAR(DamageDebt::pending(h.engine().state, ENEMY), 1e6, 1e-3);
  set_progress(h, "enemy.death_hourglass", "actions_used", int64_t{1});
  h.spin();
  const std::vector<double> hits = h.hits_on(PLAYER);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_NEAR(hits[0], 3 * (1.75 * 40000 + 0.05 * 1e6), 1e-3);
  EXPECT_NEAR(hits[1], hits[0], 1e-3);
  EXPECT_EQ(DamageDebt::pending(h.engine().state, ENEMY), 0);
}

// Every fifth round adds an action a turn.
TEST(DeathHourglass, EveryFifthRoundAddsAnAction) {
  ContentHarness h;
  endless(h);
  h.battle("enemy.death_hourglass");
  for (int64_t round : {5, 6, 10}) {
    h.engine().state.battle.round_number = round;
    h.spin();
  }
  EXPECT_EQ(progress_of(h, "enemy.death_hourglass", "extra_actions"), 2);
  EXPECT_EQ(h.stat(ENEMY, "turn_action_count"), 3);
}

// A cut puts one of the target's wheel actions that is not auxiliary back to
// cooling for a spin, raising a cooldown to it and never past it; a stolen
// turn needs a cooling wheel action, auxiliary ones included, or a debuff.
TEST(DeathHourglass, ItsCutsCoolForASpinAndItsThiefNeedsACoolingAction) {
  struct Case {
    int64_t before;  // the strike's cooldown; -1 for none
    int cuts;        // executions, three hits each
    int64_t after;
  };
  for (const Case& c : {Case{-1, 1, 1}, Case{-1, 3, 1}, Case{0, 2, 1}, Case{2, 2, 2}}) {
    SCOPED_TRACE(testing::Message() << c.before << " " << c.cuts);
    ContentHarness h;
    endless(h);
    h.loadout = {ContentHarness::IDLE, ContentHarness::STRIKE};
    h.battle("enemy.death_hourglass");
    h.engine().state.battle.cooldowns = {};
    if (c.before >= 0) h.engine().state.battle.cooldowns.set(ContentHarness::STRIKE, c.before);
    for (int i = 0; i < c.cuts; ++i)
      h.run({RuleEffect::execute_triggered_free("enemy_action.hourglass_cut", ENEMY, PLAYER)});
    EXPECT_EQ(h.engine().state.battle.cooldowns.get(ContentHarness::STRIKE), c.after);
  }
  ContentHarness h;
  endless(h);
  h.loadout = {ContentHarness::IDLE, ContentHarness::STRIKE};
  h.battle("enemy.death_hourglass");
  for (bool cooling : {false, true}) {
    SCOPED_TRACE(cooling);
    h.engine().state.battle.cooldowns = {};
    if (cooling) h.engine().state.battle.cooldowns.set(ContentHarness::IDLE, 2);
    h.run({RuleEffect::execute_triggered_free("enemy_action.death_steal_turn", ENEMY, PLAYER)});
    EXPECT_EQ(h.status(PLAYER, "status.death.skip_turn") != nullptr, cooling);
  }
}

// The thief takes no turn right after one it took: the round after a steal
// it leaves the next turn alone, later rounds and the same round steal again.
TEST(DeathHourglass, ItNeverStealsTwoTurnsRunning) {
  struct Case {
    int64_t stolen_round;  // the last steal; 0 for none
    bool steals;
  };
  for (const Case& c : {Case{0, true}, Case{4, false}, Case{3, true}, Case{5, true}}) {
    SCOPED_TRACE(c.stolen_round);
    ContentHarness h;
    endless(h);
    h.loadout = {ContentHarness::IDLE, ContentHarness::STRIKE};
    h.battle("enemy.death_hourglass");
    h.engine().state.battle.round_number = 5;
    h.engine().state.battle.cooldowns = {};
    h.engine().state.battle.cooldowns.set(ContentHarness::IDLE, 2);
    if (c.stolen_round > 0) set_progress(h, "enemy.death_hourglass", "stolen_round", c.stolen_round);
    h.run({RuleEffect::execute_triggered_free("enemy_action.death_steal_turn", ENEMY, PLAYER)});
    EXPECT_EQ(h.status(PLAYER, "status.death.skip_turn") != nullptr, c.steals);
    EXPECT_EQ(progress_of(h, "enemy.death_hourglass", "stolen_round"), c.steals ? 5 : c.stolen_round);
  }
}

// Against a foe it cannot hurt, an hourglass acting nine times a turn once
// cooled the wheel faster than landings could tick it and stole every turn,
// so the fight never ended. Now no wheel action cools for more than a spin
// and every stolen turn is followed by one the player spins.
TEST(DeathHourglass, AnAcceleratedHourglassNeverLocksTheWheel) {
  ContentHarness h;
  endless(h);
  h.loadout = {ContentHarness::IDLE, ContentHarness::STRIKE};
  h.battle("enemy.death_hourglass");
  set_progress(h, "enemy.death_hourglass", "extra_actions", int64_t{8});
  bool stolen_before = false;
  int spun = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    spun += stolen_before ? 0 : 1;
    h.spin();
    for (const auto& [action, left] : h.engine().state.battle.cooldowns) EXPECT_LE(left, 1) << action.str();
    const bool stolen = h.status(PLAYER, "status.death.skip_turn") != nullptr;
    EXPECT_FALSE(stolen && stolen_before);
    stolen_before = stolen;
  }
  EXPECT_GE(spun, 6);
}

// The shears deal ten times their damage to an opponent without a body or
// in one below level 46, the hourglass three times below level 25.
TEST(DeathAvatars, TheirDamageGrowsAgainstLowBodies) {
  struct Case {
    const char* enemy;
    const char* body;
    double factor;
  };
  const Case cases[] = {{"enemy.death_shears", "enemy.body_46", 1}, {"enemy.death_shears", "enemy.body_45", 10},
                        {"enemy.death_shears", "", 10},             {"enemy.death_hourglass", "enemy.body_25", 1},
                        {"enemy.death_hourglass", "enemy.body_24", 3}, {"enemy.death_hourglass", "", 3}};
  double plain = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.enemy << " " << c.body);
    ContentHarness h;
    endless(h);
    for (int64_t level : {24, 25, 45, 46})
      h.fixture().content.define<EnemyDefinition>("enemy.body_" + std::to_string(level)).level = level;
    h.battle(c.enemy);
    h.engine().state.actor(PLAYER).body_id = Id(c.body);
    h.engine().rebuild();
    h.spin();
    const std::vector<double> hits = h.hits_on(PLAYER);
    ASSERT_FALSE(hits.empty());
    if (c.factor == 1) plain = hits.front();
    EXPECT_NEAR(hits.front(), plain * c.factor, 1e-6 * plain);
  }
}

// ---- The lantern ----------------------------------------------------------

// It adds the base stats of the opponent's body to its own; no body, nothing.
TEST(DeathLantern, ItWearsTheBaseStatsOfItsOpponentsBody) {
  for (const char* body : {"", "enemy.ogre_chieftain"}) {
    SCOPED_TRACE(body);
    ContentHarness h;
    endless(h);
    h.battle("enemy.death_lantern");  // no rewards wait after it
    h.win();
    h.engine().state.actor(PLAYER).body_id = Id(body);
    h.next_battle("enemy.death_lantern");
    EXPECT_DOUBLE_EQ(h.stat(ENEMY, "hp_max"), std::string(body).empty() ? 80000 : 80000 + 45000);
  }
}

// Every damage it deals heals it by the HP the target lost, none of what a
// shield took; every finished action multiplies its ATK by 1.1.
TEST(DeathLantern, ItHealsByTheHpItTakesAndDrivesOn) {
  ContentHarness h;
  h.player_stats.set("hp_max", 1e9);
  h.battle("enemy.death_lantern");
  h.engine().state.actor(ENEMY).hp = 1000;
  const double atk = h.stat(ENEMY, "atk");
  h.apply("status.common.damage_shield", PLAYER, {{"remaining", 0.6 * atk}});
  h.spin();
  const std::vector<double> hits = h.hits_on(PLAYER);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_DOUBLE_EQ(h.hp(ENEMY), 1000 + hits[0] + hits[1]);
  EXPECT_DOUBLE_EQ(hits[0], 0);
  EXPECT_DOUBLE_EQ(progress_of(h, "enemy.death_lantern", "attack_factor"), 1.1);
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "atk"), atk * 1.1);
}

// Each black lamp that hits takes a quarter of what is left of the largest
// base attribute, an earlier one winning a tie.
TEST(DeathLantern, TheBlackLampStealsFromTheLargestAttribute) {
  ContentHarness h;
  h.player_stats.set("hp_max", 1e9);
  h.player_stats.set("strength", 100);
  h.player_stats.set("intelligence", 300);
  h.player_stats.set("agility", 300);
  h.battle("enemy.death_lantern");
  std::vector<double> stolen;
  for (int lamp = 0; lamp < 2; ++lamp) {
    set_progress(h, "enemy.death_lantern", "actions_used", int64_t{1});
    h.engine().state.battle.enemy_cooldowns = {};
    h.spin();
  }
  EXPECT_DOUBLE_EQ(progress_of(h, "enemy.death_lantern", "stolen_intelligence"), 75);
  EXPECT_DOUBLE_EQ(progress_of(h, "enemy.death_lantern", "stolen_agility"), 75);
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "agility"), 225);
  EXPECT_EQ(h.statuses(ENEMY, "status.death.drain_trait").size(), 2u);
  EXPECT_TRUE(checkpoint_round_trips(h.engine()));
}

// A stare broken by exactly a fifth of the HP maximum it began with strikes
// back with a free scythe.
TEST(DeathLantern, ABrokenStareStrikesBackWithTheScythe) {
  ContentHarness h;
  h.player_stats.set("hp_max", 1e9);
  h.battle("enemy.death_lantern");
  set_progress(h, "enemy.death_lantern", "actions_used", int64_t{2});
  h.spin();  // the stare begins
  EXPECT_EQ(h.hits_on(PLAYER).size(), 0u);
  h.attack(PLAYER, ENEMY, true_hit(0.2 * h.stat(ENEMY, "hp_max")));
  EXPECT_EQ(h.facts(GameFact::ACTION_WINDUP_INTERRUPTED).size(), 1u);
  EXPECT_EQ(h.hits_on(PLAYER).size(), 2u);
}

}  // namespace
}  // namespace wf
