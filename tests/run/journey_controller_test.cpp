/*
 * Plays a small journey of two regions through a real GameEngine and checks what the run looks
 * like after each move. JourneyRig defines the content first, start() then opens the run, and
 * command() sends one named command and lets the queued work finish. Boss battles are either
 * fought on the wheel with fight_boss() or given a result by end_boss(), which writes the battle
 * state and lets an empty command settle it. Tests change definitions mostly before start() and
 * run state after it, then read the journey, the facts of the latest command and, in several
 * tests, a checkpoint round trip.
 */
#include "run/journey_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_event_visits.h"
#include "fixtures/fixture_items.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/region_definition.h"
#include "model/records/attack_request.h"
#include "platform/value_codec.h"
#include "run/event_offers.h"
#include "run/run_controller.h"
#include "session/game_command.h"
#include "support/checkpoint_check.h"
#include "support/fact_log.h"

namespace wf {
namespace {

using ::testing::ElementsAre;
using JourneyPhase = JourneyState::Phase;

constexpr const char* WALKER = "character.journey.walker";
constexpr const char* FIRST = "region.journey.first";
constexpr const char* SECOND = "region.journey.second";

// A region whose first entry and first clear each pay a little gold.
struct PayingRegion : RegionDefinition {
  // The hooks hand back effects and do not touch the state, so each payment shows up as a
  // GOLD_GAINED fact whose place in the order can be checked.
  EffectList entered(const WorldContext&) const override { return {RuleEffect::gold(5, false)}; }
  EffectList cleared(const WorldContext&) const override { return {RuleEffect::gold(7, false)}; }
};

// The returned reference is the registered region itself, so a test can add stories to it later.
// An empty next makes the region the last one: clearing it completes the journey.
RegionDefinition& journey_region(fixtures::EngineFixture& f, Id id, int64_t stage, int64_t steps, Id boss,
                                 Id next) {
  auto& region = f.content.define<PayingRegion>(id);
  region.stage = stage;
  region.default_steps = steps;
  region.boss_id = boss;
  region.next_region = next;
  // With no random events in the way, a region of three steps takes exactly three advance commands
  // to reach its boss.
  region.random_event_chance = 0.0;
  for (const char* place : {"gate", "ford"}) {
    auto location = std::make_shared<RegionLocation>();
    location->id = Id(place);
    location->title = std::string("地点") + place;
    region.locations[location->id] = location;
  }
  region.start_location = Id("gate");
  return region;
}

// A story told at once, which ends by itself; offer_limit 0 is unlimited.
EventDefinition& journey_story(fixtures::EngineFixture& f, Id id, int64_t offer_limit = 0) {
  // The story has a single node that completes by itself, so it needs no choice from the player
  // and begins and ends inside the command that triggered it.
  auto& story = f.content.define<EventDefinition>(id);
  story.occupies_entry = false;
  story.offer_limit = offer_limit;
  story.nodes[Id("start")] = EventNode::make("旅途中的一段故事。");
  story.nodes[Id("start")]->auto_complete = true;
  return story;
}

// A sure hit of 1000: every boss falls to the first spin.
struct JourneyStrike : ActionDefinition {
  ActionSteps steps(const ActionContext&) const override {
    return {ActionStep::attack([](const ActionContext&) {
      AttackRequest request(1000, AttackRequest::DamageType::PHYSICAL);
      // Evasion and critical hits are switched off so that the damage does not depend on a roll;
      // 1000 against a boss's 10 hp leaves no doubt about the result.
      request.can_evade = false;
      request.can_crit = false;
      return request;
    })};
  }
};

// A turn that yields no effects. The bosses know no other action, so the walker loses no hp to
// them and battles end by the strike alone.
struct JourneyWait : ActionDefinition {
  ActionSteps steps(const ActionContext&) const override {
    return {ActionStep::effects([](const ActionContext&) { return EffectList{}; })};
  }
};

// A walker with potions, tonics and one strike on the wheel, who crosses two
// fixture regions of three and two steps, each ending with a weak boss.
struct JourneyRig {
  // Defines all content but does not start the engine, which leaves a test free to change or add
  // definitions before it calls start().
  JourneyRig() {
    fixtures::add_item_fixtures(f.content);
    f.content.define<JourneyStrike>("action.journey.strike");
    f.content.define<JourneyWait>("action.journey.wait");
    for (const char* id : {"enemy.journey.ogre", "enemy.journey.wyrm"}) {
      auto& boss = f.content.define<EnemyDefinition>(id);
      boss.base_stats = {{"hp_max", 10}, {"mp_max", 5}};
      boss.actions = {"action.journey.wait"};
    }
    auto& walker = f.content.define<CharacterDefinition>(WALKER);
    walker_definition = &walker;
    walker.base_stats = {{"hp_max", 100}, {"mp_max", 20}, {"roulette_capacity", 10}};
    walker.starting_gold = 40;
    walker.starting_draw_chances = 1;
    walker.starting_region = FIRST;
    walker.starting_actions = {"action.journey.strike"};
    // Owning the strike is not the same as having it on the wheel; the loadout names it a second
    // time for that.
    walker.starting_loadout = {"action.journey.strike"};
    walker.starting_items = {StartingItem(fixtures::POTION, 3), StartingItem(fixtures::TONIC, 2)};
    // The first region leads to the second, and the second leads nowhere. The pointer is kept so
    // that tests can attach milestone and boss stories to the first region.
    first_region = &journey_region(f, FIRST, 1, 3, Id("enemy.journey.ogre"), SECOND);
    journey_region(f, SECOND, 2, 2, Id("enemy.journey.wyrm"), Id());
    f.scripted("talent.journey.boots").tags = {"travel"};
  }
  // The fixed seed 11 makes runs repeatable. The checks are EXPECT and not ASSERT because a fatal
  // assertion cannot be used in a function that returns a value.
  GameEngine& start() {
    GameEngine& engine = f.start(11);
    EXPECT_EQ(command("start", {WALKER}), Err::OK);
    EXPECT_EQ(engine.error_message, "");
    return engine;
  }
  // Returns the code given by GameCommand::execute and then runs the queued work, so a failure
  // during that work has to be looked for in error_message. The command name is added to played
  // even when the command was refused, and its arguments are not kept.
  Err command(const char* op, Array args = {}) {
    Err code = GameCommand::execute(f.engine(), GameCommand::make(op, std::move(args)), *table).error;
    f.run();
    played.push_back(op);
    return code;
  }
  // The queued boss battle, confirmed and fought with spins to its end.
  void fight_boss() {
    ASSERT_FALSE(f.engine().state.pending_battle.empty());
    ASSERT_EQ(command("confirm"), Err::OK) << f.engine().error_message;
    for (int i = 0; i < 10 && f.engine().state.battle.is_active(); ++i) {
      ASSERT_EQ(command("spin"), Err::OK) << f.engine().error_message;
    }
    ASSERT_FALSE(f.engine().state.battle.is_active());
    if (!f.engine().state.battle.pending_rewards.empty()) {
      ASSERT_EQ(command("claim_battle"), Err::OK);
    }
  }
  // The battle flow's end of the queued boss battle, as a test decides it.
  void end_boss(BattleOutcome outcome, bool alive = true) {
    GameState& state = f.engine().state;
    ASSERT_FALSE(state.pending_battle.empty());
    state.pending_battle = Id();
    state.battle.phase = BattleState::Phase::ENDED;
    state.battle.outcome = outcome;
    state.battle.is_stage_boss = true;
    state.player().alive = alive;
    ASSERT_EQ(f.command({}), Err::OK);
  }
  JourneyState& journey() { return f.engine().state.journey; }

