// The elites that carry a mechanism of their own, and the glass scorpion, in
// real battles: each mechanism walked through its states, with the lines the
// enemy view shows and the counters of the passives that tell it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "battle/pending_damage.h"
#include "fixtures/fixture_items.h"
#include "model/definitions/enemy_definition.h"
#include "session/game_command.h"
#include "support/content_harness.h"
#include "support/enemy_probe.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using fixtures::true_attack;

// A player who outlasts these enemies for many turns.
void outlasting_player(ContentHarness& h) {
  fixtures::sturdy_player(h);
  h.player_stats.set("mp_max", 1e6);
}

// Every hit takes one HP whatever its size; each of its actions ends two HP
// back, never above its maximum of 12.
TEST(MechanismFoes, TheGlassSaintLosesOneHpAHitAndMendsTwoAnAction) {
  ContentHarness h;
  outlasting_player(h);
  h.battle("enemy.glass_saint");
  for (double amount : {500.0, 1e30, 3.0}) h.attack(PLAYER, ENEMY, sure_attack(amount));
  EXPECT_EQ(h.hp(ENEMY), 9);
  std::vector<double> after;
  for (int i = 0; i < 2; ++i) {
    h.spin();
    after.push_back(h.hp(ENEMY));
  }
  EXPECT_EQ(after, (std::vector<double>{11, 12}));
}

// Five actions of sleep whatever the rolls, then each one may be the
// execution; the line counts the sleep down, then says it is awake.
TEST(MechanismFoes, TheGreedyGraveSleepsFiveActionsThenMayExecute) {
  for (int64_t seed : {1, 2, 3}) {
    SCOPED_TRACE(seed);
    ContentHarness h;
    outlasting_player(h);
    h.battle("enemy.greedy_grave", seed);
    EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"沉眠 0/5回合"});
    const std::vector<std::string> first = fixtures::enemy_intents(h, 5);
    EXPECT_EQ(first, std::vector<std::string>(5, "enemy_action.slumber"));
    EXPECT_EQ(h.hp_lost(PLAYER), 0);
    EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"墓门已苏醒"});
    const std::vector<std::string> later = fixtures::enemy_intents(h, 40);
    const auto executions = std::count(later.begin(), later.end(), "enemy_action.grave_execution");
    EXPECT_GT(executions, 4);
    EXPECT_LT(executions, 28);
  }
}

// Gold of floor(20 x log2(1 + HP lost)) for each hit that takes HP, nothing
// for one that takes none.
TEST(MechanismFoes, TheGreedyGravePaysGoldForEveryHitThatTakesHp) {
  struct Case {
    double loss;
    double gold;
  };
  for (const Case& c : {Case{1, 20}, Case{2, 31}, Case{3, 40}, Case{1023, 200}, Case{0, 0}}) {
    SCOPED_TRACE(c.loss);
    ContentHarness h;
    h.battle("enemy.greedy_grave");
    const double before = h.engine().state.player().gold;
    h.attack(PLAYER, ENEMY, true_attack(c.loss));
    EXPECT_EQ(h.hp_lost(ENEMY), c.loss);
    EXPECT_EQ(h.engine().state.player().gold - before, c.gold);
  }
}

// An arm more after each action, one strike more per attack step for each;
// every fifth of its HP maximum lost tears one off, never below none.
TEST(MechanismFoes, TheCorpseStitcherGrowsArmsAndLosesThemToInjury) {
  ContentHarness h;
  outlasting_player(h);
  h.battle("enemy.corpse_stitcher");
  for (int i = 0; i < 4; ++i) h.spin();
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"额外手臂 4"});
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER).size(), 5u);
  EXPECT_EQ(fixtures::enemy_counter(h, "enemy_action.stitched_arms"), "5");

  h.attack(PLAYER, ENEMY, true_attack(90000));  // 45% of 200000: two arms, 5% left over
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"额外手臂 3"});
  h.attack(PLAYER, ENEMY, true_attack(30000));  // with the 10000 left over, one more
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"额外手臂 2"});
  h.attack(PLAYER, ENEMY, true_attack(79999));  // a hair below two fifths: one
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"额外手臂 1"});
  h.attack(PLAYER, ENEMY, true_attack(1));  // the hair: another, from what was left
  h.attack(PLAYER, ENEMY, true_attack(80000));
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"额外手臂 0"});
}

