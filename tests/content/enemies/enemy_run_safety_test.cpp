// Nothing content can reach ends a run against these enemies: every effect
// kind with edge parameters, in battles against enemies whose passives and
// actions react the most, between turns and in the middle of a spin, and an
// enemy whose pool was copied empty.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/game_engine.h"
#include "model/definitions/equipment_definition.h"
#include "session/game_command.h"
#include "support/content_harness.h"
#include "support/effect_sweep.h"

namespace wf {
namespace {

using fixtures::ContentHarness;
using fixtures::ENEMY;
using fixtures::PLAYER;

TEST(EnemySweep, NoEffectEndsARunAgainstTheseEnemies) {
  const char* const enemies[] = {"enemy.abyss_champion", "enemy.arcane_construct",
                                 "enemy.blind_hydra",    "enemy.crystal_guardian",
                                 "enemy.bridge_archer",  "enemy.bell_frost_giant"};
  for (const char* enemy : enemies) {
    SCOPED_TRACE(enemy);
    ContentHarness h;
    // The catalog holds no items yet: one that may be granted at random.
    h.fixture().content.define<EquipmentDefinition>("item.sweep.blade").randomly_granted = true;
    h.loadout = {ContentHarness::STRIKE};
    h.player_stats.set("hp_max", 1e15);
    h.battle(enemy);
    h.spin();
    EffectSweep sweep(h.engine().registry, h.fixture().rules);
    const Value checkpoint = h.engine().capture_checkpoint();
    sweep.add_state(std::string(enemy) + " between turns", checkpoint);
    sweep.add_state(std::string(enemy) + " in a spin", checkpoint, GameCommand::make("spin"), 0.5);
    const std::vector<std::string> problems = sweep.run();
    std::string listed;
    for (const std::string& problem : problems) listed += problem + "\n";
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << listed;
    std::printf("%s: %lld cases swept\n", enemy, static_cast<long long>(sweep.cases()));
  }
}

// A pool copied empty leaves an enemy nothing to choose: its actions pass.
TEST(EnemySweep, AnEnemyWhosePoolWasCopiedEmptyWaits) {
  ContentHarness h;
  h.battle("enemy.cave_leech");
  h.run({RuleEffect::copy_action_pool(PLAYER, ENEMY, 0)});
  EXPECT_TRUE(h.engine().state.actor(ENEMY).actions.empty());
  h.spin();
  EXPECT_EQ(h.engine().state.battle.enemy_intent, Id());
  EXPECT_EQ(h.hp_lost(PLAYER), 0);
}

}  // namespace
}  // namespace wf
