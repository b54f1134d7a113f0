// The white-night witch in battle: seven lives with their counters, growth
// and unlocked passives, the final death and its milestone; her strikes and
// passives through her action power up to the 128 hits and actions a turn
// holds; a battle at values past 1e30 and infinity that checkpoints round
// trip; and her worst turn, which the engine runs task by task.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/game_engine.h"
#include "model/definitions/action_definition.h"
#include "model/values/numeric.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"
#include "support/enemy_probe.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using fixtures::enemy_counter;

const Id WITCH("enemy.white_night_witch");

const Dict& witch_progress(ContentHarness& h) {
  return h.engine().state.find_owned(ENEMY, WITCH)->progress;
}

// Where the first fact of the kind stands among the last command's facts.
size_t first_of(ContentHarness& h, Id kind) {
  const std::vector<FactRef> facts = h.engine().last_facts();
  for (size_t i = 0; i < facts.size(); ++i)
    if (facts[i]->kind == kind) return i;
  return facts.size();
}

// True damage that nothing of hers evades, reduces or survives.
AttackRequest lethal_blow() {
  AttackRequest blow = sure_attack(1e300);
  blow.damage_type = AttackRequest::DamageType::TRUE_DAMAGE;
  return blow;
}

// A player she cannot kill, in an even round, where her sanctuary lets hits through.
void face_the_witch(ContentHarness& h) {
  h.player_stats.set("hp_max", 1e300);
  h.battle(WITCH);
  h.engine().state.battle.round_number = 2;
}

// Each of the first six deaths revives her at her new maxima, a hundred times
// larger, with one more passive; the seventh ends the battle and records the
// milestone. Her DIED is followed by REVIVED, and lives_left is what the
// revival wrote, not the 0 of a final death.
TEST(WhiteNightWitch, SevenLivesGrowAndUnlockInOrder) {
  const Id granted[] = {"enemy_action.witch_evasion",       "enemy_action.witch_absolute",
                        "enemy_action.odd_round_sanctuary", "enemy_action.double_turn",
                        "enemy_action.inexhaustible_mana",  "enemy_action.unbound_actions"};
  ContentHarness h;
  face_the_witch(h);
  EXPECT_EQ(enemy_counter(h, "enemy_action.seven_lives"), "7");
  EXPECT_FALSE(witch_progress(h).contains("lives_lost"));
  // Her primaries add to her ATK and critical multiplier as anyone's do.
  const double first_atk = h.stat(ENEMY, "atk");
  const double first_mp = h.stat(ENEMY, "mp_max");
  EXPECT_GE(first_atk, 5e6 * 100);
  for (int64_t lost = 0; lost <= 6; ++lost) {
    SCOPED_TRACE(lost);
    const double factor = std::pow(100.0, static_cast<double>(lost));
    EXPECT_DOUBLE_EQ(h.stat(ENEMY, "hp_max"), 1e25 * factor);
    // From her sixth life on her MP maximum is twice her HP maximum.
    EXPECT_DOUBLE_EQ(h.stat(ENEMY, "mp_max"), lost < 5 ? first_mp * factor : 2 * h.stat(ENEMY, "hp_max"));
    EXPECT_DOUBLE_EQ(h.stat(ENEMY, "atk"), first_atk * factor);
    EXPECT_GE(h.stat(ENEMY, "crit_multiplier"), 2.0 * factor);
    EXPECT_DOUBLE_EQ(h.stat(ENEMY, "intelligence"), 250000 * factor);
    EXPECT_EQ(h.stat(ENEMY, "strength"), 0);
    EXPECT_EQ(h.hp(ENEMY), h.stat(ENEMY, "hp_max"));
    const std::vector<Id>& passives = h.engine().state.actor(ENEMY).passive_actions;
    for (size_t i = 0; i < std::size(granted); ++i)
      EXPECT_EQ(std::find(passives.begin(), passives.end(), granted[i]) != passives.end(),
                static_cast<int64_t>(i) < lost)
          << granted[i].str();
    h.attack(PLAYER, ENEMY, lethal_blow());
    if (lost < 6) {
      ASSERT_TRUE(h.engine().state.battle.is_active());
      ASSERT_EQ(h.facts(GameFact::DIED).size(), 1u);
      ASSERT_EQ(h.facts(GameFact::REVIVED).size(), 1u);
      EXPECT_LT(first_of(h, GameFact::DIED), first_of(h, GameFact::REVIVED));
      EXPECT_EQ(witch_progress(h).at("lives_lost").as_int(), lost + 1);
      EXPECT_EQ(enemy_counter(h, "enemy_action.seven_lives"), std::to_string(6 - lost));
      EXPECT_EQ(h.mp(ENEMY), h.stat(ENEMY, "mp_max"));
    }
  }
  EXPECT_TRUE(h.facts(GameFact::REVIVED).empty());
  EXPECT_FALSE(h.engine().state.battle.is_active());
  EXPECT_EQ(witch_progress(h).at("lives_left").as_int(), 0);
  EXPECT_EQ(enemy_counter(h, "enemy_action.seven_lives"), "0");
  EXPECT_EQ(witch_progress(h).at("lives_lost").as_int(), 6);
  const std::vector<Id>& milestones = h.engine().state.history.milestones;
  EXPECT_EQ(std::count(milestones.begin(), milestones.end(), Id("witch_defeated")), 1);
}

