/*
 * Drives a courtyard tower through a running engine and compares the state, view, facts and packed
 * rewards with expected values. The shared fixture registers its content on construction; start()
 * then builds the engine and must come before the helpers, which reach that engine. Player
 * commands go through the session's table and are pumped until the engine is idle, while rule
 * effects are applied as commands of their own. Tests often write courtyard state directly to jump
 * to a floor, then let commands or effects carry on from there. Both routes finish with a
 * checkpoint round trip.
 */
#include "run/courtyard_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixtures/engine_fixture.h"
#include "model/contexts/world_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/courtyard_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/region_definition.h"
#include "model/records/attack_request.h"
#include "run/reward_grant.h"
#include "session/game_command.h"
#include "support/checkpoint_check.h"
#include "support/fact_log.h"

namespace wf {
namespace {

// A sure, uncritical hit of `damage`.
struct YardBlow : ActionDefinition {
  // Set after the action is defined, so it is read when steps() runs and not before.
  double damage = 0;
  ActionSteps steps(const ActionContext&) const override {
    ActionSteps steps;
    // The amount is copied into the lambda, so the attack step does not depend on this definition
    // object when it is finally evaluated.
    steps.push_back(ActionStep::attack([amount = damage](const ActionContext&) {
      AttackRequest request(amount, AttackRequest::DamageType::PHYSICAL);
      // With evasion and criticals off, a fight depends on damage and hit points alone: one 15
      // point strike fells a 10 point guard whatever the dice say.
      request.can_evade = false;
      request.can_crit = false;
      return request;
    }));
    return steps;
  }
};

// Floor n pays 10 * n gold, and remembers what it saw of the run.
struct YardTower : CourtyardDefinition {
  // Mutable because cleared() is const. Entries pile up over the run until a test clears them.
  mutable std::vector<std::string> asked;
  EffectList cleared(int64_t floor, const WorldContext& context) const override {
    // The suffix records whether the courtyard already counted as completed at the moment of
    // asking, which lets a test check the order: floor 21 gives "21 completed", floor 15 just
    // "15".
    asked.push_back(std::to_string(floor) + (context.courtyard_completed ? " completed" : ""));
    return {RuleEffect::gold(10.0 * static_cast<double>(floor), false)};
  }
};

// A hero of 100 hit points whose one wheel action deals 15, travelling an
// expedition region with a courtyard of 21 floors: every guard has 10 hit
// points and pokes for nothing, except floor 16's brute, which kills at once.
struct CourtyardRun : ::testing::Test {
  static constexpr int FLOORS = 21;
  static constexpr int BRUTE_FLOOR = 16;

