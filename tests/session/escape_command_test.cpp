/*
 * Sends an escape through the session to a real engine, first with no battle and then in one set
 * up by hand in the engine's state, and pumps frames until it resolves.
 */
#include <gtest/gtest.h>

#include "session/session_rig.h"

namespace wf {
namespace {

// "escape" through the session's command table, pumped frame by frame.
TEST(EscapeCommand, FleesAReadyBattleAndIsRefusedOutsideOne) {
  fixtures::SessionRig rig;
  GameSession& session = rig.session();
  ASSERT_EQ(session.new_run(Id("character.hero"), 7), Err::OK);
  rig.run_frames();
  EXPECT_EQ(session.escape_battle(), Err::UNAVAILABLE);

  GameEngine& engine = *session.engine();
  fixtures::EngineFixture::stand(engine.state.set_actor(ActorState(Id("enemy"))), 100, 10);
  engine.state.player().stats.base.set("luck", 100);
  engine.state.battle.phase = BattleState::Phase::READY;
  // The base stat was edited directly, so the engine is rebuilt before the command runs.
  engine.rebuild();
  rig.take_events();
  ASSERT_EQ(session.escape_battle(), Err::OK);
  rig.run_frames();
  EXPECT_EQ(engine.error_message, "");
  EXPECT_EQ(engine.state.battle.outcome, BattleOutcome::ESCAPED);
  EXPECT_EQ(session.snapshot()["escape"], Value(Dict{}));
}

}  // namespace
}  // namespace wf