// Hits and actions follow her action power, whole, between 1 and 128. The
// player's HP is infinite: 128 stars take 6400% of its maximum.
TEST(WhiteNightWitch, StrikesAndTurnsFollowTheActionPower) {
  struct Case {
    const char* action;
    double power;
    size_t hits;
  };
  const Case cases[] = {
      {"enemy_action.raven_blades", 0.2, 1},    {"enemy_action.raven_blades", 1, 3},
      {"enemy_action.raven_blades", 100, 128},  {"enemy_action.raven_blades", Numeric::INF, 128},
      {"enemy_action.black_sun", 1, 2},         {"enemy_action.white_night_stars", 1, 4},
      {"enemy_action.white_night_stars", 2, 8}, {"enemy_action.white_night_stars", 64, 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " at " + std::to_string(c.power));
    ContentHarness h;
    h.enemy_actions = {c.action};
    h.enemy_stats.set("action_power", c.power);
    h.player_stats.set("hp_max", Numeric::INF);
    h.battle();
    h.spin();
    size_t direct = 0;
    for (const FactRef& fact : h.facts(GameFact::DAMAGE_RESOLVED))
      if (fact->subject.is_to(PLAYER) && fact->subject.is_direct()) ++direct;
    EXPECT_EQ(direct, c.hits);
  }
  struct Turn {
    double power;
    size_t actions;
  };
  for (const Turn& t : {Turn{1, 2}, Turn{2, 4}, Turn{64, 128}, Turn{Numeric::INF, 128}}) {
    SCOPED_TRACE(t.power);
    ContentHarness h;
    h.enemy_passives = {"enemy_action.double_turn"};
    h.enemy_stats.set("action_power", t.power);
    h.battle();
    h.spin();
    EXPECT_EQ(h.facts(GameFact::ENEMY_ACTION_STARTED).size(), t.actions);
  }
}

// Each star that lands adds 5% of the target's HP maximum, which neither
// misses nor crits; the stars cost 4% of her MP maximum.
TEST(WhiteNightWitch, AStarThatMissesBringsNoBonus) {
  for (bool evaded : {false, true}) {
    SCOPED_TRACE(evaded);
    ContentHarness h;
    h.enemy_actions = {"enemy_action.white_night_stars"};
    h.enemy_stats.set("crit_chance", 1.0);
    h.player_stats.set("hp_max", 1e6);
    if (evaded) h.player_stats.set("evade_chance", 1.0);
    h.battle();
    h.spin();
    std::vector<double> bonus;
    for (const FactRef& fact : h.facts(GameFact::DAMAGE_RESOLVED))
      if (fact->subject.delivery() == Id("additional")) bonus.push_back(fact->attack().effective_hp_loss());
    EXPECT_EQ(bonus, evaded ? std::vector<double>{} : std::vector<double>(4, 50000));
    EXPECT_EQ(h.mp(ENEMY), 96);  // 4% of her MP maximum
  }
}