  CourtyardRun() {
    f.content.define<YardBlow>("yard.strike").damage = 15;
    f.content.define<YardBlow>("yard.poke").damage = 0;
    f.content.define<YardBlow>("yard.crush").damage = 1000;
    tower = &f.content.define<YardTower>("yard.tower");
    // Floors count from 1 but the enemies list from 0, so the order of these pushes decides who
    // guards what: floor 15 meets the entry at index 14, "yard.guard.15".
    for (int floor = 1; floor <= FLOORS; ++floor) {
      const Id id("yard.guard." + std::to_string(floor));
      auto& guard = f.content.define<EnemyDefinition>(id);
      const bool brute = floor == BRUTE_FLOOR;
      // At 15 a strike the brute would need 67 hits, so it outlives the hero, whose 100 hit points
      // fall to a single crush of 1000.
      guard.base_stats = {{"hp_max", brute ? 1000.0 : 10.0}};
      guard.actions = {brute ? Id("yard.crush") : Id("yard.poke")};
      tower->enemies.push_back(id);
    }
    f.content.define<RegionDefinition>("yard.plains").boss_id = "yard.guard.1";
    // Used as a region where the courtyard commands must be refused.
    f.content.define<RegionDefinition>("yard.tale").flow = RegionDefinition::Flow::STORY;
    f.content.define<CharacterDefinition>("yard.hero").courtyard_id = "yard.tower";
    f.scripted("yard.gift");
  }
  // Leaves the hero travelling with the courtyard set, but with no bell and no floor cleared;
  // tests that need either add it themselves.
  GameEngine& start() {
    GameEngine& engine = f.start(5);
    GameState& state = engine.state;
    state.player().definition_id = "yard.hero";
    fixtures::EngineFixture::stand(state.player(), 100, 10);
    state.player().stats.base.set("roulette_capacity", 10);
    f.own("yard.strike");
    state.loadout = {"yard.strike"};
    state.courtyard.definition_id = "yard.tower";
    state.journey.phase = JourneyState::Phase::TRAVEL;
    state.journey.region_id = "yard.plains";
    state.journey.remaining_steps = 10;  // the region's boss is far off
    // Comes after the direct edits above, so that the rebuild works from the finished setup.
    engine.rebuild();
    return engine;
  }
  // The command by the session's table, pumped frame by frame; the run's
  // checkpoint round-trips after it, whether it was taken or refused.
  Err command(const char* op) {
    GameEngine& engine = f.engine();
    // This is the immediate answer to the command. Trouble that arises later, while pumping, shows
    // up in error_message instead, which must stay empty even when the command is refused.
    const Err code = GameCommand::execute(engine, GameCommand::make(op, {}), *table).error;
    // The frame limit turns an engine that never settles into a failed expectation below rather
    // than a hanging test.
    for (int frame = 0; frame < 100000 && engine.is_busy(); ++frame) engine.pump(128);
    EXPECT_FALSE(engine.is_busy());
    EXPECT_EQ(engine.error_message, "");
    EXPECT_TRUE(checkpoint_round_trips(engine)) << "after " << op;
    return code;
  }
  // Effects as a command of their own.
  void apply(const EffectList& effects) {
    // A failed ASSERT returns from this helper alone; the calling test carries on.
    ASSERT_EQ(f.command(effects), Err::OK);
    ASSERT_EQ(f.engine().error_message, "");
    EXPECT_TRUE(checkpoint_round_trips(f.engine()));
  }
  // The gold amounts of the tower's packed battle rewards, in order.
  std::vector<double> packed_gold() {
    std::vector<double> amounts;
    // Grants of another origin are skipped, so comparisons cover the tower's own payouts.
    for (const Dict& grant : f.engine().state.battle.pending_rewards)
      if (grant.at("origin") == Value(Id("yard.tower"))) amounts.push_back(grant.at("amount").as_real());
    return amounts;
  }
  // Spins until the battle is over.
  void fight_out() {
    // The limit of 50 spins ends a fight that goes nowhere; the check after the loop then fails,
    // because the phase is not ENDED.
    for (int spin = 0; spin < 50 && f.engine().state.battle.is_active(); ++spin)
      ASSERT_EQ(command("spin"), Err::OK);
    ASSERT_EQ(f.engine().state.battle.phase, BattleState::Phase::ENDED);
  }
  // Looks the state up afresh on every call, so tests need not keep a reference across a
  // checkpoint load.
  CourtyardState& yard() { return f.engine().state.courtyard; }
  Value view() { return f.engine().view()["courtyard"]; }

