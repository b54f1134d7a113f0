// Nothing content can reach ends a run while the combat or the spell series
// stands on the wheel: every effect kind with edge parameters amid a loadout
// of its auxiliaries and computed costs, and each action executed at edge stats.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

#include "content/actions/combat_actions.h"
#include "content/actions/spell_actions.h"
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

// Every effect kind between turns and amid a spin, with the loadout on the wheel.
void sweep_amid(const char* name, const std::vector<Id>& loadout) {
  ContentHarness h;
  // The catalog holds no items yet: one that may be granted at random.
  h.fixture().content.define<EquipmentDefinition>("item.sweep.combat_blade").randomly_granted = true;
  h.player_stats.set("roulette_capacity", 60);
  h.player_stats.set("mp_max", 5000);
  h.player_stats.set("hp_max", 1e15);
  h.loadout = loadout;
  h.battle();
  h.spin();
  EffectSweep sweep(h.engine().registry, h.fixture().rules);
  const Value checkpoint = h.engine().capture_checkpoint();
  sweep.add_state(std::string(name) + " between turns", checkpoint);
  sweep.add_state(std::string(name) + " in a spin", checkpoint, GameCommand::make("spin"), 0.5);
  const std::vector<std::string> problems = sweep.run();
  std::string listed;
  for (const std::string& problem : problems) listed += problem + "\n";
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << listed;
  std::printf("%s: %lld cases swept\n", name, static_cast<long long>(sweep.cases()));
}

TEST(CombatSweep, NoEffectEndsARunAmidTheSeries) {
  sweep_amid("combat series",
             {"CB015", "CB025", "CB038", "CB041", "CB044", "CB052", "CB023", "CB026", "CB034", "CB010"});
}

// The spells' auxiliaries, their heaviest computed costs, the statuses they
// leave, the preparation and the rewind. (SP017 would pay so much of this
// life that its blow ends the battle before the sweep.)
TEST(CombatSweep, NoEffectEndsARunAmidTheSpells) {
  sweep_amid("spell series", {"SP008", "SP009", "SP016", "SP020", "SP013", "SP022", "SP005", "SP019"});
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
  content::register_spell_actions(table);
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