// However many arms it has grown, an attack step strikes at most 128 times.
TEST(MechanismFoes, TheStitchersStrikesStopAtTheBound) {
  ContentHarness h;
  outlasting_player(h);
  h.battle("enemy.corpse_stitcher");
  const std::string uid = h.engine().state.find_owned(ENEMY, "enemy.corpse_stitcher")->uid;
  h.run({RuleEffect::progress(uid, Id("arms"), int64_t{1} << 40)});
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER).size(), 128u);
}

// An enemy whose HP maximum is 0 has no fifth to lose: damage tears off no
// arm and the run goes on.
TEST(MechanismFoes, AStitcherWithoutAnHpMaximumTearsOffNothing) {
  ContentHarness h;
  outlasting_player(h);
  h.battle("enemy.corpse_stitcher");
  h.spin();
  h.engine().state.actor(ENEMY).stats.grow_modifier(ValueModifier::override("hp_max", 0.0));
  h.engine().rebuild();
  ASSERT_EQ(h.stat(ENEMY, "hp_max"), 0);
  h.attack(PLAYER, ENEMY, true_attack(100));
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"额外手臂 1"});
}

// A hit takes no HP when it lands; it is owed in the tick after the second
// following action, after that action's recovery of a quarter of the maximum.
TEST(MechanismFoes, TheLifeBorrowerPaysItsDebtsTwoActionsLater) {
  ContentHarness h;
  outlasting_player(h);
  h.battle("enemy.life_borrower");
  h.attack(PLAYER, ENEMY, true_attack(100000));
  EXPECT_EQ(h.hp_lost(ENEMY), 0);
  std::vector<double> hp;
  for (int i = 0; i < 3; ++i) {
    h.spin();
    if (i == 0) h.attack(PLAYER, ENEMY, true_attack(100000));
    hp.push_back(h.hp(ENEMY));
  }
  // The third action's recovery fills it before the second debt falls due.
  EXPECT_EQ(hp, (std::vector<double>{550000, 450000, 450000}));
}

// Negative statuses of others are swallowed into a stack of the buff their
// kind feeds; the fourth different one strips the buffs and leaves it open.
TEST(MechanismFoes, TheCurseEaterSwallowsCursesIntoBuffs) {
  const Id poison("status.enemy.poison"), stun("status.stunned"), corrosion("status.enemy.corrosion"),
      frailty("status.death.frailty");
  ContentHarness h;
  h.battle("enemy.curse_eater");
  for (int i = 0; i < 3; ++i) h.apply(poison, ENEMY, {{"amount", 10.0}}, "poison_cut");
  EXPECT_EQ(h.status(ENEMY, poison), nullptr);
  ASSERT_NE(h.status(ENEMY, "status.ingested_attack"), nullptr);
  EXPECT_EQ(h.status(ENEMY, "status.ingested_attack")->progress.at("stacks").as_real(), 3);
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"已吞食1/4种诅咒"});
  EXPECT_EQ(fixtures::enemy_counter(h, "enemy_action.curse_ingestion"), "1/4");

  h.apply(stun, ENEMY);
  h.apply(corrosion, ENEMY, {{"amount", -6.0}});
  EXPECT_NE(h.status(ENEMY, "status.ingested_guard"), nullptr);
  EXPECT_NE(h.status(ENEMY, "status.ingested_armor"), nullptr);
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"已吞食3/4种诅咒"});

  h.apply("status.action.cb037", ENEMY);  // not negative: it lands and is not counted
  EXPECT_NE(h.status(ENEMY, "status.action.cb037"), nullptr);
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"已吞食3/4种诅咒"});

  h.apply(frailty, ENEMY, {{"amount", 1.0}});
  EXPECT_EQ(h.status(ENEMY, frailty), nullptr);
  for (Id buff : {Id("status.ingested_attack"), Id("status.ingested_guard"), Id("status.ingested_armor")})
    EXPECT_EQ(h.status(ENEMY, buff), nullptr) << buff.str();
  EXPECT_NE(h.status(ENEMY, "status.ingestion_vulnerable"), nullptr);
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"已吞食0/4种诅咒"});
}

