// The prologue walked through by a test character: its steps, the mist, the
// first fight, the bell and the first floor, the opening draw and the end of
// the prologue region.
#include <gtest/gtest.h>

#include "content/world/world_run.h"
#include "model/definitions/event_definition.h"
#include "run/courtyard_controller.h"

namespace wf {
namespace {

using fixtures::WorldRun;

// Wanders into the mist until the cross is found; the failed wanders, in order.
int wander_until_cross(WorldRun& run) {
  int failures = 0;
  // The cap of 200 ends the loop if the cross never turns up, so the failure shows at the caller's
  // check of the page and not as a hang.
  while (run.node() != Id("mist_cross") && failures < 200) {
    EXPECT_TRUE(run.available("wander"));
    EXPECT_TRUE(run.available("enter_door"));
    // Read before choosing, because choose() runs the command to its end and hp would already
    // carry the loss. A failed wander from 990 must leave 980; the wander that finds the cross has
    // no hp check.
    const double hp = run.engine().state.player().hp;
    run.choose("wander");
    if (run.node() == Id("mist_return")) {
      ++failures;
      EXPECT_EQ(run.engine().state.player().hp, hp - 10);
    }
  }
  return failures;
}

struct Prologue : ::testing::Test {
  // From the run's start to the black door: the two advancing pages.
  void walk_to_the_door(int64_t seed) {
    run.start(WorldRun::WALKER, seed);
    ASSERT_EQ(run.node(), Id("start"));
    EXPECT_EQ(run.engine().state.journey.region_id, WorldRun::PROLOGUE);
    run.choose("start");
    ASSERT_EQ(run.node(), Id("departure"));
    // Here a page's name is also the id of the choice that leaves it. Both advances must raise
    // completed_steps by exactly one, which uses up the region's two default steps.
    for (const auto& [page, next] :
         {std::pair{"departure", "boundary"}, std::pair{"boundary", "black_door"}}) {
      const int64_t steps = run.engine().state.journey.completed_steps;
      run.choose(page);
      EXPECT_EQ(run.node(), Id(next));
      EXPECT_EQ(run.engine().state.journey.completed_steps, steps + 1) << page;
    }
  }
  WorldRun run;
};

TEST_F(Prologue, WalksItsTwoStepsToTheMistWhereTheCrossIsFoundOnce) {
  // A seed whose first wanders fail, so the search is repeated.
  walk_to_the_door(3);
  EXPECT_EQ(run.engine().state.journey.remaining_steps, 0);
  const int failures = wander_until_cross(run);
  ASSERT_EQ(run.node(), Id("mist_cross"));
  EXPECT_GT(failures, 0);
  EXPECT_EQ(run.pending(Id("item.silver_cross")), 1);
  run.claim_rewards();
  EXPECT_EQ(run.owned(Id("item.silver_cross")), 1);
  // Once found, only the door is left.
  EXPECT_FALSE(run.available("wander"));
  // attempt() is used because choose() expects success. The refusal has to come from the command
  // itself, not just from the view's available flag.
  EXPECT_EQ(run.attempt(WorldRun::make("choice", {"wander"})), Err::INVALID_PARAMETER);
  EXPECT_TRUE(run.available("enter_door"));
  run.choose("enter_door");
  EXPECT_EQ(run.node(), Id("courtyard"));
}

TEST_F(Prologue, TheCheckIsHiddenAndTheDoorLeadsOn) {
  walk_to_the_door(1);
  const Dict view = run.current();
  int wanders = 0;
  for (const Value& choice : view.at("choices").as_array()) {
    if (choice["id"].as_string() != "wander") continue;
    // Counting the matches keeps the loop from passing with nothing checked: a page without a
    // wander gives 0 and fails the check below.
    ++wanders;
    EXPECT_TRUE(choice["check"].as_dict().empty()) << "the wander's chance is shown";
  }
  EXPECT_EQ(wanders, 1);
  run.choose("enter_door");
  EXPECT_EQ(run.node(), Id("courtyard"));
  EXPECT_EQ(run.pending(Id("item.silver_cross")) + run.owned(Id("item.silver_cross")), 0);
}

TEST_F(Prologue, GivesTheBellTheFirstFightTheFirstFloorAndTheOpeningDraw) {
  walk_to_the_door(1);
  run.choose("enter_door");
  run.choose("courtyard");
  ASSERT_EQ(run.node(), Id("bell"));
  GameEngine& engine = run.engine();
  EXPECT_TRUE(engine.state.courtyard.bell_owned);
  EXPECT_EQ(engine.state.courtyard.cleared_floor, 0);

  run.choose("bell");
  ASSERT_EQ(run.node(), Id("shawl"));
  EXPECT_EQ(run.current().at("enemy_id").as_string(), "enemy.clockwork_puppet");
  run.choose("shawl");
  ASSERT_TRUE(engine.state.battle.is_active());
  // battle.enemy_id names an actor in this fight, so the catalog id is reached through that
  // actor's definition_id.
  EXPECT_EQ(engine.state.actor(engine.state.battle.enemy_id).definition_id, Id("enemy.clockwork_puppet"));
  EXPECT_FALSE(engine.state.battle.encounter.allow_escape);
  run.fight_and_claim();
  ASSERT_EQ(run.node(), Id("stairs"));

  // Taken after the fight's rewards are claimed, so that what follows measures the stairs and the
  // floor's reward alone. The order matters: strength gains 5 at once and the later claim
  // multiplies by 1.1, so 100 becomes 105 and then 115.5, where multiplying first would give 115.
  // Agility gets only the factor, 100 to 110.
  const double strength = engine.state.player().stats.value(Id("strength"));
  const double agility = engine.state.player().stats.value(Id("agility"));
  run.choose("stairs");
  ASSERT_EQ(run.node(), Id("fruit"));
  EXPECT_EQ(engine.state.courtyard.cleared_floor, 1);
  EXPECT_FALSE(engine.state.battle.pending_rewards.empty()) << "the first floor's reward waits to be claimed";
  EXPECT_DOUBLE_EQ(engine.state.player().stats.value(Id("strength")), strength + 5);
  EXPECT_EQ(engine.state.player().stats.value(Id("agility")), agility);
  run.claim_rewards();
  EXPECT_DOUBLE_EQ(engine.state.player().stats.value(Id("strength")), (strength + 5) * 1.1);
  EXPECT_DOUBLE_EQ(engine.state.player().stats.value(Id("agility")), agility * 1.1);

  run.choose("fruit");
  run.choose("lights");
  ASSERT_EQ(run.node(), Id("light_taken"));
  run.choose("light_taken");
  EXPECT_TRUE(engine.state.draw.blocks_play());
  // The draw opened by the last choice blocks play until it is answered, so the next page is
  // checked after this select.
  run.command(WorldRun::make("select", {0, ""}));
  ASSERT_EQ(run.node(), Id("light_merged"));

  run.choose("light_merged");
  // node() gives an empty Id when no event is open, so this shows that the last choice closed the
  // prologue. The region's next_region then leads to the road with its 40 default steps.
  EXPECT_EQ(run.node(), Id());
  EXPECT_EQ(engine.state.events.completed.at("event.prologue"), Value(1));
  EXPECT_EQ(engine.state.journey.region_id, WorldRun::ROAD);
  EXPECT_EQ(engine.state.journey.remaining_steps, 40);
  // On the road the courtyard opens on its second floor.
  const Dict courtyard = CourtyardController::view(engine);
  EXPECT_EQ(courtyard.at("next_floor"), Value(2));
  EXPECT_EQ(courtyard.at("enemy_id").as_string(), "enemy.iron_puppet");
}

TEST_F(Prologue, ItsPagesAndChoicesFollowTheScript) {
  const EventDefinition* prologue = &run.definition<EventDefinition>(Id("event.prologue"));
  EXPECT_EQ(prologue->display_name, "白雾之前");
  EXPECT_TRUE(prologue->validate().empty());
  struct Expected {
    const char* page;
    const char* text;
    const char* icon;
    const char* next;
  };
  // Each row is a page with a single choice whose id equals the page's. The tests above rely on
  // this when they pass a page's name to choose().
  const Expected table[] = {
      {"start", "继续", "forward", "departure"},     {"departure", "前进", "forward", "boundary"},
      {"courtyard", "继续", "forward", "bell"},      {"shawl", "迎战敌人", "blades", "stairs"},
      {"stairs", "吃下红果", "forward", "fruit"},    {"fruit", "离开庭院", "forward", "lights"},
      {"lights", "抓住微光", "star", "light_taken"}, {"light_taken", "选择初始天赋", "star", "light_merged"},
      {"light_merged", "继续", "forward", ""},
  };
  for (const Expected& row : table) {
    const EventNode* page = prologue->find_node(Id(row.page));
    ASSERT_NE(page, nullptr) << row.page;
    ASSERT_EQ(page->choices.size(), 1u) << row.page;
    const EventChoice& choice = *page->choices.front();
    EXPECT_EQ(choice.id, Id(row.page));
    EXPECT_EQ(choice.text, row.text) << row.page;
    EXPECT_EQ(choice.icon_path, std::string("assets/ui/icons/") + row.icon + ".png") << row.page;
    EXPECT_EQ(choice.next_node, Id(row.next)) << row.page;
    EXPECT_EQ(choice.slot, 4) << row.page;
  }
  EXPECT_TRUE(prologue->find_node(Id("light_taken"))->choices.front()->opening_draw);
  // All three mist pages define wander, mist_cross included, so its refusal there comes from
  // availability during play and not from a missing choice. A failure on mist_return leads back to
  // mist_return, which lets the search repeat.
  for (const char* page : {"black_door", "mist_return", "mist_cross"}) {
    const auto& choices = prologue->find_node(Id(page))->choices;
    ASSERT_EQ(choices.size(), 2u) << page;
    EXPECT_EQ(choices[0]->id, Id("enter_door"));
    EXPECT_EQ(choices[1]->id, Id("wander"));
    EXPECT_EQ(choices[1]->failure_node, Id("mist_return"));
  }
}

}  // namespace
}  // namespace wf
