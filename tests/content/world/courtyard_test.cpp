// The unknown courtyard: its floors, what each cleared floor pays, and where
// it can be opened.
#include <gtest/gtest.h>

#include "content/world/world_run.h"
#include "model/contexts/world_context.h"
#include "model/definitions/courtyard_definition.h"
#include "model/records/rule_effect.h"
#include "run/courtyard_controller.h"

namespace wf {
namespace {

using fixtures::WorldRun;

// gtest builds a new fixture for each test, so floors cleared in one test never reach the next.
struct UnknownCourtyard : ::testing::Test {
  const CourtyardDefinition& courtyard() {
    return run.definition<CourtyardDefinition>(Id("courtyard.unknown"));
  }
  WorldRun run;
};

TEST_F(UnknownCourtyard, TwentyOneFloorsFromThePuppetToTheAncientDragon) {
  const CourtyardDefinition& tower = courtyard();
  EXPECT_EQ(tower.display_name, "未知庭院");
  EXPECT_EQ(tower.description_text, std::vector<std::string>{"每层通关，三围增幅+10%。"});
  EXPECT_FALSE(tower.consumes_entry);
  // The list holds one enemy per floor, with floor n at index n - 1. Floor 2 is therefore
  // enemies[1], the opponent met in the last test after floor 1 is cleared.
  ASSERT_EQ(tower.enemies.size(), 21u);
  EXPECT_EQ(tower.enemies.front(), Id("enemy.clockwork_puppet"));
  EXPECT_EQ(tower.enemies[1], Id("enemy.iron_puppet"));
  EXPECT_EQ(tower.enemies.back(), Id("enemy.ancient_red_dragon"));
  EXPECT_TRUE(tower.validate().empty());
}

TEST_F(UnknownCourtyard, EveryFloorRaisesTheAttributesAndThreeFloorsGiveScrolls) {
  const CourtyardDefinition& tower = courtyard();
  // An empty string marks a floor that pays no scroll. Floors 14 and 16 sit on either side of 15,
  // so a reward shifted by one floor would show up.
  const std::pair<int64_t, const char*> floors[] = {
      {1, ""}, {14, ""}, {15, "scroll.SP007"}, {16, ""}, {17, "scroll.SP015"}, {19, "scroll.SP016"},
      {21, ""}};
  for (const auto& [floor, scroll] : floors) {
    const EffectList rewards = tower.cleared(floor, WorldContext{});
    // *scroll reads the first character, which is zero for "", so floor 14 expects 3 rewards and
    // floor 15 expects 4. The assertion stops the test before the indexing below could run past
    // the end.
    ASSERT_EQ(rewards.size(), *scroll ? 4u : 3u) << floor;
    const char* attributes[] = {"strength", "agility", "intelligence"};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(rewards[i]->kind, RuleEffect::Kind::GROW_MODIFIER) << floor;
      EXPECT_EQ(rewards[i]->modifier->target, Id(attributes[i])) << floor;
      EXPECT_EQ(rewards[i]->modifier->pool, Id("attribute")) << floor;
      EXPECT_DOUBLE_EQ(rewards[i]->modifier->amount, 0.1) << floor;
    }
    if (*scroll) {
      EXPECT_EQ(rewards[3]->kind, RuleEffect::Kind::ACQUIRE) << floor;
      EXPECT_EQ(rewards[3]->definition_id, Id(scroll)) << floor;
    }
  }
}

TEST_F(UnknownCourtyard, ClearingEveryFloorCompletesItAndLeavesNoNextFloor) {
  run.start(WorldRun::TRAVELLER);
  GameEngine& engine = run.engine();
  ASSERT_EQ(engine.state.courtyard.definition_id, Id("courtyard.unknown"));
  // One effect moves progress straight to the last floor without 21 fights, and completion must
  // still be reported exactly once.
  run.harness.run({RuleEffect::courtyard_progress(21)});
  EXPECT_EQ(engine.state.courtyard.cleared_floor, 21);
  EXPECT_EQ(run.harness.facts(GameFact::COURTYARD_COMPLETED).size(), 1u);
  run.claim_rewards();
  for (const char* scroll : {"scroll.SP007", "scroll.SP015", "scroll.SP016"})
    EXPECT_EQ(run.pending(Id(scroll)) + run.owned(Id(scroll)), 0) << "a scroll is used up as it is claimed";
  const Dict view = CourtyardController::view(engine);
  EXPECT_EQ(view.at("enemy_id").as_string(), "");
  EXPECT_FALSE(view.at("challenge_ready").as_bool());
  // A completed courtyard can still be opened; only the fight is refused, as no next enemy is
  // left.
  EXPECT_EQ(run.attempt(WorldRun::make("courtyard_open")), Err::OK);
  EXPECT_EQ(run.attempt(WorldRun::make("courtyard_fight")), Err::UNAVAILABLE);
}

TEST_F(UnknownCourtyard, OpensOnTheRoadButNotInTheStoryRegion) {
  run.start(WorldRun::WALKER);
  GameEngine& engine = run.engine();
  ASSERT_EQ(engine.state.journey.region_id, WorldRun::PROLOGUE);
  // The bell alone does not open it in a story region, even with no event in the way.
  run.harness.run({RuleEffect::courtyard_progress(0)});
  engine.state.events.active_uid.clear();
  // Progress of 0 clears no floor, yet the bell is owned afterwards, so the refusals below cannot
  // come from a missing bell.
  EXPECT_TRUE(engine.state.courtyard.bell_owned);
  EXPECT_FALSE(CourtyardController::can_open(engine));
  EXPECT_EQ(run.attempt(WorldRun::make("courtyard_open")), Err::UNAVAILABLE);
}

TEST_F(UnknownCourtyard, AFloorLeavesTheStepsEntryOpen) {
  run.start(WorldRun::TRAVELLER);
  GameEngine& engine = run.engine();
  run.harness.run({RuleEffect::courtyard_progress(1)});
  run.claim_rewards();
  // The step's entry is marked as already taken, and opening and fighting must go through all the
  // same. This matches consumes_entry being false on the definition.
  engine.state.events.entry_selected = true;
  run.command(WorldRun::make("courtyard_open"));
  run.command(WorldRun::make("courtyard_fight"));
  // With floor 1 cleared, the challenge is for floor 2.
  EXPECT_EQ(engine.state.courtyard.challenging_floor, 2);
  ASSERT_TRUE(engine.state.battle.is_active());
  EXPECT_EQ(engine.state.actor(engine.state.battle.enemy_id).definition_id, Id("enemy.iron_puppet"));
}

}  // namespace
}  // namespace wf
