// The retrace entry that a travel talent keeps on the journey, paid with its
// return points, and the old kingroad's supply chest.
#include <gtest/gtest.h>

#include "content/world/world_run.h"
#include "model/contexts/world_context.h"
#include "model/definitions/event_definition.h"
#include "run/event_offers.h"
#include "run/journey_state.h"

namespace wf {
namespace {

using fixtures::WorldRun;

// The traveller on the road at a route position, with the travel talent
// holding that many return points; the settle places the retrace in slot 0.
struct RetraceRun {
  // Call this before the other helpers: they need the talent_uid it stores, and set_points needs
  // the talent to be owned already.
  GameEngine& start(int64_t route, int64_t points) {
    GameEngine& engine = run.start(WorldRun::TRAVELLER);
    JourneyState& journey = engine.state.journey;
    journey.route_steps = route;
    // Route and remaining steps add up to 40, so route 12 leaves 28. Retracing moves steps from
    // one to the other and keeps the sum.
    journey.remaining_steps = 40 - route;
    talent_uid = run.harness.fixture().own(WorldRun::TRAVEL_TALENT)->uid;
    set_points(points);
    return engine;
  }
  // The value replaces the old one and is not added to it: a test that passes 10 twice and then
  // spends 5 has 5 left.
  void set_points(int64_t points) {
    run.harness.run({RuleEffect::progress(talent_uid, Id("return"), Value(points))});
  }
  double points() { return run.engine().state.find_instance(talent_uid)->progress.at("return").as_real(); }
  // A failed ASSERT returns from this helper only, so the calling test carries on after it.
  void open_retrace() {
    const std::string uid = run.engine().state.events.slots[0];
    ASSERT_FALSE(uid.empty());
    ASSERT_EQ(run.engine().state.events.find(uid)->definition_id, Id("event.travel.return"));
    run.command(WorldRun::make("event", {uid}));
  }
  // Whether each of the four choices can be taken.
  std::vector<bool> usable() {
    std::vector<bool> found;
    // The results follow this order, which the expected vectors in the tests rely on.
    for (const char* choice : {"one", "five", "ten", "maximum"}) found.push_back(run.available(choice));
    return found;
  }

