// Every effect kind with edge parameters in every kind of moment of the
// fixture runs: the engine never fails and the run round-trips.
#include "support/effect_sweep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/sweep_states.h"

namespace wf {
namespace {

std::string sweep_listing(const std::vector<std::string>& problems) {
  std::string text;
  for (size_t i = 0; i < problems.size() && i < 100000; ++i) text += problems[i] + "\n";
  return text;
}

TEST(EffectSweep, NoKindFailsTheEngineInAnyMomentOfTheFixtureRuns) {
  fixtures::EngineFixture f;
  fixtures::add_sweep_fixtures(f.content);
  EffectSweep sweep(f.content.registry(), f.rules);
  fixtures::add_sweep_states(sweep, f);
  const std::vector<std::string> problems = sweep.run();
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << sweep_listing(problems);
  EXPECT_TRUE(sweep.plain_kinds().empty());
  std::printf("%lld cases swept, %lld edges refused by their factories\n",
              static_cast<long long>(sweep.cases()), static_cast<long long>(sweep.skipped()));
}

}  // namespace
}  // namespace wf
