// Nothing content can reach ends a run against these enemies: every effect
// kind with edge parameters, in battles against enemies whose passives and
// actions react the most (and the knight, whose choice reads its statuses),
// between turns and in the middle of a spin, and an enemy whose pool was
// copied empty.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/game_engine.h"
#include "model/definitions/equipment_definition.h"
#include "session/game_command.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"
#include "support/effect_sweep.h"

namespace wf {
namespace {

using namespace fixtures::harness;

TEST(EnemySweep, NoEffectEndsARunAgainstTheseEnemies) {
  const char* const enemies[] = {
      "enemy.abyss_champion", "enemy.arcane_construct", "enemy.blind_hydra",        "enemy.crystal_guardian",
      "enemy.bridge_archer",  "enemy.bell_frost_giant", "enemy.ancient_red_dragon", "enemy.wasteland_hunter",
      "enemy.vampire_lord",   "enemy.faceless_god",     "enemy.bannerless_knight",
      "enemy.spade_knight",   "enemy.death",            "enemy.death_shears",       "enemy.death_hourglass",
      "enemy.death_lantern",
      "enemy.corpse_stitcher", "enemy.life_borrower",   "enemy.curse_eater",        "enemy.candle_keeper",
      "enemy.panis",          "enemy.discord",          "enemy.greedy_grave",       "enemy.banshee",
      "enemy.clock_eater",    "enemy.sword_devourer",   "enemy.miser_dragon",       "enemy.profanation",
      "enemy.wolf_chieftain", "enemy.bridge_centurion", "enemy.abyss_lord", "enemy.deep_water_elemental",
      "enemy.roadside.frozen_captain", "enemy.roadside.mutant_hatchling",
      "enemy.white_night_witch"};
  for (const char* enemy : enemies) {
    SCOPED_TRACE(enemy);
    ContentHarness h;
    // The catalog holds no items yet: one that may be granted at random.
    h.fixture().content.define<EquipmentDefinition>("item.sweep.blade").randomly_granted = true;
    h.loadout = {ContentHarness::STRIKE};
    h.player_stats.set("hp_max", 1e300);  // Death strikes for 10^23 and more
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

// A checkpoint taken between any two commands of these battles, charges,
// edicts, growth and values near the top of the reals included, loads to the
// same bytes.
TEST(EnemySweep, CheckpointsOfTheseBattlesRoundTrip) {
  const char* const enemies[] = {"enemy.ancient_red_dragon", "enemy.bell_lich",    "enemy.wasteland_hunter",
                                 "enemy.faceless_god",       "enemy.vampire_lord", "enemy.void_stalker",
                                 "enemy.rock_giant",         "enemy.elder_wyvern", "enemy.bell_red_dragon",
                                 "enemy.spade_knight",       "enemy.death",        "enemy.death_shears",
                                 "enemy.death_hourglass",    "enemy.death_lantern",
                                 "enemy.life_borrower",      "enemy.corpse_stitcher", "enemy.candle_keeper",
                                 "enemy.curse_eater",        "enemy.panis",         "enemy.discord",
                                 "enemy.glass_scorpion",     "enemy.three_faced_idol", "enemy.banshee",
                                 "enemy.clock_eater",        "enemy.sword_devourer", "enemy.miser_dragon",
                                 "enemy.profanation",        "enemy.wolf_chieftain", "enemy.bridge_centurion",
                                 "enemy.white_night_witch"};
  for (const char* enemy : enemies) {
    SCOPED_TRACE(enemy);
    ContentHarness h;
    h.loadout = {ContentHarness::STRIKE};
    h.player_stats.set("hp_max", 1e300);
    h.player_stats.set("atk", 1e30);
    h.battle(enemy);
    EXPECT_TRUE(checkpoint_round_trips(h.engine()));
    for (int i = 0; i < 6 && h.engine().state.battle.is_active(); ++i) {
      h.spin();
      EXPECT_TRUE(checkpoint_round_trips(h.engine())) << i;
    }
  }
}

// The mist entity, not in the catalog until its first form is: every effect
// kind against it and its rings, and its checkpoints, between its turns.
TEST(EnemySweep, NoEffectEndsARunAgainstTheMistEntity) {
  ContentHarness h;
  h.fixture().content.define<EquipmentDefinition>("item.sweep.blade").randomly_granted = true;
  h.loadout = {ContentHarness::STRIKE};
  h.player_stats.set("hp_max", 1e15);
  h.battle("enemy.mist_entity");
  for (int turn = 0; turn < 7; ++turn) {
    h.spin();
    EXPECT_TRUE(checkpoint_round_trips(h.engine())) << turn;
  }
  EffectSweep sweep(h.engine().registry, h.fixture().rules);
  const Value checkpoint = h.engine().capture_checkpoint();
  sweep.add_state("mist entity between turns", checkpoint);
  sweep.add_state("mist entity in a spin", checkpoint, GameCommand::make("spin"), 0.5);
  const std::vector<std::string> problems = sweep.run();
  std::string listed;
  for (const std::string& problem : problems) listed += problem + "\n";
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << listed;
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