// The molt, then the sting while the molt cools; while the shield holds the
// sting strikes twice and poisons once, and its breaking exposes the
// scorpion to double damage until its next action ends.
TEST(MechanismFoes, TheGlassScorpionMoltsStingsAndIsExposed) {
  const Id poison("status.enemy.poison"), exposed("status.enemy.molt_exposed");
  ContentHarness h;
  outlasting_player(h);
  h.battle("enemy.glass_scorpion");
  h.apply(poison, ENEMY, {{"amount", 1.0}}, "poison_cut");
  EXPECT_EQ(fixtures::enemy_intents(h, 2),
            (std::vector<std::string>{"enemy_action.glass_molt", "enemy_action.venom_sting"}));
  EXPECT_EQ(h.status(ENEMY, poison), nullptr);
  EXPECT_EQ(h.hits_on(PLAYER).size(), 2u);
  EXPECT_EQ(h.statuses(PLAYER, poison).size(), 1u);

  h.attack(PLAYER, ENEMY, true_attack(999));  // the shield of 1000 holds
  EXPECT_EQ(h.status(ENEMY, exposed), nullptr);
  h.attack(PLAYER, ENEMY, true_attack(101));  // it breaks; the rest of the hit is as it was
  EXPECT_EQ(h.hp_lost(ENEMY), 100);
  EXPECT_NE(h.status(ENEMY, exposed), nullptr);
  h.attack(PLAYER, ENEMY, true_attack(100));
  EXPECT_EQ(h.hp_lost(ENEMY), 200);
  EXPECT_EQ(fixtures::enemy_intents(h, 3),
            (std::vector<std::string>{"enemy_action.venom_sting", "enemy_action.venom_sting",
                                      "enemy_action.glass_molt"}));
}

// While it cools the alternation falls back to the sting.
TEST(MechanismFoes, TheGlassScorpionsMoltComesEveryFourthAction) {
  ContentHarness h;
  outlasting_player(h);
  h.battle("enemy.glass_scorpion");
  const std::string molt = "enemy_action.glass_molt", sting = "enemy_action.venom_sting";
  EXPECT_EQ(fixtures::enemy_intents(h, 9),
            (std::vector<std::string>{molt, sting, sting, sting, molt, sting, sting, sting, molt}));
}

// A hit of a quarter of its maximum after defence puts out every candle, even
// when the shield takes it whole; the refill sets the shield, never adds to it.
TEST(MechanismFoes, TheCandleKeepersCandlesGoOutToBigHits) {
  ContentHarness h;
  outlasting_player(h);
  h.battle("enemy.candle_keeper");
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"白烛燃烧，银烛燃烧，赤烛燃烧"});
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{180000});  // doubled by the red candle

  h.attack(PLAYER, ENEMY, true_attack(1e6));  // a tenth: the white candle only
  EXPECT_EQ(h.hp_lost(ENEMY), 0);
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"白烛熄灭，银烛燃烧，赤烛燃烧"});
  h.attack(PLAYER, ENEMY, true_attack(1.5e6));  // a hair below the silver candle's 16%
  EXPECT_EQ(h.hp_lost(ENEMY), 0);
  h.attack(PLAYER, ENEMY, true_attack(1.5e6));  // the shield's last 1e6, then HP
  EXPECT_EQ(h.hp_lost(ENEMY), 0.5e6);
  h.spin();  // refilled to 3.5e6, no HP back
  EXPECT_EQ(h.hp(ENEMY), 9.5e6);
  h.attack(PLAYER, ENEMY, true_attack(3.4e6));
  EXPECT_EQ(h.hp_lost(ENEMY), 0);
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"白烛熄灭，银烛熄灭，赤烛熄灭"});
  h.attack(PLAYER, ENEMY, true_attack(100));  // no shield, no refill
  EXPECT_EQ(h.hp_lost(ENEMY), 100);
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{90000});
  EXPECT_EQ(h.hp(ENEMY), 9.5e6 - 100);
}

