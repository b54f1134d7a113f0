// The spade knight in battle: its five ranks through its deaths, its growth at
// each round's end, its answer to lowered attributes, its order with copied
// actions; and its actions: the guard that grows with its HP, the counter,
// the execution of a wounded target, the swordfall that reads the HP lost,
// the marks and madness of its higher ranks.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/game_engine.h"
#include "model/definitions/action_definition.h"
#include "model/contexts/adjustment_context.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/enemy_definition.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

const Id KNIGHT("enemy.spade_knight");

const Dict& knight_progress(ContentHarness& h) {
  return h.engine().state.find_owned(ENEMY, KNIGHT)->progress;
}
int64_t knight_count(ContentHarness& h, const char* key) {
  const Value* held = knight_progress(h).find(Id(key));
  return held ? held->as_int() : -1;
}
bool owns(ContentHarness& h, const char* action) {
  return h.engine().state.find_owned(ENEMY, Id(action)) != nullptr;
}

// A player the knight cannot kill in a few turns.
void sturdy(ContentHarness& h) {
  h.player_stats.set("hp_max", 1e300);
  h.loadout = {ContentHarness::WAIT};
}

// Each death but the fifth promotes it: a hundredfold scale, full HP, its
// debuffs cleansed, one life less and the grants of its new rank.
TEST(SpadeKnight, EachDeathButTheLastPromotesIt) {
  struct Rank {
    int64_t phase, lives;
    std::vector<const char*> granted;
  };
  const Rank ranks[] = {{1, 4, {"enemy_action.spade_double_strike"}},
                        {2, 3, {"enemy_action.spade_double_strike"}},
                        {3, 2,
                         {"enemy_action.spade_double_strike", "enemy_action.spade_execution_instinct",
                          "enemy_action.spade_madness"}},
                        {4, 1,
                         {"enemy_action.spade_double_strike", "enemy_action.spade_execution_instinct",
                          "enemy_action.spade_madness", "enemy_action.spade_desecration"}}};
  ContentHarness h;
  sturdy(h);
  h.player_stats.set("hp_max", 1e15);  // the ace's copy of it leaves the HP maximum as it was
  h.battle(KNIGHT);
  EXPECT_EQ(knight_count(h, "lives_left"), 5);
  EXPECT_FALSE(owns(h, "enemy_action.spade_double_strike"));
  double hp_max = h.stat(ENEMY, "hp_max");
  EXPECT_EQ(hp_max, 1e30);
  // The rank's counter shows the knight's lives.
  const auto* rank_action = h.engine().registry.find_as<ActionDefinition>(Id("enemy_action.spade_rank"));
  ASSERT_TRUE(rank_action && rank_action->counter.has_value());
  const ActionCounter* rank_counter = &*rank_action->counter;
  EXPECT_EQ(rank_counter->source_id, KNIGHT);
  for (const Rank& rank : ranks) {
    SCOPED_TRACE(rank.phase);
    h.apply("status.death.frailty", ENEMY, {{"stacks", 1.0}});
    h.run({RuleEffect::execute_life(ENEMY)});
    ASSERT_TRUE(h.engine().state.battle.is_active());
    EXPECT_EQ(knight_count(h, "phase"), rank.phase);
    EXPECT_EQ(knight_count(h, "lives_left"), rank.lives);
    EXPECT_EQ(rank_counter->read(*h.engine().state.find_owned(ENEMY, KNIGHT)), std::to_string(rank.lives));
    hp_max *= 100;
    EXPECT_DOUBLE_EQ(h.stat(ENEMY, "hp_max"), hp_max);
    EXPECT_DOUBLE_EQ(h.hp(ENEMY), hp_max);
    EXPECT_EQ(h.status(ENEMY, "status.death.frailty"), nullptr);
    for (const char* action : rank.granted) EXPECT_TRUE(owns(h, action)) << action;
    EXPECT_EQ(h.facts(GameFact::REVIVED).size(), 1u);
  }
  EXPECT_EQ(h.stat(ENEMY, "turn_action_count"), 2);
  h.run({RuleEffect::execute_life(ENEMY)});
  EXPECT_FALSE(h.engine().state.battle.is_active());
  EXPECT_EQ(knight_count(h, "lives_left"), 0);
  EXPECT_EQ(knight_count(h, "phase"), 4);
}

