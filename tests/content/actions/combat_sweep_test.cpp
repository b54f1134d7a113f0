// Nothing content can reach ends a run while the combat or rotation series
// stands on the wheel: every effect kind with edge parameters amid a loadout of its
// auxiliaries and computed costs, and each action executed at edge stats.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "content/actions/combat_actions.h"
#include "content/actions/rotation_actions.h"
#include "engine/game_engine.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/equipment_definition.h"
#include "session/game_command.h"
#include "support/content_harness.h"
#include "support/effect_sweep.h"

namespace wf {
namespace {

using fixtures::ContentHarness;
using fixtures::ENEMY;
using fixtures::PLAYER;

// Every effect kind swept between turns and in a spin, amid a roomy wheel of the loadout.
void sweep_amid(const std::string& series, std::vector<Id> loadout) {
  ContentHarness h;
  // The catalog holds no items yet: one that may be granted at random.
  h.fixture().content.define<EquipmentDefinition>("item.sweep.combat_blade").randomly_granted = true;
  h.player_stats.set("roulette_capacity", 60);
  h.player_stats.set("mp_max", 5000);
  h.player_stats.set("hp_max", 1e15);
  h.loadout = std::move(loadout);
  h.battle();
  h.spin();
  EffectSweep sweep(h.engine().registry, h.fixture().rules);
  const Value checkpoint = h.engine().capture_checkpoint();
  sweep.add_state(series + " between turns", checkpoint);
  sweep.add_state(series + " in a spin", checkpoint, GameCommand::make("spin"), 0.5);
  const std::vector<std::string> problems = sweep.run();
  std::string listed;
  for (const std::string& problem : problems) listed += problem + "\n";
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << listed;
  std::printf("%s: %lld cases swept\n", series.c_str(), static_cast<long long>(sweep.cases()));
}

TEST(CombatSweep, NoEffectEndsARunAmidTheSeries) {
  sweep_amid("combat series",
             {"CB015", "CB025", "CB038", "CB041", "CB044", "CB052", "CB023", "CB026", "CB034", "CB010"});
}

// The rotation series' listeners and preparers on one wheel.
TEST(CombatSweep, NoEffectEndsARunAmidTheRotationSeries) {
  sweep_amid("rotation series",
             {"RT006", "RT014", "RT017", "RT019", "RT023", "RT027", "RT002", "RT015", "RT004", "RT008"});
}

// Stats of nothing and of infinity: each action executes or idles, never fails.
TEST(CombatSweep, EachActionStandsEdgeStats) {
  const double inf = std::numeric_limits<double>::infinity();
  const StatMap edges[] = {
      {{"hp_max", 1}, {"mp_max", 0}, {"atk", 0}},
      {{"hp_max", inf},
       {"mp_max", inf},
       {"atk", inf},
       {"intelligence", inf},
       {"agility", inf},
       {"armor", inf},
       {"physical_block_flat", inf},
       {"physical_penetration_flat", inf}},
  };
  DefinitionTable table;
  content::register_combat_actions(table);
  content::register_rotation_actions(table);
  for (const StatMap& edge : edges) {
    for (const std::string& id : table.names()) {
      SCOPED_TRACE(id);
      ContentHarness h;
      for (const auto& [stat, value] : edge) h.player_stats.set(stat, value);
      h.player_stats.set("roulette_capacity", 20);
      h.loadout = {Id(id)};
      h.battle();
      h.spin();
      // An infinite blow ends the battle at once.
      if (h.engine().state.battle.is_active()) h.spin();
      EXPECT_FALSE(h.engine().is_failed());
    }
  }
}

}  // namespace
}  // namespace wf