// A quarter of the maximum in one hit puts out all three at once, even when
// the shield takes the hit whole; the shield shows on its bar until then.
TEST(MechanismFoes, OneHitOfAQuarterPutsOutEveryCandle) {
  ContentHarness h;
  outlasting_player(h);
  h.battle("enemy.candle_keeper");
  EXPECT_EQ(DamageProtection::shield_values(h.engine(), ENEMY).at("amount").as_real(), 3.5e6);
  h.attack(PLAYER, ENEMY, true_attack(2.5e6));
  EXPECT_EQ(h.hp_lost(ENEMY), 0);
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"白烛熄灭，银烛熄灭，赤烛熄灭"});
  EXPECT_EQ(DamageProtection::shield_values(h.engine(), ENEMY).at("amount").as_real(), 0);
  h.attack(PLAYER, ENEMY, true_attack(2.4e6 - 1));
  EXPECT_EQ(h.hp_lost(ENEMY), 2.4e6 - 1);
}

// Nine tenths less of the present face's damage type only; the face turns
// with each of its actions.
TEST(MechanismFoes, TheThreeFacedIdolTurnsItsFaces) {
  struct Face {
    const char* line;
    double true_damage;
  };
  const Face faces[] = {{"当前：石面  下次行动后：镜面", 1000},
                        {"当前：镜面  下次行动后：空面", 1000},
                        {"当前：空面  下次行动后：石面", 100},
                        {"当前：石面  下次行动后：镜面", 1000}};
  ContentHarness h;
  outlasting_player(h);
  h.battle("enemy.three_faced_idol");
  std::vector<double> physical;
  for (const Face& face : faces) {
    SCOPED_TRACE(face.line);
    EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{face.line});
    h.attack(PLAYER, ENEMY, true_attack(1000));
    EXPECT_NEAR(h.hp_lost(ENEMY), face.true_damage, 1e-6);
    h.attack(PLAYER, ENEMY, sure_attack(1000));
    physical.push_back(h.hp_lost(ENEMY));
    h.spin();
  }
  EXPECT_NEAR(physical[0], physical[1] * 0.1, 1e-6);
  EXPECT_EQ(physical[1], physical[2]);
}

// It leaves at the end of its third action, without rewards, even if the
// player never acts.
TEST(MechanismFoes, TheTreasureSpriteLeavesAfterThreeActions) {
  ContentHarness h;
  h.battle("enemy.treasure_sprite");
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"3回合后逃离"});
  EXPECT_EQ(fixtures::enemy_counter(h, "enemy_action.fleeting_treasure"), "0/3");
  h.spin();
  h.spin();
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"1回合后逃离"});
  EXPECT_TRUE(h.engine().state.battle.is_active());
  h.spin();
  EXPECT_EQ(h.engine().state.battle.outcome, BattleOutcome::ENEMY_ESCAPED);
  EXPECT_TRUE(h.engine().state.battle.pending_rewards.empty());
}

// An eighth of the wheel more is polluted at the start and after each of its
// actions; the overlays stay for the battle.
TEST(MechanismFoes, PanisPollutesAnEighthMoreOfTheWheelEachAction) {
  ContentHarness h;
  outlasting_player(h);
  h.battle("enemy.panis");
  std::vector<size_t> counts = {h.engine().state.battle.wheel_overlays.size()};
  for (int i = 0; i < 3; ++i) {
    h.spin();
    counts.push_back(h.engine().state.battle.wheel_overlays.size());
  }
  EXPECT_EQ(counts, (std::vector<size_t>{1, 2, 3, 4}));
  for (const Dict& overlay : h.engine().state.battle.wheel_overlays) {
    EXPECT_EQ(overlay.at("coverage").as_real(), 0.125);
    EXPECT_EQ(overlay.at("actor_id").as_id(), PLAYER);
    const double start = overlay.at("start").as_real();
    EXPECT_TRUE(start >= 0 && start < 1) << start;
  }
}

