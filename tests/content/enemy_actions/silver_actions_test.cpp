// The abyss lord's silver actions and its mist form's in battle: the stars
// broken into an opening, the sword rain's growing pierce, the throne's
// verdict on shields, the divinity that breaks at half HP, the reforged
// shield; the mist's rings and their rebuilding, the zero-star broken by
// five hits, the devouring of shields, the renewal, the echo of long
// chains, the cuts, the siphon, the tide and the adaptation to one kind of
// blow; the mist entity's seven turns; and the previews of these strikes and
// the witch's, worn by the player.
#include <gtest/gtest.h>

#include <cmath>

#include "model/definitions/action_definition.h"
#include "support/action_preview_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

std::vector<double> rounded_hits(std::vector<double> hits) {
  for (double& hit : hits) hit = std::round(hit);
  return hits;
}

const Dict& silver_progress(ContentHarness& h, Id action) {
  return h.engine().state.find_owned(ENEMY, action)->progress;
}

AttackRequest typed_blow(double amount, AttackRequest::DamageType type) {
  AttackRequest hit = sure_attack(amount);
  hit.damage_type = type;
  return hit;
}

// An enemy with the mana the mist's actions cost, against a player who lasts.
void mist_battle(ContentHarness& h) {
  h.enemy_stats.set("mp_max", 1e6);
  h.player_stats.set("hp_max", 1e9);
  h.battle();
}

// At exactly half its HP it awakens once: the stance, and its active
// actions two cooler (one that had no cooldown gets an entry of 0); above
// half, or a second time, nothing.
TEST(SilverActions, TheDivinityBreaksOnceAtHalfHp) {
  struct Case {
    double blow;
    bool awakened;
  };
  for (const Case& c : {Case{50000, true}, Case{49999, false}}) {
    SCOPED_TRACE(c.blow);
    ContentHarness h;
    h.enemy_actions = {ContentHarness::STRIKE};
    h.enemy_passives = {"enemy_action.broken_divinity"};
    h.battle();
    const CountMap& cooldowns = h.engine().state.battle.enemy_cooldowns;
    h.attack(PLAYER, ENEMY, sure_attack(c.blow));
    EXPECT_EQ(h.statuses(ENEMY, "status.silver.broken_divinity").size(), c.awakened ? 1u : 0u);
    EXPECT_EQ(cooldowns.contains(ContentHarness::STRIKE), c.awakened);
    h.attack(PLAYER, ENEMY, sure_attack(1000));
    EXPECT_EQ(h.statuses(ENEMY, "status.silver.broken_divinity").size(), 1u);
    EXPECT_EQ(h.facts(GameFact::STATUS_APPLIED).empty(), c.awakened);
    EXPECT_EQ(cooldowns.get(ContentHarness::STRIKE), 0);
  }
}

// Every slash that lands pierces 15% more of the target's block for the
// slashes after it.
TEST(SilverActions, TheSwordRainPiercesDeeperWithEachLandedSlash) {
  ContentHarness h;
  h.enemy_actions = {"enemy_action.silver_sword_rain"};
  h.player_stats.set("hp_max", 1e6);
  h.player_stats.set("physical_block_ratio", 0.6);
  h.battle();
  h.spin();
  EXPECT_EQ(rounded_hits(h.hits_on(PLAYER)), (std::vector<double>{40, 55, 70, 85, 100, 100}));
}

// The verdict's first blow only wears down shields (600 of them); the
// second, true damage, meets what is left.
TEST(SilverActions, TheThroneVerdictBreaksShieldsThenStrikes) {
  struct Case {
    double shield;
    double hp_lost;
    double shield_left;
  };
  for (const Case& c : {Case{0, 1500, 0}, Case{1000, 1100, 0}, Case{3000, 0, 900}}) {
    SCOPED_TRACE(c.shield);
    ContentHarness h;
    h.enemy_actions = {"enemy_action.throne_verdict"};
    h.player_stats.set("hp_max", 10000);
    h.battle();
    if (c.shield > 0) h.apply("status.common.damage_shield", PLAYER, {{"remaining", c.shield}});
    h.spin();
    EXPECT_EQ(h.hp_lost(PLAYER), c.hp_lost);
    const EffectInstance* shield = h.status(PLAYER, "status.common.damage_shield");
    EXPECT_EQ(shield ? shield->progress.at("remaining").as_real() : 0.0, c.shield_left);
  }
}