// A tenth of the MP maximum pays the black sun; below it the action idles,
// unless her mana is endless, which also ties her MP maximum to her HP.
TEST(WhiteNightWitch, TheBlackSunNeedsATenthOfHerMana) {
  struct Case {
    double mp;
    bool endless;
    size_t hits;
  };
  for (const Case& c : {Case{10, false, 2}, Case{9.9, false, 0}, Case{0, true, 2}}) {
    SCOPED_TRACE(c.mp);
    ContentHarness h;
    h.enemy_actions = {"enemy_action.black_sun"};
    if (c.endless) h.enemy_passives = {"enemy_action.inexhaustible_mana"};
    h.player_stats.set("hp_max", 1e9);
    h.battle();
    if (c.endless) {
      EXPECT_EQ(h.stat(ENEMY, "mp_max"), 200000);
    }
    h.engine().state.actor(ENEMY).mp = c.mp;
    h.spin();
    EXPECT_EQ(h.hits_on(PLAYER).size(), c.hits);
  }
}

// The MP taken first counts as lost in the strike: 20% of a full 100 adds 60;
// a target at 0 MP loses nothing and the strike counts all 100.
TEST(WhiteNightWitch, TheEclipseStrikesHarderForTheManaTaken) {
  struct Case {
    double mp;
    double mp_after;
    double damage;
  };
  for (const Case& c : {Case{100, 80, 120 + 60}, Case{0, 0, 120 + 300}}) {
    SCOPED_TRACE(c.mp);
    ContentHarness h;
    h.enemy_actions = {"enemy_action.mana_eclipse"};
    h.player_stats.set("hp_max", 1e6);
    h.player_stats.set("evade_chance", 1.0);  // it cannot be evaded
    h.battle();
    h.engine().state.actor(PLAYER).mp = c.mp;
    h.spin();
    EXPECT_EQ(h.mp(PLAYER), c.mp_after);
    EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{c.damage});
  }
}

// The verdict is true damage that cannot be evaded, grown by her power.
TEST(WhiteNightWitch, TheVerdictIsTrueDamageGrownByPower) {
  ContentHarness h;
  h.enemy_actions = {"enemy_action.witch_verdict"};
  h.enemy_stats.set("action_power", 3);
  h.player_stats.set("hp_max", 10000);
  h.player_stats.set("armor", 1e6);
  h.player_stats.set("evade_chance", 1.0);
  h.battle();
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{(200 + 200) * 3});
}

// After every seventh round end she heals by her MP balance; with endless
// mana all her missing HP. The counter shows the cycle.
TEST(WhiteNightWitch, TheSeventhTideHealsFromHerMana) {
  for (bool endless : {false, true}) {
    SCOPED_TRACE(endless);
    ContentHarness h;
    h.enemy_passives = {"enemy_action.seventh_tide"};
    if (endless) h.enemy_passives.push_back("enemy_action.inexhaustible_mana");
    h.battle();
    h.engine().state.actor(ENEMY).hp = 1000;
    for (int round = 1; round <= 6; ++round) h.spin();
    EXPECT_EQ(enemy_counter(h, "enemy_action.seventh_tide"), "6/7");
    EXPECT_EQ(h.hp(ENEMY), 1000);
    h.spin();
    EXPECT_EQ(h.hp(ENEMY), endless ? 100000 : 1100);
    EXPECT_EQ(enemy_counter(h, "enemy_action.seventh_tide"), "0/7");
  }
}

// Hits on her are nothing in odd rounds, whole in even ones; her evasion
// turns every evadable attack; her critical eye makes every hit critical.
TEST(WhiteNightWitch, SanctuaryEvasionAndTheEye) {
  ContentHarness h;
  h.enemy_passives = {"enemy_action.odd_round_sanctuary", "enemy_action.witch_evasion",
                      "enemy_action.witch_critical"};
  h.battle();
  EXPECT_EQ(h.stat(ENEMY, "evade_chance"), 1.0);
  EXPECT_EQ(h.stat(ENEMY, "crit_chance"), 1.0);
  std::vector<double> taken;
  for (int round = 1; round <= 4; ++round) {
    h.attack(PLAYER, ENEMY, sure_attack(1000));
    taken.push_back(h.hp_lost(ENEMY));
    h.spin();
  }
  EXPECT_EQ(taken, (std::vector<double>{0, 1000, 0, 1000}));
}