// With one action on the wheel every spin draws it twice and is void: it
// never executes, and each such spin sets its cooldown to 3 again.
TEST(MechanismFoes, DiscordVoidsAPairOfOneAction) {
  ContentHarness h;
  outlasting_player(h);
  h.loadout = {ContentHarness::STRIKE};
  h.battle("enemy.discord");
  EXPECT_EQ(h.engine().state.battle.wheel_batch.draws, 2);
  h.spin();
  EXPECT_EQ(h.hp_lost(ENEMY), 0);
  EXPECT_EQ(h.engine().state.battle.cooldowns.get(ContentHarness::STRIKE), 3);
}

std::string name_of(ContentHarness& h, Id id) {
  return h.engine().registry.find(id)->display_name;
}

// Bells on both of the player's two actions; each use rings one, the seventh
// strikes at once for 3 x its ATK + half the player's HP maximum, as true
// damage, and starts again from none.
TEST(MechanismFoes, TheBansheeRingsAtEveryUseOfAMarkedAction) {
  ContentHarness h;
  h.player_stats.set("hp_max", 1e7);
  h.loadout = {ContentHarness::STRIKE, ContentHarness::BOLT};
  h.battle("enemy.banshee");
  const std::string marked = name_of(h, ContentHarness::STRIKE) + "、" + name_of(h, ContentHarness::BOLT);
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"丧钟0/7，标记行动：" + marked});
  EXPECT_EQ(h.engine().state.battle.action_marks.at("player").as_dict().size(), 2u);
  std::vector<std::string> rung;
  for (int i = 0; i < 7; ++i) {
    h.spin();
    rung.push_back(fixtures::enemy_counter(h, "enemy_action.funeral_bells"));
  }
  EXPECT_EQ(rung, (std::vector<std::string>{"1/7", "2/7", "3/7", "4/7", "5/7", "6/7", "0/7"}));
  const std::vector<double> hits = h.hits_on(PLAYER);
  EXPECT_NE(std::find(hits.begin(), hits.end(), 3 * 38000 + 0.5e7), hits.end());
}

// Every 15% of its HP maximum lost takes a bell back, never below none.
TEST(MechanismFoes, TheBansheeLosesBellsToInjury) {
  ContentHarness h;
  h.player_stats.set("hp_max", 1e7);
  h.loadout = {ContentHarness::STRIKE};
  h.battle("enemy.banshee");
  for (int i = 0; i < 2; ++i) h.spin();
  h.attack(PLAYER, ENEMY, true_attack(675000));
  EXPECT_EQ(fixtures::enemy_counter(h, "enemy_action.funeral_bells"), "1/7");
  h.attack(PLAYER, ENEMY, true_attack(3 * 675000));
  EXPECT_EQ(fixtures::enemy_counter(h, "enemy_action.funeral_bells"), "0/7");
}

// A player without an action that can carry a bell has none, and the banshee
// never rings.
TEST(MechanismFoes, TheBansheeMarksNothingOfAPlayerWithoutActions) {
  ContentHarness h;
  h.player_stats.set("hp_max", 1e7);
  h.loadout = {ContentHarness::IDLE};
  h.battle("enemy.banshee");
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"丧钟0/7"});
  EXPECT_FALSE(h.engine().state.battle.action_marks.contains("player"));
}

