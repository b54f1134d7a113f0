// The harness itself: a battle of a few lines, and a run brought to a state.
#include "support/content_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "model/records/game_fact.h"
#include "platform/check.h"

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

// Broken content fails the engine: the harness fails the test with the
// engine's message and stops it there, rather than let it read on into a
// null and end every test after it.
TEST(ContentHarness, AFailedEngineStopsTheTestAtTheFailure) {
  ContentHarness h;
  h.fixture().scripted("T.broken", {GameFact::ACTION_USED}).on_react = [](const GameFact&, const RuleContext&) {
    WF_CHECK(false, "A broken reaction");
    return EffectList();
  };
  h.battle();
  h.acquire("T.broken");
  ::testing::TestPartResultArray failures;
  bool stopped = false;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    try {
      h.spin();
    } catch (const std::runtime_error&) {
      stopped = true;
    }
  }
  EXPECT_TRUE(stopped);
  ASSERT_EQ(failures.size(), 1);
  EXPECT_THAT(failures.GetTestPartResult(0).message(), ::testing::HasSubstr("A broken reaction"));
}

TEST(RunHarness, PlaysTheWholeRunFixtureToAJourneyState) {
  fixtures::RunHarness run;
  run.start();
  run.play_until([](const GameState& state) { return state.journey.stage >= 2; });
  EXPECT_EQ(run.engine().state.journey.stage, 2);
}

}  // namespace
}  // namespace wf