// Half of what a chain took becomes one shield balance; breaking it costs a
// fifth of the MP maximum.
TEST(SilverActions, TheReforgedShieldGrowsFromEachChain) {
  ContentHarness h;
  h.enemy_passives = {"enemy_action.silver_reforging"};
  h.loadout = {ContentHarness::STRIKE};
  h.player_stats.set("atk", 1000);
  h.battle();
  h.spin();
  EXPECT_EQ(silver_progress(h, "enemy_action.silver_reforging").at("shield").as_real(), 500);
  h.attack(PLAYER, ENEMY, sure_attack(800));
  EXPECT_EQ(h.hp_lost(ENEMY), 300);
  EXPECT_EQ(h.facts(GameFact::SHIELD_BROKEN).size(), 1u);
  EXPECT_EQ(h.mp(ENEMY), 80);
}

// A hit of a tenth of its HP maximum while the stars wind up breaks them:
// the opening at once.
TEST(SilverActions, TheFallingStarsBreakIntoAnOpening) {
  ContentHarness h;
  h.enemy_actions = {"enemy_action.falling_stars"};
  h.player_stats.set("hp_max", 1e9);
  h.battle();
  h.spin();
  EXPECT_TRUE(h.hits_on(PLAYER).empty());
  h.attack(PLAYER, ENEMY, sure_attack(10000));
  const EffectInstance* opening = h.status(ENEMY, "status.silver.exposed");
  ASSERT_NE(opening, nullptr);
  EXPECT_EQ(opening->effect_key, Id("interrupted_opening"));
  EXPECT_EQ(h.facts(GameFact::ACTION_WINDUP_INTERRUPTED).size(), 1u);
}

// Three rings stop three hits whole; then 60% reduction and ATK ×2.5; two
// turn ends without rings (an empty slot counts) bring them back with one
// more action a turn, never more than two.
TEST(SilverActions, TheRingsBreakAndComeBack) {
  ContentHarness h;
  h.enemy_passives = {"enemy_action.mist_rings"};
  mist_battle(h);
  std::vector<double> taken, atk;
  for (int i = 0; i < 4; ++i) {
    atk.push_back(h.stat(ENEMY, "atk"));
    h.attack(PLAYER, ENEMY, sure_attack(1000));
    taken.push_back(std::round(h.hp_lost(ENEMY)));
    if (i == 2) {
      ASSERT_EQ(h.facts(GameFact::SHIELD_BROKEN).size(), 1u);
    }
  }
  EXPECT_EQ(taken, (std::vector<double>{0, 0, 0, 400}));
  EXPECT_EQ(atk, (std::vector<double>{100, 150, 200, 250}));
  for (int rebuild = 1; rebuild <= 3; ++rebuild) {
    SCOPED_TRACE(rebuild);
    h.engine().state.find_owned(ENEMY, "enemy_action.mist_rings")->edit_progress().set("remaining", 0.0);
    h.engine().rebuild();
    h.spin();  // one empty slot (two from the second rebuild on)
    if (rebuild == 1) h.spin();
    EXPECT_EQ(silver_progress(h, "enemy_action.mist_rings").at("remaining").as_real(), 3.0);
    EXPECT_EQ(h.stat(ENEMY, "turn_action_count"), 1 + std::min(rebuild, 2));
  }
}

// Five direct hits while it charges break the zero-star, rings included,
// and the rings are gone at once.
TEST(SilverActions, FiveHitsBreakTheZeroStarAndItsRings) {
  ContentHarness h;
  h.enemy_actions = {"enemy_action.stars_zero"};
  h.enemy_passives = {"enemy_action.mist_rings"};
  mist_battle(h);
  h.spin();
  for (int hit = 0; hit < 4; ++hit) h.attack(PLAYER, ENEMY, sure_attack(1000));
  EXPECT_TRUE(h.engine().state.find_owned(ENEMY, "enemy_action.stars_zero")->progress.contains("windup") ||
              h.facts(GameFact::ACTION_WINDUP_INTERRUPTED).empty());
  h.engine().state.find_owned(ENEMY, "enemy_action.mist_rings")->edit_progress().set("remaining", 3.0);
  h.engine().rebuild();
  h.attack(PLAYER, ENEMY, sure_attack(1000));  // the fifth, on a ring
  EXPECT_EQ(h.hp_lost(ENEMY), 0);
  EXPECT_EQ(h.facts(GameFact::ACTION_WINDUP_INTERRUPTED).size(), 1u);
  EXPECT_EQ(silver_progress(h, "enemy_action.mist_rings").at("remaining").as_real(), 0.0);
}

