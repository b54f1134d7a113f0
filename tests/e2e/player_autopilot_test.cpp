// The automatic player's own answers at a player's run, on fixture content.
#include "player_autopilot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battle/battle_state.h"
#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "fixtures/fixture_sure_hit.h"
#include "platform/id.h"
#include "platform/value.h"
#include "session/game_command.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using fixtures::ContentHarness;

// A long boss battle whose wheel holds only an attack dearer than the
// player's mana, beside an owned attack that costs none: spinning that wheel
// idles for ever, so the wheel is set again once the battle has gone on.
TEST(PlayerAutopilot, AWheelNoAttackOnCanActIsSetAgainInALongBattle) {
  struct Case {
    const char* name;
    int64_t round;
    double mp;
    int64_t dear_cooldown;
    bool replanned;
  };
  const std::vector<Case> cases = {
      {"drained in a long battle", 11, 0, 0, true},
      {"drained early on", 10, 0, 0, false},
      {"mana enough", 11, 100, 0, false},
      {"only cooling down", 11, 0, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    h.action(Id("t.dear"), 500).mp_cost = 50;
    h.action(Id("t.free"), 100);
    h.loadout = {Id("t.dear")};
    GameEngine& engine = h.battle();
    h.fixture().own(Id("t.free"));
    engine.rebuild();
    BattleState& battle = engine.state.battle;
    battle.round_number = c.round;
    battle.is_stage_boss = true;  // no escape out of it
    if (c.dear_cooldown > 0) battle.cooldowns.add(Id("t.dear"), c.dear_cooldown);
    engine.state.actor(names::PLAYER).mp = c.mp;

    const Value answer = PlayerAutopilot::next_command(engine);
    if (!c.replanned) {
      EXPECT_EQ(answer, GameCommand::make("spin"));
      continue;
    }
    EXPECT_EQ(answer, GameCommand::make("loadout", {Value(Array{Value(std::string("t.free"))})}));
    h.command(answer);
    // The new wheel can act: the battle goes on by spinning.
    EXPECT_EQ(PlayerAutopilot::next_command(engine), GameCommand::make("spin"));
  }
}

}  // namespace
}  // namespace wf
