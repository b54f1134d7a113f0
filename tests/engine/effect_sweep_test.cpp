// Every effect kind with edge parameters in every kind of moment of the
// fixture runs: the engine never fails and the run round-trips.
#include "support/effect_sweep.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_whole_run.h"
#include "fixtures/sweep_states.h"
#include "platform/check.h"
#include "session/game_command.h"

namespace wf {
namespace {

std::string sweep_listing(const std::vector<std::string>& problems) {
  std::string text;
  for (size_t i = 0; i < problems.size() && i < 200; ++i) text += problems[i] + "\n";
  return text;
}

TEST(EffectSweep, NoKindFailsTheEngineInAnyMomentOfTheFixtureRuns) {
  fixtures::EngineFixture f;
  fixtures::add_sweep_fixtures(f.content);
  EffectSweep sweep(f.content.registry(), f.rules);
  for (const fixtures::SweepState& state : fixtures::sweep_states(f))
    sweep.add_state(state.name, state.checkpoint, state.command, state.at);
  const std::vector<std::string> problems = sweep.run();
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << sweep_listing(problems);
  std::printf("%lld cases swept, %lld edges refused by their factories\n",
              static_cast<long long>(sweep.cases()), static_cast<long long>(sweep.skipped()));
}

// The kinds come from the rules' own table: a handler that stops the run on
// an edge is reported with its state, kind, maker and edge.
TEST(EffectSweep, AHandlerThatStopsTheRunOnAnEdgeIsReported) {
  fixtures::EngineFixture f;
  fixtures::add_sweep_fixtures(f.content);
  f.rules->dispatch.set(RuleEffect::Kind::ADD_STEPS, [](GameEngine&, const EffectRef& effect) {
    WF_CHECK(effect->count >= 0, "Added steps cannot be negative: %d", effect->count);
  });
  GameEngine& engine = f.start(5);
  ASSERT_EQ(GameCommand::execute(engine, GameCommand::make("start", {fixtures::WHOLE_WALKER}),
                                 *CommandTable::standard())
                .error,
            Err::OK);
  f.run();
  EffectSweep sweep(f.content.registry(), f.rules);
  sweep.add_state("started", engine.capture_checkpoint());
  EXPECT_EQ(sweep.run(),
            (std::vector<std::string>{
                "started / ADD_STEPS #0 / negative: the engine failed: Added steps cannot be negative: -3",
                "started / ADD_STEPS #0 / -infinity: the engine failed: Added steps cannot be negative: "
                "-100"}));
}

}  // namespace
}  // namespace wf