// The devouring takes only shields, and heals 12% only when it ate some.
TEST(SilverActions, TheDevouringFeedsOnShieldsAlone) {
  for (double shield : {0.0, 5000.0}) {
    SCOPED_TRACE(shield);
    ContentHarness h;
    h.enemy_actions = {"enemy_action.mist_devour"};
    mist_battle(h);
    h.engine().state.actor(ENEMY).hp = 50000;
    if (shield > 0) h.apply("status.common.damage_shield", PLAYER, {{"remaining", shield}});
    h.spin();
    EXPECT_EQ(h.hp_lost(PLAYER), 0);
    EXPECT_EQ(h.hp(ENEMY), shield > 0 ? 62000 : 50000);
  }
}

// Every third turn end: cleansed, 20% HP and 30% MP back, the blessing.
TEST(SilverActions, TheRenewalComesEveryThirdTurn) {
  ContentHarness h;
  h.enemy_passives = {"enemy_action.mist_renewal"};
  mist_battle(h);
  h.engine().state.actor(ENEMY).hp = 10000;
  h.engine().state.actor(ENEMY).mp = 0;
  h.apply("status.enemy.poison", ENEMY, {{"amount", 1.0}});
  h.spin();
  h.spin();
  EXPECT_EQ(h.status(ENEMY, "status.silver.mist_blessing"), nullptr);
  h.spin();
  EXPECT_EQ(h.status(ENEMY, "status.enemy.poison"), nullptr);
  EXPECT_NE(h.status(ENEMY, "status.silver.mist_blessing"), nullptr);
  EXPECT_NEAR(h.hp(ENEMY), 10000 - 2 + 20000, 2);
  EXPECT_EQ(h.mp(ENEMY), 300000);
}

// A chain of four spins or more is answered once with 3 ATK + 4% HP maximum.
TEST(SilverActions, TheEchoAnswersLongChains) {
  for (int64_t spins : {3, 4}) {
    SCOPED_TRACE(spins);
    ContentHarness h;
    h.enemy_passives = {"enemy_action.mist_echo"};
    h.battle();
    h.run({RuleEffect::publish(std::make_shared<GameFact>(GameFact::PLAYER_CHAIN_ENDED,
                                                          Dict{{"actor_id", "player"}, {"spins", spins}}))});
    EXPECT_EQ(h.hits_on(PLAYER), spins >= 4 ? std::vector<double>{340} : std::vector<double>{});
  }
}

// The shift curses the target and gives its last action two more turns of
// cooldown, or a cooldown of two where it had none.
TEST(SilverActions, TheAxisShiftLengthensTheLastAction) {
  ContentHarness h;
  h.enemy_actions = {"enemy_action.axis_shift"};
  h.loadout = {ContentHarness::STRIKE};
  mist_battle(h);
  h.spin();
  EXPECT_NE(h.status(PLAYER, "status.silver.mist_curse"), nullptr);
  EXPECT_EQ(h.engine().state.battle.cooldowns.get(ContentHarness::STRIKE), 2);
}

// The fourth physical hit in a row is halved; a magical one is whole and
// starts a new count; a miss changes nothing.
TEST(SilverActions, TheMistAdaptsToOneKindOfBlow) {
  using enum AttackRequest::DamageType;
  ContentHarness h;
  h.enemy_passives = {"enemy_action.mist_adaptation"};
  h.battle();
  std::vector<double> taken;
  for (auto type : {PHYSICAL, PHYSICAL, PHYSICAL, PHYSICAL, MAGICAL, MAGICAL, MAGICAL, MAGICAL}) {
    h.attack(PLAYER, ENEMY, typed_blow(1000, type));
    taken.push_back(h.hp_lost(ENEMY));
  }
  EXPECT_EQ(taken, (std::vector<double>{1000, 1000, 1000, 500, 1000, 1000, 1000, 500}));
  EXPECT_EQ(silver_progress(h, "enemy_action.mist_adaptation").at("same_type_hits").as_int(), 3);
}

