// Whole fixture runs on the standard rules through the session, as the
// interface plays them: the recorder on, a slot saved and loaded, the autosave
// continued by a new session as after a restart, then the recording played
// back and sought back and forth. Every checksum on the way is the one the
// same run gives when played straight through.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_engine.h"
#include "fixtures/content_fixture.h"
#include "fixtures/fixture_whole_run.h"
#include "run/run_controller.h"
#include "support/session_harness.h"
#include "test_dir.h"

namespace wf {
namespace {

// The commands of a run played straight through, the checksum after its
// start (index 0) and after each command, and where a slot could be saved.
struct StraightRun {
  std::vector<Value> commands;
  std::vector<std::string> checksums;
  std::vector<size_t> savable;
};

bool whole_session_over(SessionHarness& h) {
  return RunController::is_finished(*h.session.engine());
}

struct WholeSessionRuns : ::testing::Test {
  WholeSessionRuns() { fixtures::add_whole_run_fixtures(content); }

  StraightRun straight(Id character, int64_t seed) {
    StraightRun run;
    SessionHarness h(content.registry(), dir.file("straight"));
    EXPECT_EQ(h.new_run(character, seed), Err::OK);
    run.checksums.push_back(h.checksum());
    fixtures::WholeRunPlayer policy;
    while (!whole_session_over(h) && run.commands.size() < 300) {
      if (h.slots.can_save()) run.savable.push_back(run.commands.size());
      run.commands.push_back(policy.next_command(*h.session.engine()));
      EXPECT_EQ(h.perform(run.commands.back()), Err::OK) << run.commands.back().debug_text();
      EXPECT_EQ(h.failure(), "");
      run.checksums.push_back(h.checksum());
    }
    EXPECT_TRUE(whole_session_over(h));
    return run;
  }

  // Plays the straight run's commands from after command `from` to after
  // command `to`, each to the straight checksum.
  static void play(SessionHarness& h, const StraightRun& run, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      ASSERT_EQ(h.perform(run.commands[i]), Err::OK) << i;
      ASSERT_EQ(h.checksum(), run.checksums[i + 1]) << "after command " << i;
    }
  }

  fixtures::ContentFixture content;
  TestDir dir;
};

TEST_F(WholeSessionRuns, SavesLoadsAContinueAndPlaybackAllReproduceTheStraightRun) {
  int case_number = 0;
  for (const char* character : {fixtures::WHOLE_WALKER, fixtures::WHOLE_NOVICE})
    for (int64_t seed : {23, 4, 1009}) {
      SCOPED_TRACE(std::string(character) + " seed " + std::to_string(seed));
      const StraightRun run = straight(Id(character), seed);
      ASSERT_FALSE(HasFailure());
      const size_t last = run.commands.size();
      const std::string directory = dir.file("case" + std::to_string(++case_number));
      auto h = std::make_unique<SessionHarness>(content.registry(), directory);
      ASSERT_EQ(h->new_run(Id(character), seed), Err::OK);
      ASSERT_EQ(h->checksum(), run.checksums[0]);

      // A slot saved at the last save point before the middle, the run played
      // on a little, then the slot loaded and played on from there.
      size_t saved = 0;
      for (size_t at : run.savable)
        if (at <= last / 2) saved = at;
      play(*h, run, 0, saved);
      ASSERT_EQ(h->slots.save_slot(1), Err::OK);
      play(*h, run, saved, saved + 3);
      ASSERT_EQ(h->slots.load_slot(1), Err::OK);
      h->settle();
      ASSERT_EQ(h->checksum(), run.checksums[saved]) << "loaded at " << saved;
      const size_t stop = std::max(saved + 1, last - 2);
      play(*h, run, saved, stop);
      ASSERT_FALSE(HasFailure());

      // A new session continues the autosave: the last command that completed a step.
      h = std::make_unique<SessionHarness>(content.registry(), directory);
      ASSERT_TRUE(h->slots.can_continue());
      ASSERT_EQ(h->slots.continue_run(), Err::OK);
      h->settle();
      const auto at = std::find(run.checksums.begin(), run.checksums.end(), h->checksum());
      ASSERT_NE(at, run.checksums.end()) << "the autosave is no state of the straight run";
      const size_t resumed = static_cast<size_t>(at - run.checksums.begin());
      EXPECT_LE(resumed, stop);
      play(*h, run, resumed, last);
      ASSERT_FALSE(HasFailure());
      EXPECT_TRUE(whole_session_over(*h));

      // The recording holds the straight run, and plays back to it.
      const std::vector<std::string> straight_frames(run.checksums.begin() + 1, run.checksums.end());
      EXPECT_EQ(h->recorded_checksums(), straight_frames);
      std::string error;
      EXPECT_EQ(h->play_back(error), straight_frames) << error;
      const int64_t frames = static_cast<int64_t>(last);
      for (int64_t position :
           {frames / 2, int64_t{1}, frames, int64_t{0}, frames - 1, frames / 3, frames / 3 + 1}) {
        h->seek(position);
        EXPECT_EQ(h->player.position(), position);
        EXPECT_EQ(h->checksum(), run.checksums[static_cast<size_t>(position)]) << "sought to " << position;
      }
      EXPECT_TRUE(h->player_failures.empty()) << h->player_failures.front();
      h->player.close();
      EXPECT_EQ(h->checksum(), run.checksums.back());
    }
}

}  // namespace
}  // namespace wf
