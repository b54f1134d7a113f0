// The random-play soak on the shipped catalog: every character the session
// lists, the locked ones unlocked for their runs, a few seeds each, whole runs
// with bad commands among the good. No run fails, every refused command leaves
// its run as it was, every checkpoint round trips and each recording plays
// back to the checksums seen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/shipped_catalog.h"
#include "support/random_play.h"
#include "test_dir.h"

namespace wf::whole_run_soak_test {
namespace {

struct SoakTally {
  int64_t runs = 0;
  int64_t past_the_first_region = 0;  // runs that stopped beyond the old kingroad
  std::vector<std::string> unfinished;  // at the command limit
};

SoakTally soak_every_character(const ContentRegistry& registry, std::initializer_list<int64_t> seeds,
                               int64_t max_commands) {
  TestDir dir;
  RandomPlay::Options options;
  options.max_commands = max_commands;
  RandomPlay soak(registry, dir.path(), options);
  const std::vector<Id> characters = soak.every_character();
  EXPECT_GE(characters.size(), 8u);
  EXPECT_LT(soak.characters().size(), characters.size());  // the locked ones are among them
  SoakTally tally;
  for (Id character : characters)
    for (int64_t seed : seeds) {
      SCOPED_TRACE(character.str() + " seed " + std::to_string(seed));
      const RandomPlayReport report = soak.play(character, seed);
      for (const std::string& problem : report.problems) ADD_FAILURE() << problem;
      EXPECT_GT(report.accepted, 0);  // a locked character starts too
      ++tally.runs;
      if (!report.finished)
        tally.unfinished.push_back(character.str() + " seed " + std::to_string(seed) + " in " +
                                   report.region.str() + " after " + std::to_string(report.accepted) +
                                   " accepted of " + std::to_string(report.commands));
      tally.past_the_first_region +=
          report.region != Id("region.prologue") && report.region != Id("region.old_kingroad");
    }
  return tally;
}

// As a random player plays them, most runs end on the road of the first region.
TEST(WholeRunSoak, EveryCharacterPlaysWholeRunsKeepingEveryCheck) {
  const SoakTally tally = soak_every_character(fixtures::shipped_catalog(), {1, 2, 3}, 2000);
  // The soul, whose soul form refuses most of what a random player tries, may
  // still be on the road at the limit; every check held all the same.
  EXPECT_LE(tally.unfinished.size() * 4, static_cast<size_t>(tally.runs))
      << ::testing::PrintToString(tally.unfinished);
}

// Too strong to fall in a fight, the characters walk on through the later
// regions, their stories, events and merchants (a whole journey takes about
// two thousand commands: the benchmark plays them to their end).
TEST(WholeRunSoak, SturdyCharactersWalkOnThroughTheLaterRegionsKeepingEveryCheck) {
  const SoakTally tally = soak_every_character(fixtures::sturdy_shipped_catalog(), {1}, 800);
  EXPECT_GT(tally.past_the_first_region * 2, tally.runs);
}

}  // namespace
}  // namespace wf::whole_run_soak_test