// A round's end multiplies its action factor and its attributes, current HP
// too, by its rank's factor; nothing while it lies dead.
TEST(SpadeKnight, EachRoundEndGrowsItByItsRanksFactor) {
  ContentHarness h;
  sturdy(h);
  h.battle(KNIGHT);
  h.run({RuleEffect::execute_life(ENEMY)});  // rank J: a factor of 4
  h.engine().state.actor(ENEMY).hp = h.stat(ENEMY, "hp_max") / 2;
  const double hp_max = h.stat(ENEMY, "hp_max"), atk = h.stat(ENEMY, "atk");
  h.spin();
  EXPECT_DOUBLE_EQ(knight_progress(h).at("action_factor").as_real(), 4.0);
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "action_power"), 4.0);
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "hp_max"), hp_max * 4);
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "atk"), atk * 4);
  EXPECT_DOUBLE_EQ(h.hp(ENEMY), hp_max * 2);
  h.spin();
  EXPECT_DOUBLE_EQ(knight_progress(h).at("action_factor").as_real(), 16.0);
}

// Attributes taken from it are answered at once: every numerical stat below
// ten times the opponent's is raised to it, none is lowered.
TEST(SpadeKnight, LoweredAttributesAreRaisedToTenTimesTheOpponents) {
  ContentHarness h;
  sturdy(h);
  h.player_stats.set("atk", 1e12);
  h.battle(KNIGHT);
  h.run({RuleEffect::transfer_attributes(ENEMY, PLAYER, 0.5)});
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "atk"), 10 * h.stat(PLAYER, "atk"));
  EXPECT_GE(h.stat(ENEMY, "hp_max"), 10 * h.stat(PLAYER, "hp_max"));
  EXPECT_DOUBLE_EQ(h.stat(ENEMY, "strength"), 10 * h.stat(PLAYER, "strength"));  // what it gave, too
}

// Only a loss of a numerical stat is answered, not a gain or a loss elsewhere.
TEST(SpadeKnight, OnlyALostNumericalStatIsAnswered) {
  struct Case {
    const char* stat;
    double amount;
    bool answered;
  };
  for (const Case& c : {Case{"atk", -1, true}, Case{"atk", 1, false}, Case{"gold_income", -1, false}}) {
    SCOPED_TRACE(testing::Message() << c.stat << " " << c.amount);
    ContentHarness h;
    sturdy(h);
    h.player_stats.set("atk", 1e12);
    h.battle(KNIGHT);
    auto gained = std::make_shared<GameFact>(
        GameFact::STAT_GAINED, Dict{{"actor_id", "enemy"}, {"stat", c.stat}, {"amount", c.amount}});
    h.run({RuleEffect::publish(gained)});
    EXPECT_EQ(h.stat(ENEMY, "atk") == 10 * h.stat(PLAYER, "atk"), c.answered);
  }
}

// Its order is its five own actions, then the active actions it owns beyond
// them (the copies) in their order; an auxiliary one or a doubled one is not
// listed again.
TEST(SpadeKnight, ItsOrderAppendsTheActionsItCopied) {
  ContentHarness h;
  h.battle();
  const auto* knight = h.engine().registry.find_as<EnemyDefinition>(KNIGHT);
  ASSERT_NE(knight, nullptr);
  const Array owned = {Dict{{"id", "enemy_action.spade_cleave"}, {"category", "attack"}},
                       Dict{{"id", "harness.strike"}, {"category", "attack"}},
                       Dict{{"id", "enemy_action.spade_rank"}, {"category", "auxiliary"}},
                       Dict{{"id", "harness.bolt"}, {"category", "magic"}}};
  std::vector<Id> order;
  for (int64_t used : {0, 4, 5, 6, 7, 13}) {
    ContentInstance instance;
    instance.edit_progress().set(Id("actions_used"), used);
    Rng generator(1);
    RuleContext context(instance, nullptr, StatMap(), generator);
    context.actions = Frozen<Array>(owned);
    order.push_back(knight->choose_action(context));
  }
  EXPECT_EQ(order, (std::vector<Id>{"enemy_action.spade_cleave", "enemy_action.spade_swordfall", "harness.strike",
                                    "harness.bolt", "enemy_action.spade_cleave", "harness.bolt"}));
}