// Three of the player's cooldowns ending before it acts give it three hands:
// its bite strikes four times, and the hands are gone afterwards.
TEST(MechanismFoes, TheClockEaterStrikesOnceMoreForEachEndedCooldown) {
  const Id strike = ContentHarness::STRIKE, bolt = ContentHarness::BOLT, twice = ContentHarness::DOUBLE;
  ContentHarness h;
  outlasting_player(h);
  h.loadout = {strike, bolt, twice};
  h.battle("enemy.clock_eater");
  h.run({RuleEffect::change_cooldown(strike, 2), RuleEffect::change_cooldown(bolt, 2),
         RuleEffect::change_cooldown(twice, 2)});
  h.run({RuleEffect::change_cooldown(strike, -2), RuleEffect::change_cooldown(bolt, -2),
         RuleEffect::change_cooldown(twice, -2)});
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"指针 3"});
  EXPECT_EQ(fixtures::enemy_counter(h, "enemy_action.borrowed_clockhands"), "3");
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>(4, 3120));
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"指针 0"});
}

// Beaten, it ends every cooldown of the player at once.
TEST(MechanismFoes, TheBeatenClockEaterEndsThePlayersCooldowns) {
  ContentHarness h;
  outlasting_player(h);
  h.loadout = {ContentHarness::STRIKE, ContentHarness::BOLT};
  h.battle("enemy.clock_eater");
  h.run({RuleEffect::change_cooldown(ContentHarness::STRIKE, 3)});
  h.win();
  const std::vector<FactRef> ended = h.facts(GameFact::COOLDOWN_ENDED);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended.front()->subject.action_id(), ContentHarness::STRIKE);
  EXPECT_EQ(ended.front()->cooldown().reason(), Id("adjustment"));
}

// It swallows the player's worn weapon, whose terms then count for it; the
// sixth hit gives it back at once and later hits change nothing; beaten, it
// leaves the weapon enhanced by 0.2.
TEST(MechanismFoes, TheSwordDevourerSwallowsTheWeaponUntilTheSixthHit) {
  ContentHarness h;
  fixtures::add_item_fixtures(h.fixture().content);
  outlasting_player(h);
  h.equipment = {fixtures::SWORD};
  h.battle("enemy.sword_devourer");
  const InstanceRef sword = h.engine().state.find_owned(ENEMY, fixtures::SWORD);
  ASSERT_NE(sword, nullptr);
  EXPECT_EQ(h.stat(ENEMY, "strength"), 100);  // the sword's terms count for it
  EXPECT_EQ(h.hp(ENEMY), h.stat(ENEMY, "hp_max"));
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"再受6次攻击后吐出武器"});
  for (int i = 0; i < 5; ++i) h.attack(PLAYER, ENEMY, sure_attack(10));
  EXPECT_EQ(fixtures::enemy_counter(h, "enemy_action.devoured_weapon"), "5/6");
  EXPECT_EQ(sword->owner_id, ENEMY);
  h.attack(PLAYER, ENEMY, sure_attack(10));
  EXPECT_EQ(sword->owner_id, PLAYER);
  EXPECT_TRUE(sword->equipped);
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"武器已归还"});
  h.attack(PLAYER, ENEMY, sure_attack(10));
  EXPECT_EQ(fixtures::enemy_counter(h, "enemy_action.devoured_weapon"), "6/6");
  h.win();
  EXPECT_DOUBLE_EQ(sword->enhancement, 0.2);
}

// Without a worn weapon there is nothing to swallow, give back or enhance.
TEST(MechanismFoes, TheSwordDevourerOfAnUnarmedPlayerTakesNothing) {
  ContentHarness h;
  outlasting_player(h);
  h.battle("enemy.sword_devourer");
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"没有吞下武器"});
  for (int i = 0; i < 6; ++i) h.attack(PLAYER, ENEMY, sure_attack(10));
  EXPECT_EQ(fixtures::enemy_counter(h, "enemy_action.devoured_weapon"), "0/6");
  h.win();
  EXPECT_TRUE(h.facts(GameFact::ITEM_STAT_GAINED).empty());
}

