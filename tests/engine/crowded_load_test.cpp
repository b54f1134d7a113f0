#include <gtest/gtest.h>

#include <chrono>

#include "fixtures/crowded_run.h"

namespace wf {
namespace {

using fixtures::Crowd;
using fixtures::CrowdedRun;

// 100,000 of each: a load that compares or moves each against all before it
// takes some 5·10^9 steps (seconds even when each is a pointer move); a
// linear one needs a small fraction of the bound, also under the sanitizers.
TEST(CrowdedLoads, GrowWithTheRecordNotItsSquare) {
  constexpr int N = 100'000;
  const struct {
    const char* name;
    Crowd crowd;
  } cases[] = {
      {"merchants", {.merchants = N}}, {"events", {.events = N}}, {"loose actions", {.loose_actions = N}}};
  for (const auto& c : cases) {
    CrowdedRun run;
    const Value checkpoint = run.checkpoint(c.crowd);
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<GameEngine> engine = run.load(checkpoint);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_NE(engine, nullptr) << c.name;
    EXPECT_EQ(engine->state.merchants.size(), size_t(c.crowd.merchants)) << c.name;
    EXPECT_EQ(engine->state.events.instances.size(), size_t(c.crowd.events)) << c.name;
    EXPECT_EQ(engine->state.instances.size(), run.f.engine().state.instances.size()) << "loose actions go";
    EXPECT_LT(seconds, 2.0) << c.name;
  }
}

}  // namespace
}  // namespace wf
