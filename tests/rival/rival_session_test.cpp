// The rival through the session as the interface plays it: caught up on idle
// frames, its news delivered, the host's recording played back with the rival
// caught up in the settle chain, and the rival's own document played back in
// its viewer to every recorded checksum.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/game_engine.h"
#include "fixtures/content_fixture.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_whole_run.h"
#include "model/definitions/enemy_definition.h"
#include "rival/rival_simulator.h"
#include "run/run_controller.h"
#include "session/replay_codec.h"
#include "session/replay_player.h"
#include "support/session_harness.h"
#include "test_dir.h"

namespace wf {
namespace {

constexpr const char* STAR = "talent.whole.star";

// A drawable talent that brings the star with it: a UR talent is never drawn.
struct Kindling : fixtures::Scripted {
  EffectList on_acquired(const RuleContext&) const override { return {RuleEffect::acquire(Id(STAR))}; }
};

struct RivalSession : ::testing::Test {
  RivalSession() {
    fixtures::add_whole_run_fixtures(content);
    fixtures::add_rival_pair_fixture(content);
    // The only talent of its quality: what the rival takes of it is news.
    content.define<fixtures::Scripted>(STAR).quality = ContentDefinition::Quality::UR;
    content.define<Kindling>(Id("talent.whole.kindling")).quality = ContentDefinition::Quality::SSR;
    content.define<EnemyDefinition>(Id("enemy.rival_traveler")).display_name = "旅伴";
  }

  // The pair's whole run, command by command, each settled with its idle frames.
  void play(SessionHarness& h, int64_t seed = 23) {
    h.session.rival_news.connect([this](const std::vector<std::string>& messages) {
      news.insert(news.end(), messages.begin(), messages.end());
    });
    ASSERT_EQ(h.new_run(Id(fixtures::WHOLE_PAIR), seed), Err::OK);
    fixtures::WholeRunPlayer policy;
    for (int i = 0; i < 300 && !RunController::is_finished(*h.session.engine()); ++i) {
      ASSERT_EQ(h.perform(policy.next_command(*h.session.engine())), Err::OK);
      ASSERT_EQ(h.failure(), "");
      const GameEngine& engine = *h.session.engine();
      ASSERT_FALSE(engine.rival_simulator->is_behind(engine)) << "after command " << i;
    }
  }

  fixtures::ContentFixture content;
  TestDir dir;
  std::vector<std::string> news;
};

TEST_F(RivalSession, IdleFramesKeepTheRivalLevelAndItsRunPlaysBackToEveryChecksum) {
  SessionHarness h(content.registry(), dir.file("run"));
  play(h);
  const Dict record = h.session.engine()->state.rival;
  ASSERT_TRUE(RivalSimulator::has_checkpoint(record));
  EXPECT_EQ(record.at("target"), Value(h.session.engine()->state.completed_steps));

  // The host's recording: every host command waits in its settle for the rival.
  std::string error;
  const std::vector<std::string> played = h.play_back(error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(played, h.recorded_checksums());
  h.player.close();

  // The rival's document in its viewer, from its opening to its latest.
  const Dict document = h.session.rival_recording();
  std::unique_ptr<GameSession> watching = h.session.rival_session();
  ASSERT_NE(watching, nullptr);
  ReplayPlayer viewer(*watching, nullptr, "", &h.clock);
  std::vector<std::string> failures;
  viewer.failed.connect([&](const std::string& message) { failures.push_back(message); });
  ASSERT_EQ(viewer.open_rival(document), Err::OK);
  viewer.restart();
  viewer.toggle_pause();
  for (int frames = 0; !viewer.paused() && frames < 100000; ++frames) {
    h.timers.poll(h.clock.now_usec());
    while (watching->wants_frames()) watching->frame();
    viewer.process(1.0);
  }
  EXPECT_EQ(failures, std::vector<std::string>{});
  EXPECT_EQ(viewer.position(), RivalSimulator::committed_count(record));
}

TEST_F(RivalSession, ATalentOfQualityUrOrBetterIsNewsNamingTheRival) {
  // Seeds whose rival draws the kindling (and with it the star) and one whose rival does not.
  for (const auto& [seed, takes_star] : {std::pair<int64_t, bool>{7, true}, {8, false}, {11, true}}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    SessionHarness h(content.registry(), dir.file("news" + std::to_string(seed)));
    news.clear();
    play(h, seed);
    const GameEngine& rival = *h.session.engine()->rival_simulator->opponent();
    EXPECT_EQ(rival.state.find_owned(Id("player"), Id(STAR)) != nullptr, takes_star);
    if (takes_star) {
      EXPECT_EQ(news, std::vector<std::string>{"旅伴 取得了 UR「测试talent.whole.star」"});
    } else {
      EXPECT_EQ(news, std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace wf