// Gold takes damage one for one until the hoard is spent; a tenth of it goes
// with each action, before the breath counts the rest; the victor takes what
// is left, and nothing of a hoard spent.
TEST(MechanismFoes, TheMiserDragonsHoardTakesTheDamage) {
  ContentHarness h;
  outlasting_player(h);
  h.battle("enemy.miser_dragon");
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"金币护盾 3000000G"});
  h.spin();  // the breath: 2 x 24000 + 2% of the 2700000 left
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"金币护盾 2700000G"});
  EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{48000 + 54000});
  h.engine().state.actor(ENEMY).gold = 60;
  h.attack(PLAYER, ENEMY, true_attack(100));
  EXPECT_EQ(h.hp_lost(ENEMY), 40);
  EXPECT_EQ(fixtures::mechanism_lines(h), std::vector<std::string>{"金币护盾 0G"});
  h.attack(PLAYER, ENEMY, true_attack(100));
  EXPECT_EQ(h.hp_lost(ENEMY), 100);
}

TEST(MechanismFoes, TheMiserDragonsVictorTakesWhatIsLeftOfTheHoard) {
  for (double left : {1234.0, 0.0}) {
    SCOPED_TRACE(left);
    ContentHarness h;
    outlasting_player(h);
    h.battle("enemy.miser_dragon");
    h.engine().state.actor(ENEMY).gold = left;
    h.win();
    double gold = 0;
    for (const Dict& reward : h.engine().state.battle.pending_rewards)
      if (reward.at("kind").as_int() == static_cast<int64_t>(RuleEffect::Kind::GOLD_GAIN))
        gold += reward.at("amount").as_real();
    EXPECT_EQ(gold, left);
  }
}

// A hundredfold copy of the player's attributes, its critical multiplier its
// own, and the player's actions instead of its claw.
TEST(MechanismFoes, TheProfanationCopiesThePlayerAHundredfold) {
  ContentHarness h;
  h.player_stats.set("hp_max", 2000);
  h.player_stats.set("atk", 30);
  h.player_stats.set("crit_multiplier", 3.0);
  h.loadout = {ContentHarness::STRIKE, ContentHarness::BOLT};
  h.battle("enemy.profanation");
  EXPECT_EQ(h.stat(ENEMY, "hp_max"), 200000);
  EXPECT_EQ(h.hp(ENEMY), 200000);
  EXPECT_EQ(h.stat(ENEMY, "atk"), 3000);
  EXPECT_EQ(h.stat(ENEMY, "final_damage_reduction"), 0);
  EXPECT_EQ(h.stat(ENEMY, "crit_multiplier"), 1.5);
  const std::vector<Id>& actions = h.engine().state.actor(ENEMY).actions;
  EXPECT_EQ(std::count(actions.begin(), actions.end(), Id("enemy_action.special_claw")), 0);
  EXPECT_EQ(actions.size(), 2u);
}

// The silver colossus's veil, on the harness's enemy: nine tenths less of
// every damage, down from the end of every third action to the end of the
// next, when its damage taken is doubled.
TEST(MechanismFoes, TheSovereignVeilOpensAfterEveryThirdAction) {
  ContentHarness h;
  h.enemy_passives = {"enemy_action.sovereign_veil"};
  h.battle();
  std::vector<double> taken;
  std::vector<std::string> counted;
  for (int action = 0; action < 5; ++action) {
    counted.push_back(fixtures::enemy_counter(h, "enemy_action.sovereign_veil"));
    h.attack(PLAYER, ENEMY, true_attack(1000));
    taken.push_back(std::round(h.hp_lost(ENEMY)));
    h.spin();
  }
  EXPECT_EQ(counted, (std::vector<std::string>{"0/3", "1/3", "2/3", "0/3", "1/3"}));
  EXPECT_EQ(taken, (std::vector<double>{100, 100, 100, 2000, 100}));
}

