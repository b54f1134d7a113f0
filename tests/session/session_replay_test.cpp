/*
 * Checks the session entries that playback uses, by comparing the ordered notification lines the
 * rig records. The fixture starts a run, lets it settle and drops the start's lines, so each test
 * begins with an idle session and no pending events. The first test drives the session by restore
 * and commands, the second by an engine prepared aside and then handed over. Both take a
 * checkpoint first and return to it, so later counts start from that state.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "session/game_session.h"
#include "session/session_rig.h"

namespace wf {
namespace {

using ::testing::ElementsAre;

struct ReplayEntries : ::testing::Test {
  fixtures::SessionRig rig;
  GameSession& s() { return rig.session(); }
  void SetUp() override {
    // Makes the advances countable in a checkpoint: from the opening, two replayed commands must
    // leave completed_steps at 2.
    rig.advance_then = [](GameEngine& engine) { ++engine.state.completed_steps; };
    ASSERT_EQ(s().new_run(Id("character.hero"), 7), Err::OK);
    rig.run_frames();
    rig.take_events();
  }
};

TEST_F(ReplayEntries, InReplayModeOnlyTheReplayEntriesDriveTheSession) {
  const Value opening = s().checkpoint();
  s().replay_mode = true;
  EXPECT_EQ(s().restore(opening), Err::UNAVAILABLE);
  EXPECT_THAT(rig.take_events(), ElementsAre("reported:restore:unavailable"));
  ASSERT_EQ(s().restore_for_replay(opening), Err::OK);
  EXPECT_THAT(rig.take_events(), ElementsAre("log", "changed", "busy:0", "restored", "reported:restore:ok"));
  EXPECT_FALSE(s().engine()->live) << "an engine installed in replay mode is not live";

  ASSERT_EQ(s().replay_command(GameCommand::make("advance")), Err::OK);
  // The refusal only adds its report; the command already running still settles in the frames
  // below.
  EXPECT_EQ(s().restore_for_replay(opening), Err::BUSY);
  rig.run_frames();
  EXPECT_THAT(rig.take_events(),
              ElementsAre("accepted:advance", "busy:1", "reported:advance:ok", "reported:restore:busy", "log",
                          "feedback", "changed", "busy:0", "settled:advance"));
  EXPECT_EQ(s().replay_command(GameCommand::make("advance", {}, "")), Err::OK);
  rig.run_frames();
  rig.take_events();
  EXPECT_EQ(s().checkpoint()["run"]["completed_steps"].as_int(), 2);
}

TEST_F(ReplayEntries, APreparedEngineIsInstalledLikeARestoreAndAClearedReplayLeavesNoRun) {
  const Value opening = s().checkpoint();
  s().replay_mode = true;
  Value crafted = opening;
  crafted.as_dict().set("schema_version", 999);
  EXPECT_EQ(s().prepare_engine(crafted), nullptr);
  std::unique_ptr<GameEngine> side = s().prepare_engine(opening);
  ASSERT_NE(side, nullptr);
  EXPECT_TRUE(rig.take_events().empty()) << "preparing reports nothing";
  // The raw pointer is kept because side is null after the move, and it proves that this very
  // engine gets installed.
  GameEngine* const prepared = side.get();
  EXPECT_NE(s().engine(), prepared);
  ASSERT_EQ(s().install_prepared(std::move(side), opening), Err::OK);
  EXPECT_EQ(s().engine(), prepared);
  EXPECT_FALSE(prepared->live);
  EXPECT_THAT(rig.take_events(), ElementsAre("log", "changed", "busy:0", "restored", "reported:restore:ok"));

  s().clear_replay();
  EXPECT_FALSE(s().has_run());
  EXPECT_TRUE(s().snapshot().as_dict().empty());
  EXPECT_TRUE(s().log_entries().empty());
  EXPECT_THAT(rig.take_events(), ElementsAre("log"));
  EXPECT_TRUE(s().wants_frames()) << "one frame frees the dropped engine";
  EXPECT_EQ(rig.run_frames(), 1);

  s().replay_mode = false;
  ASSERT_EQ(s().restore(opening), Err::OK);
  EXPECT_TRUE(s().engine()->live) << "a restore outside replay mode is live again";
}

}  // namespace
}  // namespace wf