// At rank A it copies the opponent's three best active actions, once.
TEST(SpadeKnight, AtTheLastRankItCopiesThreeActionsOnce) {
  ContentHarness h;
  sturdy(h);
  h.loadout = {ContentHarness::STRIKE, ContentHarness::SWING, ContentHarness::BOLT, ContentHarness::DOUBLE,
               ContentHarness::IDLE};
  h.battle(KNIGHT);
  for (int death = 0; death < 4; ++death) h.run({RuleEffect::execute_life(ENEMY)});
  ASSERT_EQ(knight_count(h, "phase"), 4);
  const std::vector<Id>& actions = h.engine().state.actor(ENEMY).actions;
  ASSERT_EQ(actions.size(), 8u);
  const Value* copied = h.engine().state.find_owned(ENEMY, Id("enemy_action.spade_desecration"))->progress.find(
      Id("copied"));
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(copied->as_bool());
  EXPECT_TRUE(checkpoint_round_trips(h.engine()));
}

// The bulwark cuts damage by the owner's HP ratio times its damage
// reduction power; a debt coming due passes whole.
TEST(SpadeActions, TheBulwarkCutsDamageByTheHpRatio) {
  struct Case {
    double hp;
    bool guarded;
    const char* delivery;
    double lost;
  };
  for (const Case& c : {Case{100000, false, "direct", 0}, Case{50000, false, "direct", 500},
                        Case{50000, true, "direct", 0}, Case{25000, true, "direct", 500},
                        Case{50000, false, "deferred", 1000}, Case{0.5, false, "periodic", 999.995}}) {
    SCOPED_TRACE(testing::Message() << c.hp << " " << c.guarded << " " << c.delivery);
    ContentHarness h;
    h.enemy_passives = {"enemy_action.spade_bulwark"};
    h.player_stats.set("hp_max", 1e9);
    h.battle();
    h.engine().state.actor(ENEMY).hp = c.hp;
    if (c.guarded) h.apply("status.spade_guard", ENEMY, {}, "thrust", ENEMY);
    h.attack(PLAYER, ENEMY, sure_attack(1000, c.delivery));
    EXPECT_NEAR(h.hp_lost(ENEMY), c.lost, 1e-6);
  }
}

// A direct hit that lands is countered with a blow of the cleave's amount;
// a miss, or a counter, draws nothing.
TEST(SpadeActions, TheBulwarkCountersEveryDirectHitThatLands) {
  ContentHarness h;
  h.enemy_passives = {"enemy_action.spade_bulwark"};
  h.enemy_stats.set("strength", 50);
  h.player_stats.set("hp_max", 1e9);
  h.battle();
  h.engine().state.actor(ENEMY).hp = 50000;
  h.attack(PLAYER, ENEMY, sure_attack(1000));
  EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{2.2 * h.stat(ENEMY, "atk") + 1.2 * 50});
  AttackRequest missed = sure_attack(1000);
  missed.can_evade = true;
  h.engine().state.actor(ENEMY).stats.base.set("evade_chance", 1.0);
  h.engine().rebuild();
  h.attack(PLAYER, ENEMY, missed);
  EXPECT_EQ(h.hp_lost(PLAYER), 0);
  AttackRequest counter = sure_attack(1000);
  counter.as_counter(Id("test"));
  h.attack(PLAYER, ENEMY, counter);
  EXPECT_EQ(h.hp_lost(PLAYER), 0);
}