// MP lost or paid down to none ends the veil for good; MP regained does not
// raise it again.
TEST(MechanismFoes, TheSovereignVeilEndsForGoodWithTheLastMp) {
  ContentHarness h;
  h.enemy_passives = {"enemy_action.sovereign_veil"};
  h.battle();
  ResourceRequest loss(100, Id("mp"), ENEMY);
  loss.operation = ResourceRequest::Operation::LOSE;
  h.run({RuleEffect::resource_change(loss)});
  ASSERT_EQ(h.mp(ENEMY), 0);
  h.run({RuleEffect::resource_change(ResourceRequest(100, Id("mp"), ENEMY))});
  ASSERT_EQ(h.mp(ENEMY), 100);
  h.attack(PLAYER, ENEMY, true_attack(1000));
  EXPECT_EQ(h.hp_lost(ENEMY), 2000);
}

// Each special elite drops its own items on a won battle, and the reward
// summary that the victory shows names them: projected while the drops wait,
// reported as received once they are claimed.
TEST(MechanismFoes, EachSpecialEliteDropsItsItemsOnVictory) {
  struct Drops {
    const char* enemy;
    std::vector<std::pair<const char*, int64_t>> items;
  };
  const Drops cases[] = {
      {"enemy.candle_keeper", {{"item.mechanism.watchmans_lantern", 1}, {"P005", 1}}},
      {"enemy.three_faced_idol", {{"item.mechanism.true_damage_relic", 1}}},
      {"enemy.profanation", {{"item.mechanism.witch_glass_eye", 1}, {"item.mechanism.world_tree_amber", 2}}},
      {"enemy.panis", {{"item.mechanism.wordless_grimoire", 1}, {"P027", 1}, {"P010", 1}}},
      {"enemy.discord", {{"item.mechanism.reverse_hourglass", 1}}},
      {"enemy.glass_saint", {{"item.mechanism.philosophers_stone", 1}, {"P014", 1}}},
      {"enemy.greedy_grave", {{"item.mechanism.merchants_seal", 1}}},
      {"enemy.corpse_stitcher", {{"item.mechanism.alchemical_heart", 1}}},
      {"enemy.banshee", {{"item.mechanism.funeral_silver_bell", 1}, {"P023", 2}}},
      {"enemy.life_borrower", {{"item.mechanism.dead_mans_shroud", 1}}},
      {"enemy.clock_eater", {{"item.mechanism.joshuas_watch", 1}, {"P029", 2}}},
      {"enemy.curse_eater", {{"item.mechanism.profane_vestments", 1}, {"P030", 1}}},
  };
  for (const Drops& c : cases) {
    SCOPED_TRACE(c.enemy);
    Array expected;
    for (const auto& [item, count] : c.items) expected.push_back(Dict{{"id", item}, {"quantity", count}});
    ContentHarness h;
    outlasting_player(h);
    h.battle(c.enemy);
    h.win();
    const Dict projected = h.engine().state.battle.reward_summary;
    ASSERT_FALSE(projected.empty());
    EXPECT_EQ(projected.at("enemy_id"), Value(c.enemy));
    EXPECT_EQ(projected.at("pending"), Value(true));
    EXPECT_EQ(projected.at("received"), Value(expected));
    h.command(GameCommand::make("claim_battle"));
    const Dict claimed = h.engine().state.battle.reward_summary;
    EXPECT_EQ(claimed.at("pending"), Value(false));
    EXPECT_EQ(claimed.at("received"), Value(expected));
  }
}

// Each of the owner's actions runs twice for a tenth of its MP maximum; below
// that it runs once and pays nothing.
TEST(MechanismFoes, TheThronePowerDoublesEachActionForMp) {
  ContentHarness h;
  h.enemy_actions = {ContentHarness::STRIKE};
  h.enemy_passives = {"enemy_action.throne_power"};
  h.enemy_stats.set("mp_max", 1000);
  h.battle();
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER).size(), 2u);
  EXPECT_EQ(h.mp(ENEMY), 900);
  h.engine().state.actor(ENEMY).mp = 99;
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER).size(), 1u);
  EXPECT_EQ(h.mp(ENEMY), 99);
}

}  // namespace
}  // namespace wf