  fixtures::EngineFixture f;
  // Points at the definition held by the fixture's content. Tests change its settings and read its
  // log through it.
  YardTower* tower = nullptr;
  std::shared_ptr<CommandTable> table = CommandTable::standard();
};

TEST_F(CourtyardRun, AFloorIsPreviewedAndFoughtByCommandsAndAWinPacksItsRewards) {
  GameEngine& engine = start();
  yard().bell_owned = true;
  yard().cleared_floor = 14;
  // Ready means the floor could be challenged once the preview is open; can_challenge needs the
  // preview itself. Opening it swaps the two values.
  EXPECT_EQ(view()["challenge_ready"], Value(true));
  EXPECT_EQ(view()["can_challenge"], Value(false));

  ASSERT_EQ(command("courtyard_open"), Err::OK);
  EXPECT_TRUE(yard().previewing);
  // Compares the whole dictionary, so a missing or extra key fails too. The next floor is the
  // cleared 14 plus one.
  EXPECT_EQ(view(), Value(Dict{{"bell_owned", true},
                               {"cleared_floor", 14},
                               {"definition_id", Id("yard.tower")},
                               {"previewing", true},
                               {"challenging_floor", 0},
                               {"can_open", false},
                               {"can_challenge", true},
                               {"challenge_ready", false},
                               {"next_floor", 15},
                               {"enemy_id", "yard.guard.15"},
                               {"total_floors", FLOORS}}));
  EXPECT_EQ(command("courtyard_open"), Err::UNAVAILABLE);  // already open

  ASSERT_EQ(command("courtyard_fight"), Err::OK);
  EXPECT_FALSE(yard().previewing);
  EXPECT_EQ(yard().challenging_floor, 15);
  EXPECT_TRUE(engine.state.events.entry_selected);  // the tower's battles use up the entry
  ASSERT_TRUE(engine.state.battle.is_active());     // begun by the battle flow's own step
  EXPECT_EQ(engine.state.actor("enemy").definition_id, Id("yard.guard.15"));
  EXPECT_EQ(command("courtyard_open"), Err::UNAVAILABLE);

  fight_out();
  EXPECT_EQ(engine.state.battle.outcome, BattleState::Outcome::VICTORY);
  // Victory moves progress from 14 to 15 and resets the challenged floor to 0. The payout, 10 * 15
  // = 150, is packed but not yet paid.
  EXPECT_EQ(yard().cleared_floor, 15);
  EXPECT_EQ(yard().challenging_floor, 0);
  EXPECT_EQ(packed_gold(), std::vector<double>{150});
  EXPECT_EQ(tower->asked, std::vector<std::string>{"15"});
  // Rewards wait; once taken, the entry is still used up for this step.
  EXPECT_EQ(command("courtyard_open"), Err::UNAVAILABLE);
  // Read before the claim, since the packed gold reaches the purse through claim_battle and not
  // through the victory.
  const double gold = engine.state.gold();
  ASSERT_EQ(command("claim_battle"), Err::OK);
  EXPECT_EQ(engine.state.gold(), gold + 150);
  EXPECT_FALSE(engine.state.battle.reward_summary.empty());
  ASSERT_EQ(command("courtyard_open"), Err::OK);
  EXPECT_TRUE(engine.state.battle.reward_summary.empty());  // the tower shows no old summary
  // A used-up entry does not stop the preview from opening; it withholds the challenge, in the
  // view and in the command alike.
  EXPECT_EQ(view()["can_challenge"], Value(false));
  EXPECT_EQ(command("courtyard_fight"), Err::UNAVAILABLE);
  ASSERT_EQ(command("courtyard_leave"), Err::OK);
  EXPECT_FALSE(yard().previewing);
  EXPECT_EQ(command("courtyard_leave"), Err::UNAVAILABLE);
}

TEST_F(CourtyardRun, ALostFloorOnlyEndsTheChallenge) {
  GameEngine& engine = start();
  // With this off, starting the fight leaves entry_selected as it was, here false.
  tower->consumes_entry = false;
  yard().bell_owned = true;
  yard().cleared_floor = BRUTE_FLOOR - 1;
  ASSERT_EQ(command("courtyard_open"), Err::OK);
  ASSERT_EQ(command("courtyard_fight"), Err::OK);
  EXPECT_FALSE(engine.state.events.entry_selected);
  fight_out();
  EXPECT_EQ(engine.state.battle.outcome, BattleState::Outcome::DEFEAT);
  // Defeat keeps the 15 floors already cleared, and the tower is never asked for a reward.
  EXPECT_EQ(yard().cleared_floor, BRUTE_FLOOR - 1);
  EXPECT_EQ(yard().challenging_floor, 0);
  EXPECT_TRUE(engine.state.battle.pending_rewards.empty());
  EXPECT_TRUE(tower->asked.empty());
}

TEST_F(CourtyardRun, ATowerThatLeavesTheEntryIsFoughtFloorAfterFloorInOneStep) {
  GameEngine& engine = start();
  tower->consumes_entry = false;
  // Starts with the entry already used, which would refuse the fight if the tower consumed
  // entries.
  engine.state.events.entry_selected = true;
  yard().bell_owned = true;
  for (int64_t floor = 1; floor <= 2; ++floor) {
    ASSERT_EQ(command("courtyard_open"), Err::OK);
    ASSERT_EQ(command("courtyard_fight"), Err::OK);
    fight_out();
    EXPECT_EQ(yard().cleared_floor, floor);
    // Pending rewards block courtyard_open, so the second round depends on this claim.
    ASSERT_EQ(command("claim_battle"), Err::OK);
  }
  EXPECT_EQ(tower->asked, (std::vector<std::string>{"1", "2"}));
}

TEST_F(CourtyardRun, ProgressOwnsTheBellAndClearsFloorsInOrder) {
  GameEngine& engine = start();
  // Progress to floor 0 clears nothing and pays nothing, yet still grants the bell.
  apply({RuleEffect::courtyard_progress(0)});
  EXPECT_TRUE(yard().bell_owned);
  EXPECT_EQ(yard().cleared_floor, 0);
  EXPECT_TRUE(engine.state.battle.pending_rewards.empty());
  EXPECT_EQ(fact_log(engine),
            std::vector<std::string>{R"(bell_ownership_changed {"actor_id":"player","owned":true})"});

  // The argument is the floor to reach, not a number of floors to add. Going from 0 to 3 clears 1,
  // 2 and 3 in turn and pays 10, 20 and 30.
  apply({RuleEffect::courtyard_progress(3)});
  EXPECT_EQ(yard().cleared_floor, 3);
  EXPECT_EQ(packed_gold(), (std::vector<double>{10, 20, 30}));
  EXPECT_TRUE(fact_log(engine).empty());  // the bell was owned already

  // The last floor: completed once, whatever is asked afterwards.
  tower->asked.clear();
  // Emptied so that packed_gold() reports just the payouts of the next effects.
  engine.state.battle.pending_rewards.clear();
  yard().cleared_floor = FLOORS - 1;
  apply({RuleEffect::courtyard_progress(FLOORS)});
  // Completion is already in the context when the last floor's reward is asked for.
  EXPECT_EQ(tower->asked, std::vector<std::string>{std::to_string(FLOORS) + " completed"});
  EXPECT_EQ(fact_kinds(engine, {GameFact::COURTYARD_COMPLETED}),
            std::vector<std::string>{"courtyard_completed"});
  apply({RuleEffect::courtyard_progress(FLOORS)});
  EXPECT_TRUE(fact_log(engine).empty());
  // Still the single 10 * 21 from the first time; repeating the effect packs nothing more.
  EXPECT_EQ(packed_gold(), std::vector<double>{210});
  EXPECT_FALSE(CourtyardController::floor_available(engine));
  EXPECT_EQ(view()["enemy_id"], Value(""));

  // Past the last floor is the top: the floors left are cleared. Below the
  // first is nothing. Each says so in one line.
  engine.state.battle.pending_rewards.clear();
  yard().cleared_floor = FLOORS - 2;
  // From 19 cleared, the target 26 is cut to 21, so floors 20 and 21 pay 200 and 210. The -1 that
  // follows leaves progress untouched.
  apply({RuleEffect::courtyard_progress(FLOORS + 5), RuleEffect::courtyard_progress(-1)});
  EXPECT_EQ(yard().cleared_floor, FLOORS);
  EXPECT_EQ(packed_gold(), (std::vector<double>{200, 210}));
  EXPECT_EQ(f.passed_over,
            (std::vector<std::string>{"Passed over: Courtyard progress to floor 26 of 21 taken to the top",
                                      "Passed over: Courtyard progress below floor 0: -1"}));
}

TEST_F(CourtyardRun, TheBellComesAndGoesAndLosingItClosesThePreview) {
  GameEngine& engine = start();
  apply({RuleEffect::bell_ownership(true)});
  ASSERT_EQ(command("courtyard_open"), Err::OK);
  apply({RuleEffect::bell_ownership(false)});
  EXPECT_FALSE(yard().bell_owned);
  EXPECT_FALSE(yard().previewing);
  // The ownership change is the sole fact; closing the preview adds none.
  EXPECT_EQ(fact_log(engine),
            std::vector<std::string>{R"(bell_ownership_changed {"actor_id":"player","owned":false})"});
  EXPECT_EQ(command("courtyard_open"), Err::UNAVAILABLE);
  // Taking away a bell that is not owned changes nothing, so no fact is logged.
  apply({RuleEffect::bell_ownership(false)});
  EXPECT_TRUE(fact_log(engine).empty());

  // Without a courtyard the bell cannot be given, nor floors cleared.
  yard() = CourtyardState();
  apply({RuleEffect::bell_ownership(true), RuleEffect::courtyard_progress(2)});
  // Whole-state equality shows that neither effect left a trace: no bell, no progress, no
  // definition.
  EXPECT_EQ(yard(), CourtyardState());
  EXPECT_TRUE(fact_log(engine).empty());
  EXPECT_EQ(view()["total_floors"], Value(0));
  EXPECT_EQ(view()["enemy_id"], Value(""));
}

TEST_F(CourtyardRun, TheJourneyMustBeFreeToOpenOrLeave) {
  // Each block edits the live state directly to put one obstacle in the way.
  struct Case {
    const char* name;
    std::function<void(GameEngine&)> block;
  };
  const Case cases[] = {
      {"story region", [](GameEngine& e) { e.state.journey.region_id = "yard.tale"; }},
      {"event active", [](GameEngine& e) { e.state.events.active_uid = "e00000001"; }},
      {"draw on show", [](GameEngine& e) { e.state.draw.candidates = {"yard.gift"}; }},
      {"rewards pending",
       [](GameEngine& e) {
         e.state.battle.pending_rewards.push_back(RewardGrant::pack(*RuleEffect::gold(5)));
       }},
      {"battle pending", [](GameEngine& e) { e.state.pending_battle = "yard.guard.1"; }},
      {"not travelling", [](GameEngine& e) { e.state.journey.phase = JourneyState::Phase::BOSS; }},
      {"player dead", [](GameEngine& e) { e.state.player().alive = false; }},
  };
  // One run, loaded back between cases: each block refuses the commands and changes nothing.
  GameEngine& engine = start();
  // The bell is owned up front, so a refusal below comes from the block and not from a missing
  // bell.
  yard().bell_owned = true;
  const Value free_run = engine.capture_checkpoint();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reloading drops the previous case's block, so obstacles never add up.
    ASSERT_EQ(engine.load_checkpoint(free_run), Err::OK);
    c.block(engine);
    // Captured after the block is applied, so the comparison shows what the refused command did
    // and not what the block did.
    const Value closed = engine.capture_checkpoint();
    EXPECT_EQ(command("courtyard_open"), Err::UNAVAILABLE);
    EXPECT_EQ(engine.capture_checkpoint(), closed);
    // Set by hand because opening is refused here. Without an open preview, leaving would be
    // refused for that reason alone and the case would prove nothing.
    yard().previewing = true;
    const Value open = engine.capture_checkpoint();
    EXPECT_EQ(command("courtyard_leave"), Err::UNAVAILABLE);
    EXPECT_EQ(command("courtyard_fight"), Err::UNAVAILABLE);
    EXPECT_EQ(engine.capture_checkpoint(), open);
  }
  // The same run, free again, opens and leaves.
  ASSERT_EQ(engine.load_checkpoint(free_run), Err::OK);
  // Success from the same checkpoint shows that the refusals were due to the blocks and not to the
  // setup.
  EXPECT_EQ(command("courtyard_open"), Err::OK);
  EXPECT_EQ(command("courtyard_leave"), Err::OK);
}

}  // namespace
}  // namespace wf
