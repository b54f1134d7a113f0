// The stage stories told in a fixture region: the early boss of the old
// kingroad's tenth step, a boss story's rewards before its region ends, and
// what a story holds back while it is open.
#include <gtest/gtest.h>

#include "content/stories/story_rig.h"
#include "model/definitions/story_event_definition.h"
#include "model/records/rule_effect.h"
#include "run/event_controller.h"

namespace wf {
namespace {

using fixtures::STORY_BEYOND;
using fixtures::STORY_ROAD;
using Phase = JourneyState::Phase;

struct EarlyBoss : ::testing::Test, fixtures::StoryRig {
  EarlyBoss() {
    road().milestone_stories = {{1, Id("story.stage1.step10")}};
    road().boss_story = Id("story.stage1.boss");
  }
  // The milestone is told after the first step, at its encounter page.
  void reach_encounter() {
    start();
    ASSERT_EQ(advance(1), Err::OK);
    ASSERT_EQ(story(), Id("story.stage1.step10"));
    for (const char* page : {"s1_10_p1", "s1_10_p2"}) {
      ASSERT_EQ(this->page(), Id(page));
      ASSERT_EQ(choose("continue"), Err::OK);
    }
    ASSERT_EQ(page(), Id("s1_10_encounter"));
  }
};

TEST_F(EarlyBoss, OffersTheFightInSlotFourAndTheFleeInSlotFive) {
  reach_encounter();
  const auto* definition = engine().registry.find_as<StoryEventDefinition>(Id("story.stage1.step10"));
  const EventNode* encounter = definition->find_node(Id("s1_10_encounter"));
  ASSERT_EQ(encounter->choices.size(), 2u);
  EXPECT_EQ(encounter->choices[0]->text, "迎战");
  EXPECT_EQ(encounter->choices[0]->slot, 4);
  EXPECT_EQ(encounter->choices[1]->text, "逃入暗河");
  EXPECT_EQ(encounter->choices[1]->slot, 5);
  EXPECT_EQ(encounter->choices[1]->icon_path, "assets/ui/icons/forward.png");
  // While the story is open the journey holds still.
  EXPECT_EQ(command("advance"), Err::UNAVAILABLE);
  EXPECT_EQ(command("leave"), Err::UNAVAILABLE);
}

// Winning finishes the region at its tenth step, without its boss step.
TEST_F(EarlyBoss, WinningEndsTheRegionAtOnce) {
  reach_encounter();
  ASSERT_EQ(choose("fight"), Err::OK);
  GameState& state = engine().state;
  EXPECT_EQ(foe(), Id("enemy.bridge_centurion"));
  EXPECT_TRUE(state.battle.is_stage_boss);
  EXPECT_TRUE(state.battle.encounter.grant_rewards);
  EXPECT_EQ(choose("flee"), Err::UNAVAILABLE);  // the fight is awaited
  end_fight(BattleOutcome::VICTORY);
  EXPECT_EQ(page(), Id("early_loot"));
  claim_rewards();
  EXPECT_EQ(story(), Id());
  EXPECT_EQ(state.journey.region_id, Id(STORY_BEYOND));
  EXPECT_EQ(state.journey.phase, Phase::TRAVEL);
}

// Fleeing follows the manuscript to its end and leaves the boss for the boss story.
TEST_F(EarlyBoss, FleeingLeavesTheBossForTheBossStory) {
  reach_encounter();
  ASSERT_EQ(choose("flee"), Err::OK);
  EXPECT_EQ(page(), Id("s1_10_p3"));
  ASSERT_EQ(choose("continue"), Err::OK);
  ASSERT_EQ(choose("continue"), Err::OK);  // s1_10_p4 is the last page
  EXPECT_EQ(story(), Id());
  GameState& state = engine().state;
  EXPECT_EQ(state.journey.region_id, Id(STORY_ROAD));
  ASSERT_EQ(advance(2), Err::OK);
  EXPECT_EQ(story(), Id("story.stage1.boss"));
  EXPECT_EQ(state.journey.phase, Phase::BOSS);
}

// The boss's rewards are granted and shown, and the region ends only once
// they are claimed.
TEST_F(EarlyBoss, ABossStoryEndsItsRegionAfterTheRewardsAreClaimed) {
  road().milestone_stories = {};
  start();
  ASSERT_EQ(advance(3), Err::OK);
  ASSERT_EQ(story(), Id("story.stage1.boss"));
  ASSERT_EQ(choose("continue"), Err::OK);
  ASSERT_EQ(page(), Id("s1_boss_p2"));
  EXPECT_EQ(choose("continue"), Err::INVALID_PARAMETER);  // only the fight is offered
  ASSERT_EQ(choose("fight"), Err::OK);
  GameState& state = engine().state;
  EXPECT_TRUE(state.battle.encounter.grant_rewards);
  ASSERT_TRUE(state.battle.is_active());
  EXPECT_EQ(command("escape"), Err::UNAVAILABLE);  // a boss battle
  end_fight(BattleOutcome::VICTORY);
  EXPECT_EQ(page(), Id("loot"));
  EXPECT_EQ(state.journey.region_id, Id(STORY_ROAD));
  claim_rewards();
  EXPECT_EQ(story(), Id());
  EXPECT_EQ(state.journey.region_id, Id(STORY_BEYOND));
}

// Every stage story without a fight reads to its end page by page, moving
// only to locations of its region, and ends nothing.
TEST(StageStories, ReadToTheirEndInTheirRegion) {
  struct Case {
    const char* story;
    const char* region;
  };
  const Case cases[] = {
      {"story.stage1.opening", "old_kingroad"},  {"story.stage1.step20", "old_kingroad"},
      {"story.stage1.step30", "old_kingroad"},   {"story.stage2.opening", "thornwild"},
      {"story.stage2.step10", "thornwild"},      {"story.stage2.step20", "thornwild"},
      {"story.stage2.step30", "thornwild"},      {"story.stage3.opening", "ash_mountains"},
      {"story.stage3.step10", "ash_mountains"},  {"story.stage3.step20", "ash_mountains"},
      {"story.stage3.step30", "ash_mountains"},  {"story.stage3.step40", "ash_mountains"},
      {"story.stage4.opening", "rift_border"},   {"story.stage4.step10", "rift_border"},
      {"story.stage4.step20", "rift_border"},    {"story.stage4.step30", "rift_border"},
  };
  for (const Case& c : cases) {
    fixtures::StoryRig rig;
    rig.use_locations(("content/game/stories/regions/" + std::string(c.region) + "/locations.md").c_str());
    rig.start();
    rig.apply({RuleEffect::offer_event(Id(c.story))});
    ASSERT_EQ(rig.story(), Id(c.story));
    for (int page = 0; page < 10 && rig.story() == Id(c.story); ++page) {
      ASSERT_EQ(rig.choose("continue"), Err::OK) << c.story << " " << rig.page().str();
    }
    EXPECT_EQ(rig.story(), Id()) << c.story;
    EXPECT_EQ(rig.engine().state.journey.region_id, Id(STORY_ROAD)) << c.story;
    EXPECT_EQ(rig.engine().state.journey.phase, Phase::TRAVEL) << c.story;
  }
}

// An effect that offers a story opens it, as the journey does; while a
// battle holds play the offer is passed over and the run goes on.
TEST(OfferedStory, OpensAtOnceOrIsPassedOverDuringABattle) {
  fixtures::StoryRig rig;
  rig.start();
  rig.apply({RuleEffect::offer_event(Id("story.stage2.opening"))});
  EXPECT_EQ(rig.story(), Id("story.stage2.opening"));
  EXPECT_EQ(rig.page(), Id("s2_open_sun"));

  fixtures::StoryRig fighting;
  fighting.start();
  ASSERT_EQ(fighting.command("battle", {std::string("enemy.bridge_centurion")}), Err::OK);
  ASSERT_TRUE(fighting.engine().state.battle.is_active());
  fighting.apply({RuleEffect::offer_event(Id("story.stage2.opening"))});
  EXPECT_TRUE(fighting.engine().state.events.instances.empty());
  EXPECT_TRUE(fighting.engine().state.battle.is_active());
}

}  // namespace
}  // namespace wf
