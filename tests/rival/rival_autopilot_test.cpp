#include "rival/rival_autopilot.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/game_engine.h"
#include "fixtures/shipped_catalog.h"
#include "platform/value.h"
#include "rival/rival_simulator.h"
#include "session/game_command.h"

namespace wf {
namespace {

// Talents that add steps can keep a region's road from ever running out: the
// automatic player then takes the boss once it has walked the road a few times
// over, and until then walks on as before.
TEST(RivalAutopilot, TakesTheBossOnceTheRoadHasOutgrownItsLengthAndNotBefore) {
  GameEngine engine(fixtures::sturdy_shipped_catalog(), 5);
  const CommandTable& table = RivalSimulator::command_table();
  Value next = GameCommand::make("start", {"character.traveler"});
  // Walk until the road offers a plain step.
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(GameCommand::execute(engine, next, table).error, Err::OK) << next.debug_text();
    while (engine.is_busy()) engine.pump();
    const Value view = engine.view();
    if (view.as_dict().at("journey").as_dict().at("can_advance").as_bool() &&
        RivalAutopilot::next_command(engine, 1000) == GameCommand::make("advance"))
      break;
    next = RivalAutopilot::next_command(engine, 1000);
  }
  JourneyState& journey = engine.state.journey;
  journey.boss_available = true;
  journey.remaining_steps = 50;
  ASSERT_TRUE(engine.view().as_dict().at("journey").as_dict().at("can_challenge_boss").as_bool());
  const int64_t road = RivalAutopilot::ROAD_LENGTHS * journey.default_steps;
  const struct {
    int64_t advances;
    bool boss_may;
    const char* expected;
  } cases[] = {{road - 1, true, "advance"}, {road, true, "boss"}, {road * 5, true, "boss"},
               {road * 5, false, "advance"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.advances);
    journey.nonboss_advances = c.advances;
    journey.boss_available = c.boss_may;
    EXPECT_EQ(RivalAutopilot::next_command(engine, 1000), GameCommand::make(c.expected));
  }
}

}  // namespace
}  // namespace wf