// The execution takes a target the strike left alive below a fifth of its
// HP maximum, and only such a one.
TEST(SpadeActions, TheExecutionTakesOnlyAWoundedSurvivor) {
  struct Case {
    double hp;  // before the strike of 200
    double after;
    size_t deaths;
  };
  for (const Case& c : {Case{450, 250, 0}, Case{350, 0, 1}, Case{150, 0, 1}}) {
    SCOPED_TRACE(c.hp);
    ContentHarness h;
    h.enemy_actions = {"enemy_action.spade_execution"};
    h.enemy_stats.set("atk", 0);
    h.battle();
    h.engine().state.actor(PLAYER).hp = c.hp;
    h.spin();
    EXPECT_EQ(std::max(0.0, h.hp(PLAYER)), c.after);
    EXPECT_EQ(h.facts(GameFact::DIED).size(), c.deaths);
  }
}

// Four blows, each adding 15% of the HP the earlier ones took.
TEST(SpadeActions, TheSwordfallReadsTheHpLostBeforeEachBlow) {
  ContentHarness h;
  h.enemy_actions = {"enemy_action.spade_swordfall"};
  h.player_stats.set("hp_max", 10000);
  h.battle();
  h.spin();
  std::vector<double> expected;
  double lost = 0;
  for (int blow = 0; blow < 4; ++blow) {
    expected.push_back(350 + 0.15 * lost);
    lost += expected.back();
  }
  const std::vector<double> hits = h.hits_on(PLAYER);
  ASSERT_EQ(hits.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(hits[i], expected[i], 1e-9) << i;
}

// Instinct: sure criticals, one mark per hit, and a reflected hit held to
// 15% of the HP maximum.
TEST(SpadeActions, TheInstinctMarksEveryHitAndCapsReflections) {
  ContentHarness h;
  h.enemy_actions = {"enemy_action.spade_cleave"};
  h.enemy_passives = {"enemy_action.spade_execution_instinct"};
  h.player_stats.set("hp_max", 1e9);
  h.battle();
  EXPECT_EQ(h.stat(ENEMY, "crit_chance"), 1.0 + h.stat(PLAYER, "crit_chance") * 0);
  h.spin();
  const EffectInstance* mark = h.status(PLAYER, "status.spade_mark");
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->progress.at("stacks").as_real(), 2.0);
  AttackRequest reflected = sure_attack(50000);
  reflected.as_reflection(Id("test"));
  h.attack(PLAYER, ENEMY, reflected);
  EXPECT_EQ(h.hp_lost(ENEMY), 15000);
}

// Madness is asked for every execution of its owner; a preview's answer is
// nothing, and asking it draws nothing from the generator.
TEST(SpadeActions, MadnessNeverRollsInAPreview) {
  ContentHarness h;
  h.battle();
  const ContentDefinition* madness = h.engine().registry.find(Id("enemy_action.spade_madness"));
  ASSERT_NE(madness, nullptr);
  ContentInstance instance;
  instance.owner_id = ENEMY;
  Query query;
  query.set(Id("actor_id"), Value(ENEMY));
  for (bool preview : {true, false}) {
    SCOPED_TRACE(preview);
    Rng generator(7);
    int mad = 0;
    for (int i = 0; i < 1000; ++i) {
      AdjustmentContext context(instance, nullptr, StatMap(), generator, Frozen<Query>(query), 1.0);
      context.preview = preview;
      RuleAdjustments out;
      madness->before(AdjustmentPhase::EXECUTION, context, out);
      mad += static_cast<int>(out.size());
    }
    if (preview) {
      EXPECT_EQ(mad, 0);
      EXPECT_EQ(generator.state(), Rng(7).state());
    } else {
      EXPECT_NEAR(mad, 200, 40);
    }
  }
}

// Madness multiplies a fifth of the executions by 10000.
TEST(SpadeActions, MadnessMultipliesSomeExecutions) {
  ContentHarness h;
  h.enemy_actions = {"enemy_action.spade_cleave"};
  h.enemy_passives = {"enemy_action.spade_madness"};
  h.player_stats.set("hp_max", 1e300);
  h.battle();
  int mad = 0, plain = 0;
  for (int turn = 0; turn < 40; ++turn) {
    h.spin();
    for (double hit : h.hits_on(PLAYER)) (hit > 1e6 ? mad : plain) += 1;
  }
  EXPECT_GT(mad, 0);
  EXPECT_GT(plain, mad);
}

}  // namespace
}  // namespace wf
