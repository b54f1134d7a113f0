// The harness itself: a battle of a few lines, and a run brought to a state.
#include "support/content_harness.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using namespace fixtures::harness;

TEST(ContentHarness, ASpinLandsThePlayersActionThenTheEnemyActs) {
  ContentHarness h;
  h.enemy_actions = {ContentHarness::STRIKE};
  h.enemy_stats.set("atk", 30);
  h.battle();
  h.land(ContentHarness::BOLT);
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{100});
  EXPECT_EQ(h.hits_on(PLAYER), std::vector<double>{30});
  EXPECT_TRUE(h.engine().state.battle.is_active());
  h.win();
  EXPECT_EQ(h.engine().state.battle.outcome, BattleOutcome::VICTORY);
}

TEST(RunHarness, PlaysTheWholeRunFixtureToAJourneyState) {
  fixtures::RunHarness run;
  run.start();
  run.play_until([](const GameState& state) { return state.journey.stage >= 2; });
  EXPECT_EQ(run.engine().state.journey.stage, 2);
}

}  // namespace
}  // namespace wf
