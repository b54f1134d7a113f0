// The soak on the fixture catalog: a few seeds of each character, every check
// of the driver held after every command and at the end of each run; and a
// character whose action is a mistake of code, which the soak reports.
#include "support/random_play.h"

#include <gtest/gtest.h>

#include "fixtures/content_fixture.h"
#include "fixtures/fixture_whole_run.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "platform/check.h"
#include "test_dir.h"

namespace wf {
namespace {

TEST(RandomPlaySoak, FixtureRunsKeepEveryCheckAfterEveryCommand) {
  fixtures::ContentFixture content;
  fixtures::add_whole_run_fixtures(content);
  TestDir dir;
  RandomPlay soak(content.registry(), dir.path());
  const std::vector<Id> characters = soak.characters();
  ASSERT_EQ(characters.size(), 2u);
  int64_t finished = 0, bad = 0;
  for (Id character : characters)
    for (int64_t seed : {1, 2, 3}) {
      const RandomPlayReport report = soak.play(character, seed);
      for (const std::string& problem : report.problems) ADD_FAILURE() << problem;
      finished += report.finished;
      bad += report.bad;
    }
  EXPECT_GT(finished, 3);
  EXPECT_GT(bad, 6);
}

// Fails a check when it runs.
struct SoakBrokenAction : ActionDefinition {
  ActionSteps steps(const ActionContext&) const override {
    WF_CHECK(false, "the broken action ran");
    return {};
  }
};

TEST(RandomPlaySoak, AnEngineFailureIsReportedWithTheCommandsBeforeIt) {
  fixtures::ContentFixture content;
  fixtures::add_whole_run_fixtures(content);
  content.define<SoakBrokenAction>("action.soak.broken");
  auto& broken = content.define<CharacterDefinition>("character.soak.broken");
  broken.base_stats = {{"hp_max", 100}, {"mp_max", 20}, {"roulette_capacity", 10}};
  broken.starting_region = Id(fixtures::WHOLE_FIRST);
  broken.starting_actions = {Id("action.soak.broken")};
  broken.starting_loadout = {Id("action.soak.broken")};
  TestDir dir;
  const RandomPlayReport report = RandomPlay(content.registry(), dir.path()).play("character.soak.broken", 1);
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_NE(report.problems[0].find("the engine failed: "), std::string::npos) << report.problems[0];
  EXPECT_NE(report.problems[0].find("the broken action ran"), std::string::npos) << report.problems[0];
  EXPECT_NE(report.problems[0].find("\"spin\""), std::string::npos) << report.problems[0];
  EXPECT_FALSE(report.finished);
}

}  // namespace
}  // namespace wf
