/*
 * Tests how the session shares its frames with a rival simulator, using a scripted one that
 * records each budget it is given and moves the rig's manual clock. Because the session measures
 * time on that same clock, the number of pumps per frame is exact and repeatable. The fixture puts
 * the fake into the rules before the session is made, and started() then brings a run to idle.
 * Later tests cover rival news, the rival's recording document and effects submitted directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/definitions/enemy_definition.h"
#include "rival/rival_simulator.h"
#include "session/session_rig.h"

namespace wf {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A rival that is behind for a set number of pumps, each taking a fixed time
// on the rig's clock, with news and a checkpoint window handed in by the test.
struct ScriptedRival : RivalSimulator {
  // Has to be set before the first pump, which advances it unchecked; the fixture's constructor
  // does so.
  ManualClock* clock = nullptr;
  // Pumps still needed; the rival counts as caught up at zero.
  int behind_for = 0;
  int64_t usec_per_pump = 300;
  Err failure = Err::OK;
  Array news;
  Dict window;
  std::vector<int64_t> budgets;
  int prepared = 0;

  Err error() const override { return failure; }
  bool is_behind(const GameEngine&) const override { return behind_for > 0; }
  void pump(GameEngine&, int64_t budget_usec) override {
    budgets.push_back(budget_usec);
    // This is the time the session sees as spent. With 300 us per pump and a budget of 1,000, the
    // fourth pump starts with 100 left and overruns to 1,200, which ends the frame.
    clock->advance(usec_per_pump);
    --behind_for;
  }
  void prepare(GameEngine&) override { ++prepared; }
  // Hands the news over once; a second call gives an empty array until the test queues more.
  Array take_news() override { return std::exchange(news, {}); }
  Dict checkpoints() const override { return window; }
};

struct SessionRival : ::testing::Test {
  fixtures::SessionRig rig;
  std::shared_ptr<ScriptedRival> fake = std::make_shared<ScriptedRival>();
  std::vector<Err> synced;

  SessionRival() {
    fake->clock = &rig.clock;
    // Each engine gets the same fake, so its counters and script carry on across engines. Set
    // here, before the first s() call, so the first engine already finds it.
    rig.f.rules->rival_simulator_factory = [this] { return fake; };
  }
  GameSession& s() { return rig.session(); }
  void started() {
    s().rival_synced.connect([this](Err err) { synced.push_back(err); });
    ASSERT_EQ(s().new_run(Id("character.hero"), 7), Err::OK);
    rig.run_frames();
    rig.take_events();
    // Only the budgets are cleared; prepared keeps counting from the start of the run.
    fake->budgets.clear();
  }
  // Frames until the rival wants none; the budgets of each frame's pumps.
  std::vector<std::vector<int64_t>> frames_of_pumps(int limit = 20) {
    std::vector<std::vector<int64_t>> frames;
    for (int i = 0; i < limit && s().wants_frames(); ++i) {
      s().frame();
      // A frame without a pump adds an empty list, so a result of one empty list means that one
      // frame ran and the rival was left alone.
      frames.push_back(std::exchange(fake->budgets, {}));
    }
    return frames;
  }
};

TEST_F(SessionRival, IdleFramesPumpWithinTheBudgetAndNeverInAFrameThatPumpedTheEngine) {
  started();
  EXPECT_EQ(fake->prepared, 2);  // the live engine at its install, then the start's settle
  // Together with the gold gain at least 301 tasks are queued: 128, 128 and the remaining 45 need
  // three frames.
  rig.advance_tasks = 300;
  rig.clock_per_task = 0;
  fake->behind_for = 100;
  ASSERT_EQ(s().advance(), Err::OK);
  // Three frames of the engine's pump (128 tasks each); the last one settles.
  for (int i = 0; i < 3; ++i) s().frame();
  EXPECT_FALSE(s().is_busy());
  EXPECT_THAT(fake->budgets, IsEmpty());

  // Idle: pumps while less than 1,000 us were spent, each with what is left.
  auto frames = frames_of_pumps(2);
  EXPECT_THAT(frames, ElementsAre(ElementsAre(1000, 700, 400, 100), ElementsAre(1000, 700, 400, 100)));
  // Eight of the 100 pumps are done, so the rival is still behind, and with no request made there
  // is no synced notice.
  EXPECT_TRUE(s().wants_frames());
  EXPECT_THAT(synced, IsEmpty());
}

TEST_F(SessionRival, ACatchUpRequestRaisesTheBudgetUntilItsSyncedNotice) {
  started();
  // Twenty pumps cost 6,000 us against a raised budget of 4,000 per frame: 14 run in the first
  // frame and the other 6 in the second.
  fake->behind_for = 20;
  EXPECT_FALSE(s().ensure_rival_synced());
  auto frames = frames_of_pumps();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].size(), 14u);  // 0, 300, ... 3,900 us spent
  EXPECT_EQ(frames[0].front(), 4000);
  EXPECT_EQ(frames[0].back(), 100);
  EXPECT_EQ(frames[1].size(), 6u);
  EXPECT_THAT(synced, ElementsAre(Err::OK));
  EXPECT_FALSE(s().wants_frames());
  // When nothing is left to catch up, the call answers true at once and sends no second notice.
  EXPECT_TRUE(s().ensure_rival_synced());
  EXPECT_THAT(synced, ElementsAre(Err::OK));

  // Back to the idle budget once the request is answered.
  fake->behind_for = 10;
  rig.settle_bare();
  // The idle budget stops after 4 of the 10 pumps; the raised one would have run all 10, which
  // take 3,000 us.
  EXPECT_EQ(frames_of_pumps(1)[0].size(), 4u);
}

TEST_F(SessionRival, ARequestWhileBusyAsksForNothing) {
  started();
  fake->behind_for = 50;
  rig.advance_tasks = 1;
  ASSERT_EQ(s().advance(), Err::OK);
  // A request made while the engine is busy is not remembered: the later frame has the idle budget
  // of 1,000 and no notice follows.
  EXPECT_FALSE(s().ensure_rival_synced());
  s().frame();  // the engine's frame
  EXPECT_THAT(frames_of_pumps(1), ElementsAre(ElementsAre(1000, 700, 400, 100)));
  EXPECT_THAT(synced, IsEmpty());
}

TEST_F(SessionRival, AFailedRivalIsNeverPumpedAndItsErrorAnswersTheRequest) {
  started();
  fake->behind_for = 5;
  fake->failure = Err::INVALID_DATA;
  EXPECT_FALSE(s().ensure_rival_synced());
  // One frame runs to deliver the answer, without a pump, although behind_for is still 5.
  EXPECT_THAT(frames_of_pumps(), ElementsAre(IsEmpty()));
  EXPECT_THAT(synced, ElementsAre(Err::INVALID_DATA));
  EXPECT_FALSE(s().wants_frames());
}

TEST_F(SessionRival, AnEngineThatIsNotLiveLeavesItsRivalToItsSettleChain) {
  started();
  s().engine()->live = false;
  fake->behind_for = 5;
  EXPECT_FALSE(s().ensure_rival_synced());
  EXPECT_THAT(frames_of_pumps(), ElementsAre(IsEmpty()));
  // The notice says OK even though five pumps remain, because the session does not wait for the
  // rival of an engine that is not live.
  EXPECT_THAT(synced, ElementsAre(Err::OK));
}

TEST_F(SessionRival, NewsNamesTheRivalInTheSimulatorsOrder) {
  std::vector<std::vector<std::string>> news;
  auto queue_news = [this] {
    // Quality 3 is shown as UR, while 9 has no label and appears as the plain number.
    fake->news = {Dict{{"kind", "infinity"}}, Dict{{"kind", "talent"}, {"quality", 3}, {"name", "星火"}},
                  Dict{{"kind", "talent"}, {"quality", 9}, {"name", "怪"}}};
  };
  // Defined before started() makes the session; without this definition the rival's name would be
  // its id.
  rig.f.content.define<EnemyDefinition>(Id("enemy.rival_traveler")).display_name = "旅伴";
  started();
  s().rival_news.connect([&](const std::vector<std::string>& messages) { news.push_back(messages); });
  queue_news();
  rig.settle_bare();
  ASSERT_EQ(news.size(), 1u);
  EXPECT_THAT(news[0], ElementsAre("旅伴 已抵达「无限」", "旅伴 取得了 UR「星火」", "旅伴 取得了 9「怪」"));

  // Replay mode drops what it takes: nothing of it comes later.
  queue_news();
  s().replay_mode = true;
  rig.settle_bare();
  s().replay_mode = false;
  rig.settle_bare();
  EXPECT_EQ(news.size(), 1u);
  EXPECT_THAT(fake->news, IsEmpty());
}

TEST_F(SessionRival, WithoutARivalNothingIsPendingAndItsNameIsTheId) {
  rig.f.rules->rival_simulator_factory = nullptr;
  started();
  EXPECT_FALSE(s().wants_frames());
  EXPECT_TRUE(s().ensure_rival_synced());
  EXPECT_EQ(s().rival_session(), nullptr);
  EXPECT_EQ(s().rival_name(), "enemy.rival_traveler");
}

TEST_F(SessionRival, TheWatchingSessionAndTheRivalDocument) {
  EXPECT_EQ(s().rival_session(), nullptr);  // no run
  started();
  EXPECT_EQ(s().rival_session(), nullptr);  // no rival checkpoint
  Dict latest{{"run", Dict{{"character_id", "character.hero"}}}};
  // This is a copy, so each change reaches the run only when the record is assigned back to the
  // state.
  Dict record = s().engine()->state.rival;
  record.set("checkpoint", latest);
  record.set("commands", Array{Dict{{"command", Dict()}, {"checksum", "ab"}}});
  record.set("recent", Dict{{Key(2), "saved two"}, {Key(4), "saved four"}});
  s().engine()->state.rival = record;
  // Key 4 is in both the saved record and the simulator's window. The window's entry wins, and
  // keys 2 and 6 are each taken from the one side that has them.
  fake->window = Dict{{Key(4), "window four"}, {Key(6), "window six"}};

  std::unique_ptr<GameSession> watching = s().rival_session();
  ASSERT_NE(watching, nullptr);
  EXPECT_FALSE(watching->has_run());

  Dict document = s().rival_recording();
  EXPECT_EQ(document["opening"], Value(latest));  // no opening of its own
  EXPECT_EQ(document["latest"], Value(latest));
  EXPECT_EQ(document["commands"].as_array().size(), 1u);
  EXPECT_EQ(document["recent"],
            Value(Dict{{Key(2), "saved two"}, {Key(4), "window four"}, {Key(6), "window six"}}));
  record.set("opening", Dict{{"run", Dict()}});
  s().engine()->state.rival = record;
  EXPECT_EQ(s().rival_recording()["opening"], Value(Dict{{"run", Dict()}}));

  rig.advance_tasks = 5;
  ASSERT_EQ(s().advance(), Err::OK);
  EXPECT_EQ(s().rival_session(), nullptr);  // busy
}

TEST_F(SessionRival, SubmittedEffectsSettleAsARestoredRun) {
  started();
  ASSERT_EQ(s().submit({RuleEffect::gold(4)}), Err::OK);
  EXPECT_THAT(rig.take_events(), ElementsAre("busy:1", "reported:submit:ok"));
  rig.run_frames();
  std::vector<std::string> settle = rig.take_events();
  ASSERT_FALSE(settle.empty());
  // No command was accepted, so the cycle ends with the restored line instead of a settled one.
  EXPECT_EQ(settle.back(), "restored");
  EXPECT_EQ(s().submit({RuleEffect::gold(4)}), Err::OK);
  // No frame has run since the submit above, so the engine is still busy with it.
  EXPECT_EQ(s().submit({RuleEffect::gold(4)}), Err::BUSY);
  rig.run_frames();
  s().replay_mode = true;
  EXPECT_EQ(s().submit({RuleEffect::gold(4)}), Err::UNAVAILABLE);
}

}  // namespace
}  // namespace wf
