/*
 * Starts escape attempts in a small running battle and checks the chance shown, the cases refused
 * and how an accepted attempt ends: escaped, failed or overtaken by a victory. The rig fixes
 * levels and seed, stat() changes the player's sheet and rebuilds, and escape() makes the request,
 * runs the engine and checks that the result survives a save. Content is defined before start();
 * stats are set after it, because stat() writes to the started engine's player.
 */
#include "battle/escape_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fixtures/engine_fixture.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/enemy_definition.h"
#include "support/checkpoint_check.h"

namespace wf {
namespace {

// A READY battle of a level-10 player against a level-12 E.fox, which only waits.
struct EscapeRig {
  EscapeRig() {
    f.content.define<ActionDefinition>("E.fox.wait");
    fox = &f.content.define<EnemyDefinition>("E.fox");
    fox->actions = {"E.fox.wait"};
  }
  GameEngine& start(int64_t seed = 4) {
    // The level belongs to the definition and is in place before the engine starts; a test that
    // wants another one sets level_offset on the actor.
    fox->level = 12;
    GameEngine& engine = f.start(seed);
    fixtures::EngineFixture::stand(engine.state.player(), 100, 40);
    ActorState& enemy = f.add_enemy("E.fox");
    fixtures::EngineFixture::stand(enemy, 100, 10);
    enemy.actions = {"E.fox.wait"};
    f.own("E.fox", "enemy");
    f.own("E.fox.wait", "enemy");
    engine.state.level = 10;
    f.start_battle();
    engine.rebuild();
    return engine;
  }
  void stat(Id stat, double value) {
    f.engine().state.player().stats.base.set(stat, value);
    f.engine().rebuild();
  }
  // A refused request returns at once with nothing run, so the caller can check that the battle
  // stands as it did. EXPECT is used because gtest's ASSERT macros cannot leave a function that
  // returns a value.
  Err escape() {
    Err code = EscapeRules::request(f.engine());
    if (code != Err::OK) return code;
    f.run();
    EXPECT_EQ(f.engine().error_message, "");
    EXPECT_TRUE(checkpoint_round_trips(f.engine()));
    return code;
  }
  bool published(Id kind) {
    const auto facts = f.engine().last_facts();
    return std::any_of(facts.begin(), facts.end(), [&](const FactRef& fact) { return fact->kind == kind; });
  }
  fixtures::EngineFixture f;
  EnemyDefinition* fox = nullptr;
};

TEST(Escape, TheDescriptionAddsLevelsAndBonusesWithAFloorOfFivePercent) {
  EscapeRig rig;
  GameEngine& engine = rig.start();
  Dict view = engine.view()["escape"].as_dict();
  EXPECT_EQ(view.at("allowed"), Value(true));
  EXPECT_EQ(view.at("available"), Value(true));
  EXPECT_EQ(view.at("level_difference"), Value(-2));
  // The figures in this test fit 50 plus 3 for each level of difference: 50 - 6 = 44 here, and 50
  // - 117 = -67 at 39 levels below.
  EXPECT_DOUBLE_EQ(view.at("base_percent").as_real(), 44);

  engine.state.battle.encounter.escape_bonus_percent = 20;
  rig.stat("escape_chance_bonus", 0.15);
  view = EscapeRules::describe(engine);
  // The encounter's bonus is in percent and the stat is a share, so 20 + 0.15 * 100 = 35.
  EXPECT_DOUBLE_EQ(view.at("extra_percent").as_real(), 35);

  // The levels are written before the stat() calls, whose rebuild then takes them in. The base is
  // reported as it comes out, below 0; the floor applies to the probability.
  engine.state.level = 1;
  engine.state.actor("enemy").level_offset = 28;  // level 40, read through the enemy's build
  engine.state.battle.encounter.escape_bonus_percent = 0;
  rig.stat("escape_chance_bonus", 0);
  rig.stat("luck", 0);
  view = EscapeRules::describe(engine);
  EXPECT_DOUBLE_EQ(view.at("base_percent").as_real(), -67);
  EXPECT_DOUBLE_EQ(view.at("probability").as_real(), EscapeRules::MIN_PERCENT);

  engine.state.battle.phase = BattleState::Phase::INACTIVE;
  EXPECT_TRUE(EscapeRules::describe(engine).empty());
}

// Where a successful roll could not move the player, the attempt is refused
// instead of leaving the battle resolving for ever.
TEST(Escape, StageBossesForbiddingEncountersAndRefusedDeparturesMakeItUnavailable) {
  struct Case {
    const char* name;
    void (*setup)(BattleState&);
  };
  const Case cases[] = {
      {"a stage boss", [](BattleState& b) { b.is_stage_boss = true; }},
      {"escape forbidden", [](BattleState& b) { b.encounter.allow_escape = false; }},
      {"forced departure refused", [](BattleState& b) { b.encounter.allow_forced_player_escape = false; }},
  };
  // A fresh rig for each case keeps one case's flag from refusing the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EscapeRig rig;
    GameEngine& engine = rig.start();
    c.setup(engine.state.battle);
    const Dict view = EscapeRules::describe(engine);
    EXPECT_EQ(view.at("allowed"), Value(false));
    EXPECT_EQ(view.at("available"), Value(false));
    EXPECT_EQ(view.at("probability"), Value(0.0));
    EXPECT_EQ(rig.escape(), Err::UNAVAILABLE);
    EXPECT_FALSE(engine.is_busy());
    EXPECT_EQ(engine.state.battle.phase, BattleState::Phase::READY);
  }
  // Not READY, or with rewards waiting: refused too.
  EscapeRig rig;
  GameEngine& engine = rig.start();
  engine.state.battle.phase = BattleState::Phase::RESOLVING;
  EXPECT_EQ(rig.escape(), Err::UNAVAILABLE);
}

TEST(Escape, ASuccessfulRollEndsTheBattleAsAnEscapeWithoutRewards) {
  EscapeRig rig;
  GameEngine& engine = rig.start();
  rig.stat("luck", 100);
  ASSERT_EQ(rig.escape(), Err::OK);
  EXPECT_TRUE(rig.published(GameFact::LUCK_CHECKED));
  EXPECT_EQ(engine.state.battle.phase, BattleState::Phase::ENDED);
  EXPECT_EQ(engine.state.battle.outcome, BattleOutcome::ESCAPED);
  EXPECT_TRUE(engine.state.battle.pending_rewards.empty());
  EXPECT_TRUE(EscapeRules::describe(engine).empty());
}

TEST(Escape, AFailedRollEndsThePlayersChainAndTheBattleGoesOn) {
  EscapeRig rig;
  GameEngine& engine = rig.start(1);
  rig.stat("luck", -1000);  // the floor of 5 percent: fails with this seed
  EXPECT_DOUBLE_EQ(EscapeRules::describe(engine).at("probability").as_real(), EscapeRules::MIN_PERCENT);
  // Starts above 0, so that the 0 expected below shows the failed attempt ending the chain.
  engine.state.battle.chain_spins = 2;
  ASSERT_EQ(rig.escape(), Err::OK);
  EXPECT_TRUE(rig.published(GameFact::LUCK_CHECKED));
  EXPECT_EQ(engine.state.battle.phase, BattleState::Phase::READY);
  EXPECT_EQ(engine.state.battle.chain_spins, 0);
  EXPECT_TRUE(engine.state.battle.departing_actor.empty());
}

TEST(Escape, AReactionToTheCheckThatKillsTheEnemyMakesItAVictory) {
  EscapeRig rig;
  // The reaction answers the fact of the check itself. Luck 100 would let the player escape, yet
  // the dead enemy decides the outcome, and no departing actor may be left behind.
  rig.f.scripted("T.ambush", {GameFact::LUCK_CHECKED}).on_react = [](const GameFact&, const RuleContext&) {
    return EffectList{RuleEffect::execute_life("enemy")};
  };
  GameEngine& engine = rig.start();
  rig.f.own("T.ambush");
  rig.stat("luck", 100);
  ASSERT_EQ(rig.escape(), Err::OK);
  EXPECT_EQ(engine.state.battle.outcome, BattleOutcome::VICTORY);
  EXPECT_TRUE(engine.state.battle.departing_actor.empty());
}

}  // namespace
}  // namespace wf