  WorldRun run;
  std::string talent_uid;
};

// The helpers live in a plain struct beside the gtest base, so a test can call them directly or
// build further runs of its own.
struct Retrace : ::testing::Test, RetraceRun {};

TEST_F(Retrace, ThreePointsAtRouteTwelveRetraceAtMostThreeSteps) {
  GameEngine& engine = start(12, 3);
  open_retrace();
  // Three points pay for one step but not for five or ten. The maximum stays open because it takes
  // what the points and the route allow, here 3 of 12.
  EXPECT_EQ(usable(), (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ(run.current().at("text").as_string(),
            "归途 3\n本阶段已推进 12步\n\n每回溯1步，消耗1点归途。\n阶段内回溯保留当前位置。\n"
            "退过阶段起点可返回上一阶段，跨越边界消耗1点归途。\n已经历的故事与一次性奖励保留。");
  // The refused choice must leave the event open, since the next choice is made in the same visit.
  EXPECT_EQ(run.attempt(WorldRun::make("choice", {"five"})), Err::INVALID_PARAMETER);
  // Saved before the walk back, because retracing lowers the route position but must not lower the
  // count of completed steps.
  const int64_t completed = engine.state.journey.completed_steps;
  run.choose("maximum");
  EXPECT_EQ(run.node(), Id());
  EXPECT_EQ(points(), 0);
  // 12 - 3 = 9 on the route, and 28 + 3 = 31 remaining.
  EXPECT_EQ(engine.state.journey.route_steps, 9);
  EXPECT_EQ(engine.state.journey.remaining_steps, 31);
  EXPECT_EQ(engine.state.journey.completed_steps, completed);
  EXPECT_EQ(engine.state.events.completed.at("event.travel.return"), Value(1));
}

TEST_F(Retrace, NothingCanBeTakenWithoutPointsOrRoute) {
  // The first pair has route but no points, the second has points but no route. The entry is
  // offered in both cases, with every choice closed.
  for (const auto& [route, points] : {std::pair{12, 0}, std::pair{0, 3}}) {
    // A run of its own for each pair keeps the first case's state out of the second.
    RetraceRun retrace;
    retrace.start(route, points);
    retrace.open_retrace();
    EXPECT_EQ(retrace.usable(), std::vector<bool>(4, false)) << route << " " << points;
  }
}

TEST_F(Retrace, WalksBackOverTheBorderIntoTheRegionBefore) {
  GameEngine& engine = start(2, 10);
  // The road was entered from the plain, left at route position 30.
  JourneyState& journey = engine.state.journey;
  // This state serves only to produce the record stored for the plain. Its steps also add up to
  // 40.
  JourneyState plain;
  plain.phase = JourneyState::Phase::TRAVEL;
  plain.region_id = WorldRun::PLAIN;
  plain.stage = 1;
  plain.route_steps = 30;
  plain.remaining_steps = 10;
  journey.regions.set(WorldRun::PLAIN, plain.current_record());
  journey.previous_region = WorldRun::PLAIN;
  // The points were 10 already. Running the effect again makes the run settle once more, now with
  // the journey fields written by hand above.
  set_points(10);
  open_retrace();
  run.choose("five");
  EXPECT_EQ(journey.region_id, WorldRun::PLAIN);
  EXPECT_EQ(journey.route_steps, 28);  // 2 to the road's start, 1 for the border, 2 more
  // The border costs a point without moving a step, so five points cover four steps: 10 - 5 = 5.
  EXPECT_EQ(points(), 5);
}

TEST_F(Retrace, LeavingWithoutAChoiceStillUsesTheEntry) {
  GameEngine& engine = start(12, 3);
  // The chest is offered before the retrace is opened, so a second entry is there to be refused
  // once the first has been left.
  const std::string chest = EventOffers::offer(engine, Id("event.kingroad_supplies"));
  open_retrace();
  run.command(WorldRun::make("leave"));
  EXPECT_TRUE(engine.state.events.entry_selected);
  // Leaving uses up the step's entry but spends no points.
  EXPECT_EQ(points(), 3);
  EXPECT_EQ(run.attempt(WorldRun::make("event", {chest})), Err::UNAVAILABLE);
}

TEST_F(Retrace, TheNextStepsEntryShowsWhatIsLeft) {
  GameEngine& engine = start(12, 3);
  open_retrace();
  run.choose("one");
  run.command(WorldRun::make("advance"));
  // One step back and one forward: 12 to 11 to 12. The route reads as before, while the points
  // have dropped from 3 to 2.
  ASSERT_EQ(engine.state.journey.route_steps, 12);
  open_retrace();
  EXPECT_TRUE(run.current().at("text").as_string().starts_with("归途 2\n本阶段已推进 12步\n"));
}

TEST_F(Retrace, TheEntryShowsItsRuleAndFourConfirmedChoices) {
  const EventDefinition* retrace = &run.definition<EventDefinition>(Id("event.travel.return"));
  EXPECT_EQ(retrace->display_name, "回溯");
  EXPECT_EQ(
      retrace->description_text,
      std::vector<std::string>{"每回溯1步，消耗1点归途。阶段内回溯保留当前位置，退过阶段起点可返回上一阶段。"
                               "已经历的故事保留。"});
  EXPECT_EQ(retrace->entry_category, Id("retrace"));
  EXPECT_FALSE(retrace->counts_as_journey_experience);
  const EventNode* start = retrace->find_node(Id("start"));
  ASSERT_NE(start, nullptr);
  EXPECT_TRUE(start->allow_leave);
  const std::pair<const char*, const char*> choices[] = {
      {"one", "回溯1步"}, {"five", "回溯5步"}, {"ten", "回溯10步"}, {"maximum", "尽可能回溯"}};
  ASSERT_EQ(start->choices.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const EventChoice& choice = *start->choices[i];
    EXPECT_EQ(choice.id, Id(choices[i].first));
    EXPECT_EQ(choice.text, choices[i].second);
    EXPECT_TRUE(choice.confirmation_required) << choice.text;
    // An empty next node means the choice ends the event, which a run shows as an empty node().
    EXPECT_EQ(choice.next_node, Id()) << choice.text;
    EXPECT_EQ(choice.icon_path, "assets/ui/icons/hourglass.png");
  }
}

struct SupplyChest : ::testing::Test {
  const EventDefinition& chest() { return run.definition<EventDefinition>(Id("event.kingroad_supplies")); }
  WorldRun run;
};

TEST_F(SupplyChest, OnlyTheOldKingroadOffersIt) {
  const EventDefinition& definition = chest();
  EXPECT_EQ(definition.display_name, "远征军补给箱");
  // No locations are listed, so the limit to one region has to come from available_in, checked
  // below.
  EXPECT_TRUE(definition.location_ids.empty());
  for (const auto& [region, eligible] :
       {std::pair{"region.old_kingroad", true}, std::pair{"region.thornwild", false}, std::pair{"", false}}) {
    // The journey holds nothing but the region id, so the three cases differ in that value alone.
    const WorldContext context{.journey = Frozen<Dict>(Dict{{"region_id", Id(region)}})};
    EXPECT_EQ(definition.available_in(context), eligible) << region;
  }
}

TEST_F(SupplyChest, OpeningItLeavesTwoPotionsToClaim) {
  GameEngine& engine = run.start(WorldRun::TRAVELLER);
  const std::string uid = EventOffers::offer(engine, Id("event.kingroad_supplies"));
  run.command(WorldRun::make("event", {uid}));
  const Dict view = run.current();
  EXPECT_FALSE(view.at("text").as_string().empty());
  // Leaving is not allowed and there is a single choice, so opening the chest is the only way on.
  EXPECT_FALSE(view.at("allow_leave").as_bool());
  EXPECT_EQ(view.at("choices").as_array().size(), 1u);
  run.choose("open");
  EXPECT_EQ(run.node(), Id());
  // The potions wait as pending rewards, since this test never claims them.
  EXPECT_EQ(run.pending(Id("P001")), 1);
  EXPECT_EQ(run.pending(Id("P006")), 1);
  EXPECT_EQ(engine.state.events.completed.at("event.kingroad_supplies"), Value(1));
}

}  // namespace
}  // namespace wf
