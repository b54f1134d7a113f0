/*
 * Builds a journey standing in one region with an earlier region archived behind it, then asks for
 * backward walks through RETRACE_ROUTE effects and checks where the player ends up. A request is
 * first stored as pending_retrace, and the walk consumes it once the controller is ready. Walking
 * back within a region moves steps from route_steps to remaining_steps, while passing a border
 * costs one step of its own and ticks the STAGE clock. The tests read the outcome from the journey
 * state, the archived region records, the tick counter and the ROUTE_SHIFTED facts of the last
 * command.
 */
#include "run/retrace_controller.h"

#include <gtest/gtest.h>

#include "engine/world_capture.h"
#include "fixtures/engine_fixture.h"
#include "model/definitions/region_definition.h"
#include "run/journey_state.h"
#include "support/checkpoint_check.h"

namespace wf {
namespace {

// The player at route position 3 of the hills, entered from the plain, whose
// archived route position is 40 with its steps used up; a STAGE status ticks.
struct Retrace : ::testing::Test {
  Retrace() {
    f.content.define<RegionDefinition>("region.plain");
    f.content.define<RegionDefinition>("region.hills").stage = 2;
    f.content.define<RegionDefinition>("region.mesa").stage = 3;
    fixtures::ScriptedStatus& dust = f.status("S.dust");
    dust.clock = GameClock::Unit::STAGE;
    // Runs at tick time and reads dies_on_tick then, so a test may set the flag after start(). It
    // returns no effects, which leaves the counter and the death as its only results.
    dust.on_ticked = [this](const RuleContext&) {
      ++stage_ticks;
      if (dies_on_tick) f.engine().state.player().alive = false;
      return EffectList{};
    };
  }
  GameEngine& start() {
    GameEngine& engine = f.start();
    engine.state.player().initialized = true;
    JourneyState plain;
    plain.phase = JourneyState::Phase::TRAVEL;
    plain.region_id = "region.plain";
    plain.stage = 1;
    plain.route_steps = 40;
    plain.clear_count = 1;
    JourneyState& journey = engine.state.journey;
    // The chain of previous regions is followed through these archived records, so the plain needs
    // one before the hills can name it as previous_region.
    journey.regions.set("region.plain", plain.current_record());
    journey.phase = JourneyState::Phase::TRAVEL;
    journey.region_id = "region.hills";
    journey.stage = 2;
    journey.previous_region = "region.plain";
    journey.route_steps = 3;
    journey.remaining_steps = 10;
    StatusRef dust = f.apply_status("S.dust");
    dust->clock = GameClock::Unit::STAGE;
    // Late enough that the status outlives the one or two border ticks a test makes; an expiry
    // would stop the counting.
    dust->expires_at = 10;
    engine.state.clock.begin(GameClock::Unit::STAGE);  // applied in an earlier stage
    engine.rebuild();
    return engine;
  }
  // The RETRACE_ROUTE effect, then the walk the journey's settle step starts
  // in the same command.
  void retrace(int64_t steps) {
    // An ASSERT here leaves only this helper, and the calling test goes on. The error message is
    // checked separately from the command's result.
    GameEngine& engine = f.engine();
    ASSERT_EQ(f.command({RuleEffect::retrace_route(steps)}), Err::OK);
    EXPECT_EQ(engine.error_message, "");
    EXPECT_EQ(engine.state.journey.pending_retrace, 0);
    EXPECT_TRUE(checkpoint_round_trips(engine));
  }
  // Gives one entry for each stretch walked inside a region, in walking order. The step spent on a
  // border has no entry, so a retrace of 5 over one border gives -3 and -1, which add up to -4.
  std::vector<int64_t> shifts() {
    std::vector<int64_t> steps;
    for (const FactRef& fact : f.engine().last_facts())
      if (fact->kind == GameFact::ROUTE_SHIFTED) steps.push_back(fact->data.at("steps").as_int());
    return steps;
  }