// The cuts of the orbit: the third, true, cannot be evaded.
TEST(SilverActions, OnlyTheTrueCutCannotBeEvaded) {
  ContentHarness h;
  h.enemy_actions = {"enemy_action.orbit_cut"};
  h.player_stats.set("evade_chance", 1.0);
  mist_battle(h);
  h.spin();
  EXPECT_EQ(rounded_hits(h.hits_on(PLAYER)), (std::vector<double>{0, 0, 400}));
}

// The tide brings back 35% of what is missing, and hides the mist.
TEST(SilverActions, TheTideHealsWhatIsMissing) {
  ContentHarness h;
  h.enemy_actions = {"enemy_action.mist_tide"};
  mist_battle(h);
  h.engine().state.actor(ENEMY).hp = 40000;
  h.spin();
  EXPECT_EQ(h.hp(ENEMY), 40000 + 21000);
  EXPECT_NE(h.status(ENEMY, "status.silver.mist_hidden"), nullptr);
}

// The siphon takes at most what the target has and gives back what it took.
TEST(SilverActions, TheSiphonGivesBackWhatItTook) {
  for (double mp : {100.0, 5.0, 0.0}) {
    SCOPED_TRACE(mp);
    ContentHarness h;
    h.enemy_actions = {"enemy_action.mist_siphon"};
    mist_battle(h);
    h.engine().state.actor(ENEMY).mp = 0;
    h.engine().state.actor(PLAYER).mp = mp;
    h.spin();
    const double taken = std::min(mp, 15.0);
    EXPECT_EQ(h.mp(PLAYER), mp - taken);
    EXPECT_EQ(h.mp(ENEMY), taken);
  }
}

// The mist entity's seven turns: its actions in order, the zero-star twice
// (the first slot charges it, the next round's releases it), then again.
TEST(SilverActions, TheMistEntityTakesItsSevenTurns) {
  ContentHarness h;
  h.player_stats.set("hp_max", 1e12);
  h.battle("enemy.mist_entity");
  std::vector<Id> started;
  for (int turn = 0; turn < 8; ++turn) {
    h.spin();
    for (const FactRef& fact : h.facts(GameFact::ENEMY_ACTION_STARTED))
      started.push_back(fact->subject.action_id());
  }
  const Id stars("enemy_action.stars_zero"), orbit("enemy_action.orbit_cut");
  EXPECT_EQ(started,
            (std::vector<Id>{orbit, "enemy_action.axis_shift", "enemy_action.mist_siphon",
                             "enemy_action.mist_devour", "enemy_action.mist_tide", stars, stars, orbit}));
}

}  // namespace
}  // namespace wf

namespace wf {
namespace {

// Worn as body actions by the player: each preview shows what the landing
// then strikes for, and rolls nothing (the sword rain counts no slash as
// landed before it lands).
TEST(SilverActions, PreviewsAgreeWithTheirLandingsAndRollNothing) {
  const char* const actions[] = {"enemy_action.silver_sword_rain", "enemy_action.throne_verdict",
                                 "enemy_action.orbit_cut",         "enemy_action.axis_shift",
                                 "enemy_action.raven_blades",      "enemy_action.white_night_stars",
                                 "enemy_action.witch_verdict"};
  for (const char* action : actions) {
    SCOPED_TRACE(action);
    ContentHarness h;
    h.player_stats.set("mp_max", 1e6);
    h.player_stats.set("intelligence", 50);
    h.battle();
    const fixtures::PreviewAndLanding seen = fixtures::preview_then_land(h, Id(action));
    EXPECT_TRUE(seen.run_unchanged);
    EXPECT_TRUE(fixtures::preview_agrees(seen));
  }
}

}  // namespace
}  // namespace wf