  fixtures::EngineFixture f;
  std::shared_ptr<CommandTable> table = CommandTable::standard();
  // Names of the commands sent so far, in order. The replay in
  // WalksBothRegionsToCompletionByCommands depends on it matching the checkpoints.
  std::vector<std::string> played;
  RegionDefinition* first_region = nullptr;
  CharacterDefinition* walker_definition = nullptr;  // editable until the engine starts
};

// GoogleTest builds a new fixture object for each test, so content and run state do not leak
// between tests. A test that needs several runs creates more JourneyRig objects itself.
struct JourneyRun : ::testing::Test, JourneyRig {};

// Counts instances and not quantities, so one stack counts as 1 whatever its size.
int64_t receipts_of(const GameEngine& engine, Id item) {
  int64_t count = 0;
  for (const InstanceRef& instance : engine.state.instances)
    if (instance->definition_id == item) count += 1;
  return count;
}

TEST_F(JourneyRun, StartGivesTheKitAndEntersTheFirstRegion) {
  GameEngine& engine = start();
  const ActorState& player = engine.state.player();
  EXPECT_EQ(engine.state.character_id, Id(WALKER));
  EXPECT_EQ(engine.state.draw.sequence_seed, "");
  EXPECT_EQ(player.hp, 100);
  EXPECT_EQ(player.mp, 20);
  EXPECT_TRUE(player.alive);
  EXPECT_EQ(engine.state.draw.chances, 1);
  // A stack of three arrives as one receipt; two tonics as two.
  EXPECT_EQ(receipts_of(engine, fixtures::POTION), 1);
  EXPECT_EQ(receipts_of(engine, fixtures::TONIC), 2);
  EXPECT_EQ(journey().phase, JourneyPhase::TRAVEL);
  EXPECT_EQ(journey().region_id, Id(FIRST));
  EXPECT_EQ(journey().remaining_steps, 3);
  EXPECT_EQ(journey().location_id, Id("gate"));
  // A visited location is stored as region id, slash, location id, because both fixture regions
  // use the same location names.
  EXPECT_THAT(engine.state.history.visited_locations, ElementsAre(std::string(FIRST) + "/gate"));
  EXPECT_THAT(
      fact_kinds(engine, {GameFact::OUTSIDE_ENTERED, GameFact::STAGE_ENTERED, GameFact::LOCATION_ENTERED}),
      ElementsAre("outside_entered", "stage_entered", "location_entered"));
  const Value view = engine.view();
  EXPECT_TRUE(view["journey"]["can_advance"].as_bool());
  // The boss cannot be challenged yet: in a region not cleared before, it is reached by walking
  // all the steps or by going past the default length.
  EXPECT_FALSE(view["journey"]["can_challenge_boss"].as_bool());
  EXPECT_EQ(command("start", {WALKER}), Err::IN_USE);
}

TEST_F(JourneyRun, AStartWithoutLifeIsFinishedAtOnceAndARivalRunKeepsItsSeed) {
  auto& rival = f.content.define<CharacterDefinition>("character.journey.rivalled");
  rival.rival_character = WALKER;
  GameEngine& engine = f.start(11);
  // Read before the start command, since a run that begins may draw from the generator and change
  // its state. The rivalled run must have kept this earlier value.
  const std::string seed = std::to_string(engine.rng.state());
  ASSERT_EQ(command("start", {"character.journey.rivalled"}), Err::OK);
  EXPECT_EQ(engine.state.draw.sequence_seed, seed);

  JourneyRig other;
  // With hp_max 0 the player starts with no life. The start command itself still succeeds; the run
  // is simply finished already and refuses to advance.
  other.f.content.define<CharacterDefinition>("character.journey.frail").base_stats = {{"hp_max", 0}};
  GameEngine& frail_run = other.f.start(11);
  ASSERT_EQ(other.command("start", {"character.journey.frail"}), Err::OK);
  EXPECT_FALSE(frail_run.state.player().alive);
  EXPECT_TRUE(RunController::is_finished(frail_run));
  EXPECT_EQ(other.command("advance"), Err::UNAVAILABLE);
}

TEST_F(JourneyRun, ARefusedStartLeavesNothingHalfMade) {
  auto& picky = f.content.define<CharacterDefinition>("character.journey.picky");
  picky.opening_talents = {"talent.journey.boots"};
  picky.starting_region = FIRST;
  GameEngine& engine = f.start(11);
  // Comparing whole checkpoints catches a change anywhere in the saved state, not just in the
  // fields a test would think to name.
  Bytes before;
  engine.encode_checkpoint(before);
  struct Case {
    Array args;
    Err code;
  };
  // In order: an id that nothing defines, an id that belongs to a region, a talent outside the
  // fixed list, and a talent for a character with no fixed list.
  const Case cases[] = {
      {{"character.journey.nobody"}, Err::INVALID_PARAMETER},
      {{FIRST}, Err::INVALID_PARAMETER},
      // Fixed opening talents allow only themselves; without them only a
      // search source of the pool may open the run.
      {{"character.journey.picky", WALKER}, Err::INVALID_PARAMETER},
      {{WALKER, "talent.journey.boots"}, Err::INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(command("start", c.args), c.code) << Value(c.args).debug_text();
    Bytes after;
    engine.encode_checkpoint(after);
    EXPECT_EQ(after, before) << Value(c.args).debug_text();
  }
  // The same engine took the four refusals, so this also shows that a refused start does not block
  // a later valid one.
  EXPECT_EQ(command("start", {"character.journey.picky", "talent.journey.boots"}), Err::OK);
  EXPECT_EQ(engine.state.draw.opening_talent, Id("talent.journey.boots"));
}

// The whole fixture run by commands; after every command the checkpoint
// loads into a fresh engine and captures the same bytes, and a run resumed
// from any command's checkpoint ends in the same bytes as the unbroken one.
// The whole fixture run by commands, both bosses fought on the wheel; after
// every command the checkpoint loads into a fresh engine and captures the
// same bytes, and a run resumed from any command's checkpoint ends in the same
// bytes as the unbroken one.
TEST_F(JourneyRun, WalksBothRegionsToCompletionByCommands) {
  GameEngine& engine = start();
  // Drops the start command, so that played[i] is the command leading from checkpoints[i] to
  // checkpoints[i + 1]. The first checkpoint is taken after the start and belongs to no command.
  played.clear();
  std::vector<Value> checkpoints{engine.capture_checkpoint()};
  // Sends one command and stores the state after it, keeping played and checkpoints in step. An
  // ASSERT that fails in here ends the lambda and not the test.
  auto step = [&](const char* op) {
    ASSERT_EQ(command(op), Err::OK) << op << " " << engine.error_message;
    ASSERT_TRUE(checkpoint_round_trips(engine)) << op;
    checkpoints.push_back(engine.capture_checkpoint());
  };
  for (int i = 0; i < 3; ++i) step("advance");
  EXPECT_EQ(journey().phase, JourneyPhase::BOSS);
  EXPECT_EQ(engine.state.pending_battle, Id("enemy.journey.ogre"));
  EXPECT_FALSE(JourneyController::can_advance(engine));
  // The battle is already queued, so asking for the boss again is refused. The refused command has
  // no checkpoint and must leave played again, or the replay would be shifted by one.
  EXPECT_EQ(command("boss"), Err::UNAVAILABLE);
  played.pop_back();
  step("confirm");
  while (engine.state.battle.is_active()) step("spin");
  if (!engine.state.battle.pending_rewards.empty()) step("claim_battle");
  EXPECT_EQ(journey().region_id, Id(SECOND));
  EXPECT_EQ(journey().phase, JourneyPhase::TRAVEL);
  for (int i = 0; i < 2; ++i) step("advance");
  EXPECT_EQ(engine.state.pending_battle, Id("enemy.journey.wyrm"));
  step("confirm");
  while (engine.state.battle.is_active()) step("spin");
  if (!engine.state.battle.pending_rewards.empty()) step("claim_battle");
  ASSERT_EQ(engine.error_message, "");
  EXPECT_EQ(journey().phase, JourneyPhase::COMPLETE);
  // With no region to follow, the run stays in the second region when it completes. Its steps add
  // up over both regions, 3 + 2 = 5.
  EXPECT_EQ(journey().region_id, Id(SECOND));
  EXPECT_EQ(journey().clears(), 2);
  EXPECT_EQ(journey().previous_region, Id(FIRST));
  EXPECT_EQ(engine.state.completed_steps, 5);
  EXPECT_TRUE(RunController::is_finished(engine));
  EXPECT_EQ(command("advance"), Err::UNAVAILABLE);
  played.pop_back();
  Bytes finished;
  engine.encode_checkpoint(finished);

  for (size_t k = 0; k < checkpoints.size(); ++k) {
    // The resumed engine is built with seed 1 while the run used 11, so equal bytes at the end
    // require the checkpoint to bring back the generator's state too.
    GameEngine resumed(engine.registry, 1, engine.shared_rules());
    ASSERT_EQ(resumed.load_checkpoint(checkpoints[k]), Err::OK);
    // Replays what was still to come after checkpoint k. For the last checkpoint nothing is left,
    // and the loaded state must equal the finished one as it is.
    for (size_t i = k; i < played.size(); ++i) {
      ASSERT_EQ(GameCommand::execute(resumed, GameCommand::make(played[i]), *table).error, Err::OK);
      while (resumed.is_busy()) resumed.pump();
    }
    Bytes bytes;
    resumed.encode_checkpoint(bytes);
    EXPECT_EQ(bytes, finished) << "resumed after command " << k;
  }
}

TEST_F(JourneyRun, ABossWinClearsTheRegionOnceAndMovesOn) {
  GameEngine& engine = start();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(command("advance"), Err::OK);
  end_boss(BattleOutcome::VICTORY);
  EXPECT_EQ(journey().region_id, Id(SECOND));
  EXPECT_EQ(journey().phase, JourneyPhase::TRAVEL);
  EXPECT_EQ(journey().clears(), 1);
  // The first clear pays before STAGE_CLEARED; the next region's entry pays after it.
  EXPECT_THAT(fact_kinds(engine, {GameFact::STAGE_CLEARED, GameFact::OUTSIDE_ENTERED, GameFact::GOLD_GAINED}),
              ElementsAre("gold_gained", "stage_cleared", "outside_entered", "gold_gained"));
  // The start of the run entered a region as well, yet one entry is found here, because the facts
  // belong to the latest command.
  const auto entered = facts_of_kind(engine, GameFact::OUTSIDE_ENTERED);
  ASSERT_EQ(entered.size(), 1u);
  EXPECT_EQ(entered[0]->data.at("previous_region_id").as_string(), FIRST);
  EXPECT_TRUE(entered[0]->data.at("first").as_bool());
  // The ended battle is still in the state, so another empty command checks that the same win is
  // not settled twice.
  ASSERT_EQ(f.command({}), Err::OK);
  EXPECT_EQ(journey().clears(), 1);
  EXPECT_TRUE(checkpoint_round_trips(engine));
}

// Coming back to a cleared region (as retracing does) gives one step and the
// boss at once, whose story is not told again; its clear counts once.
TEST_F(JourneyRun, ARegionClearedBeforeOffersItsBossAtOnceOnReturn) {
  GameEngine& engine = start();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(command("advance"), Err::OK);
  end_boss(BattleOutcome::VICTORY);
  ASSERT_EQ(journey().region_id, Id(SECOND));
  // Set after the first visit, so that the first boss battle ran without a story and the return is
  // the first time one could be told.
  first_region->boss_story = Id("story.journey.ogre");
  // enter_region is called directly and not through the command table, so the test opens a command
  // for it first and lets f.run() finish the work.
  ASSERT_EQ(engine.start_command(), Err::OK);
  JourneyController::enter_region(engine, FIRST, true);
  f.run();
  ASSERT_EQ(engine.error_message, "");
  EXPECT_EQ(journey().region_id, Id(FIRST));
  EXPECT_EQ(journey().phase, JourneyPhase::TRAVEL);
  // One step, not the region's default of three, because the region was cleared before.
  EXPECT_EQ(journey().remaining_steps, 1);
  EXPECT_TRUE(journey().boss_available);
  EXPECT_TRUE(engine.state.events.entry_selected);
  EXPECT_EQ(journey().clears(), 1);
  const auto entered = facts_of_kind(engine, GameFact::OUTSIDE_ENTERED);
  ASSERT_EQ(entered.size(), 1u);
  EXPECT_FALSE(entered[0]->data.at("first").as_bool());
  EXPECT_TRUE(checkpoint_round_trips(engine));
  ASSERT_EQ(command("boss"), Err::OK);
  EXPECT_EQ(engine.error_message, "");
  EXPECT_EQ(engine.state.pending_battle, Id("enemy.journey.ogre"));
  end_boss(BattleOutcome::VICTORY);
  EXPECT_EQ(journey().region_id, Id(SECOND));
  // The first region's own count went from 1 to 2. Its archived count must not be added on top of
  // the live one, or the total would be too high.
  EXPECT_EQ(journey().clears(), 2);
}

TEST_F(JourneyRun, RetracingCrossesBackIntoTheClearedRegion) {
  GameEngine& engine = start();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(command("advance"), Err::OK);
  end_boss(BattleOutcome::VICTORY);
  ASSERT_EQ(command("advance"), Err::OK);
  ASSERT_EQ(journey().route_steps, 1);
  // One step back in the second region, the crossing, one step in the first.
  ASSERT_EQ(f.command({RuleEffect::retrace_route(3)}), Err::OK);
  ASSERT_EQ(engine.error_message, "");
  EXPECT_EQ(journey().region_id, Id(FIRST));
  EXPECT_EQ(journey().route_steps, 2);
  // A return to the cleared region leaves 1 step. The step then retraced gives one back, so 2
  // remain, while the route goes down from 3 to 2.
  EXPECT_EQ(journey().remaining_steps, 2);
  EXPECT_TRUE(journey().boss_available);
  EXPECT_EQ(journey().pending_retrace, 0);
  EXPECT_EQ(journey().location_id, Id("gate"));
  EXPECT_TRUE(JourneyController::can_advance(engine));
  EXPECT_TRUE(JourneyController::can_challenge_boss(engine));
  EXPECT_EQ(journey().clears(), 1);
  EXPECT_TRUE(checkpoint_round_trips(engine));
}

// A boss battle that ends without a win while the player lives (an escape, or
// a defeat in which the player was subdued) returns to travel with the boss
// on offer; the boss does not start again by itself.
TEST_F(JourneyRun, ABossLeftAliveReturnsToTravelWithTheBossOnOffer) {
  for (BattleOutcome outcome :
       {BattleOutcome::ESCAPED, BattleOutcome::ENEMY_ESCAPED, BattleOutcome::DEFEAT}) {
    // Each outcome gets its own rig, since each needs a run that has just reached the first boss.
    JourneyRig run;
    GameEngine& engine = run.start();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(run.command("advance"), Err::OK);
    run.end_boss(outcome);
    const int label = static_cast<int>(outcome);
    EXPECT_EQ(run.journey().phase, JourneyPhase::TRAVEL) << label;
    EXPECT_TRUE(run.journey().boss_available) << label;
    // The last event slot shows the boss as an entry the player may choose. Choosing it with the
    // boss command empties the slot and queues the battle again.
    EXPECT_EQ(engine.state.events.slots[4], EventState::BOSS_ENTRY) << label;
    EXPECT_TRUE(engine.state.pending_battle.empty()) << label;
    EXPECT_TRUE(JourneyController::can_challenge_boss(engine)) << label;
    ASSERT_EQ(run.command("boss"), Err::OK) << label;
    EXPECT_EQ(engine.state.events.slots[4], "") << label;
    run.fight_boss();
    EXPECT_EQ(run.journey().region_id, Id(SECOND)) << label;
  }
}

TEST_F(JourneyRun, ABossBattleThatKillsThePlayerEndsTheRunInDefeat) {
  start();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(command("advance"), Err::OK);
  // The alive flag makes the difference: the same DEFEAT with a living player goes back to travel,
  // as in the test above.
  end_boss(BattleOutcome::DEFEAT, false);
  EXPECT_EQ(journey().phase, JourneyPhase::DEFEATED);
  EXPECT_EQ(command("boss"), Err::UNAVAILABLE);
}

TEST_F(JourneyRun, AddedStepsAndRouteShifts) {
  GameEngine& engine = start();
  const InstanceRef boots = f.own("talent.journey.boots");
  engine.state.player().stats.base.set("travel_step_bonus", 0.5);
  engine.rebuild();
  // The bonus applies to steps whose source carries the travel tag. With the boots as origin, 3
  // steps at a bonus of 0.5 come to 4.5 and count as 4; the effect without that origin adds a
  // plain 3.
  EffectRef from_boots = RuleEffect::add_steps(3);
  GameEngine::assign_origin({from_boots}, boots->uid, Id("player"), {});
  ASSERT_EQ(f.command({RuleEffect::add_steps(3)}), Err::OK);
  JourneyController::add_steps(engine, 3, from_boots);
  EXPECT_EQ(journey().remaining_steps, 3 + 3 + 4);

  // Three steps equal the default length, which is not yet past it, so the boss stays unavailable.
  // Of the 10 steps 7 remain here, and 6 after the fourth.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(command("advance"), Err::OK);
  EXPECT_FALSE(journey().boss_available);
  // A step past the region's default length makes the boss available early.
  ASSERT_EQ(command("advance"), Err::OK);
  EXPECT_TRUE(journey().boss_available);
  EXPECT_TRUE(engine.view()["journey"]["can_challenge_boss"].as_bool());

  // Shifting back past the start stops at 0 and gives the steps back.
  journey().route_steps = 3;
  const int64_t remaining = journey().remaining_steps;
  // With 6 steps remaining and the route at 3, a shift of -5 can go back just 3: the route becomes
  // 0, 9 steps remain and the fact reports -3. The shift of 2 that follows uses up two of them and
  // leaves 7.
  ASSERT_EQ(f.command({RuleEffect::shift_route(-5)}), Err::OK);
  EXPECT_EQ(journey().route_steps, 0);
  EXPECT_EQ(journey().remaining_steps, remaining + 3);
  const auto shifted = facts_of_kind(engine, GameFact::ROUTE_SHIFTED);
  ASSERT_EQ(shifted.size(), 1u);
  EXPECT_EQ(shifted[0]->data.at("steps").as_int(), -3);
  ASSERT_EQ(f.command({RuleEffect::shift_route(2)}), Err::OK);
  EXPECT_EQ(journey().remaining_steps, remaining + 1);

  // Steps are still left, but an available boss may be challenged before they are walked.
  ASSERT_EQ(command("boss"), Err::OK);
  EXPECT_EQ(journey().phase, JourneyPhase::BOSS);
  // Outside travel added steps do nothing.
  ASSERT_EQ(f.command({RuleEffect::add_steps(5)}), Err::OK);
  EXPECT_EQ(journey().remaining_steps, remaining + 1);
}

TEST_F(JourneyRun, AFledStageBossClearsTheRegionOnlyWhenARegionFollows) {
  GameEngine& engine = start();
  // Marks the stage boss as fled and ends the battle by escape, then lets an empty command deal
  // with it.
  auto flee = [&] {
    BattleState& battle = engine.state.battle;
    battle.fled_stage_boss = true;
    battle.phase = BattleState::Phase::ENDED;
    battle.outcome = BattleOutcome::ESCAPED;
    return f.command({});
  };
  ASSERT_EQ(flee(), Err::OK);
  EXPECT_EQ(journey().region_id, Id(SECOND));
  EXPECT_FALSE(engine.state.battle.fled_stage_boss);
  // The second region has no successor, so this flight clears nothing and travel goes on. The flag
  // is reset in both cases; left set, it would be acted on again by the next command.
  ASSERT_EQ(flee(), Err::OK);
  EXPECT_EQ(journey().region_id, Id(SECOND));
  EXPECT_EQ(journey().phase, JourneyPhase::TRAVEL);
  EXPECT_FALSE(engine.state.battle.fled_stage_boss);
  EXPECT_EQ(journey().clears(), 1);
}

TEST_F(JourneyRun, OneJourneyExperienceCountsPerStep) {
  f.content.define<EventDefinition>("event.journey.stall").nodes[Id("start")] =
      EventNode::make("路边的摊子。");
  GameEngine& engine = start();
  // Puts an event into the state by hand and makes it the active one, so the test does not depend
  // on how events are offered.
  auto stall = std::make_shared<EventInstance>();
  stall->uid = "i00000090";
  stall->definition_id = Id("event.journey.stall");
  stall->node = Id("start");
  engine.state.events.instances.push_back(stall);
  engine.state.events.active_uid = stall->uid;
  // Reports all the kinds within one command and returns the JOURNEY_EXPERIENCED facts that came
  // of it.
  auto live_through = [&](std::vector<Id> kinds) {
    EXPECT_EQ(engine.start_command(), Err::OK);
    for (Id kind : kinds) JourneyController::experience(engine, kind);
    f.run();
    EXPECT_EQ(engine.error_message, "");
    return facts_of_kind(engine, GameFact::JOURNEY_EXPERIENCED);
  };
  // Both kinds fall on the same step, so "other" is counted and "trade" is passed over.
  auto counted = live_through({Id("other"), Id("trade")});
  ASSERT_EQ(counted.size(), 1u);
  EXPECT_EQ(counted[0]->data.at("kind").as_string(), "other");
  EXPECT_TRUE(counted[0]->data.at("first").as_bool());
  // Moving the step counter on by hand opens the next experience, and now "trade" joins the list
  // behind "other".
  engine.state.journey.completed_steps += 1;  // the next step
  counted = live_through({Id("trade")});
  ASSERT_EQ(counted.size(), 1u);
  EXPECT_EQ(Value(counted[0]->data.at("kinds")).debug_text(), R"(["other","trade"])");
}

// A manual save is allowed only at the start of a region, before its first
// step, with no battle on the way, unless the character's hook allows more.
TEST_F(JourneyRun, ManualSavesWaitForTheStartOfARegion) {
  GameEngine& engine = start();
  EXPECT_TRUE(JourneyController::at_region_start(engine));
  EXPECT_TRUE(JourneyController::save_allowed(engine));
  EXPECT_FALSE(JourneyController::can_save_after_level(engine));
  // A queued battle is enough to forbid saving, even though no step has been taken yet.
  engine.state.pending_battle = Id("enemy.journey.ogre");
  EXPECT_FALSE(JourneyController::save_allowed(engine));
  engine.state.pending_battle = Id();
  ASSERT_EQ(command("advance"), Err::OK);
  EXPECT_FALSE(JourneyController::save_allowed(engine));
  for (int i = 0; i < 2; ++i) ASSERT_EQ(command("advance"), Err::OK);
  end_boss(BattleOutcome::VICTORY);
  EXPECT_EQ(journey().region_id, Id(SECOND));
  // Entering the next region is a region start again, so saving comes back without any step being
  // undone.
  EXPECT_TRUE(JourneyController::save_allowed(engine));
  engine.state.player().alive = false;
  EXPECT_FALSE(JourneyController::save_allowed(engine));
}

TEST_F(JourneyRun, AnOfferedEntryMustBeEnteredBeforeTheNextStep) {
  f.content.define<EventDefinition>("event.journey.sign").nodes[Id("start")] = EventNode::make("路牌。");
  GameEngine& engine = start();
  // The boss entry is an offer the player may leave alone, so it does not hold up travel. The
  // event offered next does.
  engine.state.events.slots[4] = EventState::BOSS_ENTRY;
  EXPECT_TRUE(JourneyController::can_advance(engine));
  EventOffers::offer(engine, "event.journey.sign", false, false, "", 1);
  EXPECT_FALSE(JourneyController::can_advance(engine));
  EXPECT_EQ(command("advance"), Err::UNAVAILABLE);
  // Stands in for entering the offered event. The step that follows resets the flag, so a later
  // offer has to be entered on its own account.
  engine.state.events.entry_selected = true;
  EXPECT_EQ(command("advance"), Err::OK);
  EXPECT_FALSE(engine.state.events.entry_selected);
}

TEST_F(JourneyRun, AMilestoneOnTheLastStepIsToldBeforeTheBoss) {
  auto& story = journey_story(f, "event.journey.last_milestone");
  // Pairs a route step with a story. The threshold 3 is the region's last step, where the story
  // and the boss battle fall due together.
  first_region->milestone_stories = {{3, story.id}};
  GameEngine& engine = start();
  for (int step = 0; step < 3; ++step) ASSERT_EQ(command("advance"), Err::OK);
  EXPECT_EQ(engine.error_message, "");
  // The step is finished before the story is told, and both happen within the third advance, as
  // the facts come from that one command.
  EXPECT_THAT(fact_kinds(engine, {GameFact::EVENT_COMPLETED, GameFact::ADVANCE_COMPLETED}),
              ElementsAre("advance_completed", "event_completed"));
  EXPECT_EQ(journey().phase, JourneyPhase::BOSS);
  EXPECT_EQ(engine.state.pending_battle, Id("enemy.journey.ogre"));
  // Completed, it is not told again when the route comes back past its threshold.
  EXPECT_TRUE(engine.state.events.completed.contains(story.id));
}

TEST_F(JourneyRun, AMilestoneStoryPastItsAppearanceLimitIsPassedOver) {
  auto& story = journey_story(f, "event.journey.milestone", 1);
  first_region->milestone_stories = {{1, story.id}};
  GameEngine& engine = start();
  // Offered once before, and its instance abandoned without completing.
  engine.state.events.offered.set(story.id, 1);
  ASSERT_EQ(command("advance"), Err::OK);
  EXPECT_EQ(engine.error_message, "");
  // Passing over the story must not leave the engine waiting for it: the step ends normally, with
  // 2 of 3 steps remaining.
  EXPECT_FALSE(engine.is_busy());
  EXPECT_TRUE(engine.state.events.active_uid.empty());
  EXPECT_EQ(journey().phase, JourneyPhase::TRAVEL);
  EXPECT_EQ(journey().remaining_steps, 2);
}

TEST_F(JourneyRun, ABossStoryPastItsAppearanceLimitLeavesThePlainBossBattle) {
  auto& story = journey_story(f, "event.journey.boss_story", 1);
  // The boss story normally stands between the last step and the battle. When it cannot be
  // offered, the battle has to be queued all the same, or the run would be stuck.
  first_region->boss_story = story.id;
  GameEngine& engine = start();
  engine.state.events.offered.set(story.id, 1);
  for (int step = 0; step < 3; ++step) ASSERT_EQ(command("advance"), Err::OK);
  EXPECT_EQ(engine.error_message, "");
  EXPECT_EQ(journey().phase, JourneyPhase::BOSS);
  EXPECT_EQ(engine.state.pending_battle, Id("enemy.journey.ogre"));
}

TEST_F(JourneyRun, AClearStoryPastItsAppearanceLimitLetsTheClearGoOn) {
  auto& story = journey_story(f, "event.journey.clear_story", 1);
  // Clear stories belong to the character and are looked up by region. This has to be set before
  // start(), while the definition may still be edited.
  walker_definition->region_clear_stories = {{Id(FIRST), story.id}};
  GameEngine& engine = start();
  engine.state.events.offered.set(story.id, 1);
  for (int step = 0; step < 3; ++step) ASSERT_EQ(command("advance"), Err::OK);
  end_boss(BattleOutcome::VICTORY);
  EXPECT_EQ(engine.error_message, "");
  // The move to the next region must not depend on the story having been told.
  EXPECT_EQ(journey().region_id, Id(SECOND));
  EXPECT_EQ(journey().phase, JourneyPhase::TRAVEL);
}

TEST_F(JourneyRun, AnOpeningEventIsOfferedAndActiveAtOnce) {
  f.content.add(std::make_unique<FixtureWellEvent>());
  auto& pilgrim = f.content.define<CharacterDefinition>("character.journey.pilgrim");
  pilgrim.base_stats = {{"hp_max", 100}, {"mp_max", 20}};
  pilgrim.starting_region = FIRST;
  pilgrim.opening_event = "event.fixture.well";
  GameEngine& engine = f.start(11);
  ASSERT_EQ(command("start", {"character.journey.pilgrim"}), Err::OK);
  EXPECT_EQ(engine.error_message, "");
  const EventState& events = engine.state.events;
  // One instance, already active: the event was opened by the start command itself, and the
  // checkpoint must carry it in that half-played state.
  ASSERT_EQ(events.instances.size(), 1u);
  EXPECT_EQ(events.instances[0]->definition_id, Id("event.fixture.well"));
  EXPECT_EQ(events.active_uid, events.instances[0]->uid);
  EXPECT_TRUE(checkpoint_round_trips(engine));
}

}  // namespace
}  // namespace wf