  fixtures::EngineFixture f;
  int stage_ticks = 0;
  bool dies_on_tick = false;
};

TEST_F(Retrace, CapacityFollowsTheChainOfPreviousRegions) {
  GameEngine& engine = start();
  // 3 steps in the hills, 1 for the border and 40 in the plain make 44.
  EXPECT_EQ(RetraceController::retrace_capacity(engine.state.journey), 44);
  EXPECT_EQ(world_context(engine).total_route_steps, 44);
  // An edited save whose chain loops counts each region once.
  Dict plain = engine.state.journey.regions.at("region.plain").as_dict();
  // Now the hills lead to the plain and the plain back to the hills. The count must end when it
  // meets the hills again, so the total stays 3 + 1 + 40.
  plain.set("previous_region", "region.hills");
  engine.state.journey.regions.set("region.plain", plain);
  EXPECT_EQ(RetraceController::retrace_capacity(engine.state.journey), 44);
}

TEST_F(Retrace, WalkingBackToTheRegionStartDoesNotCross) {
  GameEngine& engine = start();
  // Exactly the steps walked in the hills: 3 - 3 leaves position 0, and the 3 steps return to the
  // remaining 10. Crossing would take a fourth step, so nothing ticks.
  retrace(3);
  const JourneyState& journey = engine.state.journey;
  EXPECT_EQ(journey.region_id, Id("region.hills"));
  EXPECT_EQ(journey.route_steps, 0);
  EXPECT_EQ(journey.remaining_steps, 13);
  EXPECT_EQ(shifts(), std::vector<int64_t>{-3});
  EXPECT_EQ(stage_ticks, 0);
}

TEST_F(Retrace, WalkingFurtherTicksAndCrossesIntoThePreviousRegion) {
  GameEngine& engine = start();
  const int64_t stage_count = engine.state.clock.current(GameClock::Unit::STAGE);
  retrace(5);
  const JourneyState& journey = engine.state.journey;
  EXPECT_EQ(stage_ticks, 1);
  EXPECT_EQ(journey.region_id, Id("region.plain"));
  EXPECT_EQ(journey.route_steps, 39);     // 5 - 3 - 1 for the crossing
  EXPECT_EQ(journey.remaining_steps, 2);  // none left there: 1 to come back with, 1 walked back
  EXPECT_TRUE(journey.boss_available);
  EXPECT_EQ(journey.phase, JourneyState::Phase::TRAVEL);
  EXPECT_EQ(journey.stage, 1);
  EXPECT_TRUE(engine.state.events.entry_selected);  // nothing opens before the next step
  // The clock counts the crossing forwards although the journey's stage number falls from 2 to 1.
  EXPECT_EQ(engine.state.clock.current(GameClock::Unit::STAGE), stage_count + 1);
  EXPECT_EQ(shifts(), (std::vector<int64_t>{-3, -1}));
  // The hills are archived where the walk left them.
  const Dict& hills = journey.regions.at("region.hills").as_dict();
  EXPECT_EQ(hills.at("route_steps"), Value(0));
  EXPECT_EQ(hills.at("remaining_steps"), Value(13));
  // The plain has no previous region, so only its own 39 steps count; the hills now lie ahead and
  // add nothing.
  EXPECT_EQ(RetraceController::retrace_capacity(journey), 39);
}

TEST_F(Retrace, TheWalkCrossesOneBorderAfterAnother) {
  GameEngine& engine = start();
  // Onwards from the hills into the mesa, one step walked there.
  JourneyState& journey = engine.state.journey;
  // Must come before the fields below change, because it records the hills with their 3 steps. The
  // sum expected further down relies on that record.
  journey.archive_current();
  journey.region_id = "region.mesa";
  journey.previous_region = "region.hills";
  journey.route_steps = 1;
  EXPECT_EQ(RetraceController::retrace_capacity(journey), 1 + 1 + 3 + 1 + 40);
  // One step in the mesa, a border, three in the hills, a border, and two in the plain: 40 - 2
  // leaves 38. The facts show 1, 3 and 2, and the other two steps are the two ticks.
  retrace(1 + 1 + 3 + 1 + 2);
  EXPECT_EQ(journey.region_id, Id("region.plain"));
  EXPECT_EQ(journey.route_steps, 38);
  EXPECT_EQ(stage_ticks, 2);
  EXPECT_EQ(shifts(), (std::vector<int64_t>{-1, -3, -2}));
}

TEST_F(Retrace, ADeathDuringTheCrossingTickStopsTheWalk) {
  GameEngine& engine = start();
  dies_on_tick = true;
  // Three steps reach the start of the hills and the fourth ticks the clock, which kills the
  // player before the plain is entered. The helper also checks that the rest of the request is
  // dropped, not left pending.
  retrace(5);
  EXPECT_EQ(engine.state.journey.region_id, Id("region.hills"));
  EXPECT_EQ(engine.state.journey.route_steps, 0);
}

TEST_F(Retrace, ARequestWaitsForTheEventAndOneThatCannotBeWalkedIsPassedOver) {
  GameEngine& engine = start();
  // A non-empty uid stands for an open event. The request is still accepted and stays pending in
  // full.
  engine.state.events.active_uid = "i00000077";
  ASSERT_EQ(f.command({RuleEffect::retrace_route(2)}), Err::OK);
  EXPECT_EQ(engine.state.journey.pending_retrace, 2);
  EXPECT_FALSE(RetraceController::ready(engine));
  engine.state.events.active_uid.clear();
  engine.state.courtyard.previewing = true;
  EXPECT_FALSE(RetraceController::ready(engine));
  engine.state.courtyard.previewing = false;
  EXPECT_TRUE(RetraceController::ready(engine));

  // Beyond the route walked, twice in one command, or outside travel, a
  // retrace comes to nothing, as added steps do there.
  engine.state.journey.pending_retrace = 0;
  // 45 is one more than the capacity of 44, and 0 is turned down with the same wording. The
  // command itself still succeeds.
  ASSERT_EQ(f.command({RuleEffect::retrace_route(45), RuleEffect::retrace_route(0)}), Err::OK);
  EXPECT_EQ(engine.state.journey.pending_retrace, 0);
  engine.state.events.active_uid = "i00000077";  // holds the first until the second is asked
  ASSERT_EQ(f.command({RuleEffect::retrace_route(1), RuleEffect::retrace_route(2)}), Err::OK);
  // The first request stands; the second neither replaces it nor adds to it.
  EXPECT_EQ(engine.state.journey.pending_retrace, 1);
  // Cleared by hand so that the 0 expected after the next command shows that its retrace was not
  // stored.
  engine.state.journey.pending_retrace = 0;
  engine.state.journey.phase = JourneyState::Phase::BOSS;
  ASSERT_EQ(f.command({RuleEffect::retrace_route(1), RuleEffect::shift_route(1), RuleEffect::add_steps(1)}),
            Err::OK);
  EXPECT_FALSE(engine.is_failed());
  EXPECT_EQ(engine.state.journey.pending_retrace, 0);
  // The list gathers over the whole test, in order: two entries from the first refused command,
  // one from the second and three from the last.
  EXPECT_EQ(f.passed_over,
            (std::vector<std::string>{
                "Passed over: A retrace of 45 steps beyond the route walked",
                "Passed over: A retrace of 0 steps beyond the route walked",
                "Passed over: A retrace while another is pending", "Passed over: A retrace outside travel",
                "Passed over: A route shift outside travel", "Passed over: Steps added outside travel"}));
}

}  // namespace
}  // namespace wf
