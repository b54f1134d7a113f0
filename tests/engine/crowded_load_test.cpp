#include <gtest/gtest.h>

#include "fixtures/crowded_run.h"

namespace wf {
namespace {

using fixtures::Crowd;
using fixtures::CrowdedRun;

// 100,000 of each load whole (loose actions are let go). How the load's cost
// grows with the record is measured by BM_CrowdedLoad in bench/readers_bench.cpp,
// not by a clock here.
TEST(CrowdedLoads, AHundredThousandOfEachLoadWhole) {
  constexpr int N = 100'000;
  const struct {
    const char* name;
    Crowd crowd;
  } cases[] = {
      {"merchants", {.merchants = N}}, {"events", {.events = N}}, {"loose actions", {.loose_actions = N}}};
  for (const auto& c : cases) {
    CrowdedRun run;
    const Value checkpoint = run.checkpoint(c.crowd);
    std::unique_ptr<GameEngine> engine = run.load(checkpoint);
    ASSERT_NE(engine, nullptr) << c.name;
    EXPECT_EQ(engine->state.merchants.size(), size_t(c.crowd.merchants)) << c.name;
    EXPECT_EQ(engine->state.events.instances.size(), size_t(c.crowd.events)) << c.name;
    EXPECT_EQ(engine->state.instances.size(), run.f.engine().state.instances.size()) << "loose actions go";
  }
}

}  // namespace
}  // namespace wf