// Every finished action of hers adds +100% absolute damage bonus.
TEST(WhiteNightWitch, HerAbsoluteGrowsWithEachAction) {
  ContentHarness h;
  h.enemy_actions = {ContentHarness::STRIKE};
  h.enemy_passives = {"enemy_action.witch_absolute", "enemy_action.double_turn"};
  h.player_stats.set("hp_max", 1e9);
  h.battle();
  h.spin();
  EXPECT_EQ(h.hits_on(PLAYER), (std::vector<double>{100, 200}));
  EXPECT_EQ(h.stat(ENEMY, "absolute_damage_bonus"), 2.0);
}

// On each third round end: the count first, then her numbers doubled with her
// HP (not her MP); her action power follows the written count.
TEST(WhiteNightWitch, UnboundActionsDoubleEveryThirdRound) {
  ContentHarness h;
  h.enemy_passives = {"enemy_action.unbound_actions"};
  h.battle();
  h.engine().state.actor(ENEMY).mp = 50;
  for (int round = 1; round <= 2; ++round) h.spin();
  EXPECT_EQ(h.stat(ENEMY, "action_power"), 1);
  h.spin();
  EXPECT_EQ(h.stat(ENEMY, "action_power"), 2);
  EXPECT_EQ(h.stat(ENEMY, "hp_max"), 200000);
  EXPECT_EQ(h.hp(ENEMY), 200000);
  EXPECT_EQ(h.mp(ENEMY), 50);
  const std::vector<FactRef> ended = h.facts(GameFact::BATTLE_ROUND_ENDED);
  ASSERT_EQ(ended.size(), 1u);
}

// Her last life, at power grown past the reals' reach and with the player's
// HP infinite: every checkpoint between commands loads to the same bytes.
TEST(WhiteNightWitch, CheckpointsAtHugeAndInfiniteValuesRoundTrip) {
  ContentHarness h;
  face_the_witch(h);
  h.engine().state.actor(PLAYER).hp = Numeric::INF;
  for (int death = 0; death < 6; ++death) h.attack(PLAYER, ENEMY, lethal_blow());
  ASSERT_TRUE(h.engine().state.battle.is_active());
  EXPECT_TRUE(checkpoint_round_trips(h.engine()));
  for (int i = 0; i < 4 && h.engine().state.battle.is_active(); ++i) {
    h.spin();
    EXPECT_TRUE(checkpoint_round_trips(h.engine())) << i;
  }
  EXPECT_GE(h.stat(ENEMY, "hp_max"), 1e37);
}

}  // namespace
}  // namespace wf

namespace wf {
namespace {

// Her worst turn: 128 actions of 128 blades each. The spin is pumped one task
// at a time: no task resolves more than one blade, so the pump's budget can
// stop between any two, and the whole turn stays within the rules' task limit.
TEST(WhiteNightWitch, HerWorstTurnRunsBladeByBlade) {
  ContentHarness h;
  h.enemy_actions = {"enemy_action.raven_blades"};
  h.enemy_passives = {"enemy_action.double_turn"};
  h.enemy_stats.set("action_power", 64);
  h.player_stats.set("hp_max", Numeric::INF);
  GameEngine& engine = h.battle();
  int64_t blades = 0, most_in_a_task = 0, in_task = 0, tasks = 0;
  const auto counting = engine.fact_published.connect([&](const FactRef& fact) {
    if (fact->kind == GameFact::DAMAGE_RESOLVED && fact->subject.is_to(PLAYER)) ++in_task;
  });
  ASSERT_EQ(engine.spin(), Err::OK);
  while (engine.is_busy()) {
    engine.pump(1);
    ++tasks;
    blades += in_task;
    most_in_a_task = std::max(most_in_a_task, in_task);
    in_task = 0;
  }
  engine.fact_published.disconnect(counting);
  EXPECT_FALSE(engine.is_failed());
  EXPECT_EQ(blades, 128 * 128);
  EXPECT_EQ(most_in_a_task, 1);
  EXPECT_GT(tasks, blades);
  std::printf("the witch's worst turn: %lld tasks\n", static_cast<long long>(tasks));
}

}  // namespace
}  // namespace wf
