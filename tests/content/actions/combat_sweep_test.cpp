// Nothing content can reach ends a run while the combat series stands on the
// wheel: every effect kind with edge parameters amid a loadout of its
// auxiliaries and computed costs, and each action executed at edge stats.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

#include "content/actions/actions.h"
#include "content/actions/combat_actions.h"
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

// Every effect kind swept at the battle as it stands, between turns and in a spin.
void expect_clean_sweep(ContentHarness& h, const std::string& label) {
  EffectSweep sweep(h.engine().registry, h.fixture().rules);
  const Value checkpoint = h.engine().capture_checkpoint();
  sweep.add_state(label + " between turns", checkpoint);
  sweep.add_state(label + " in a spin", checkpoint, GameCommand::make("spin"), 0.5);
  const std::vector<std::string> problems = sweep.run();
  std::string listed;
  for (const std::string& problem : problems) listed += problem + "\n";
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << listed;
  std::printf("%s: %lld cases swept\n", label.c_str(), static_cast<long long>(sweep.cases()));
}

TEST(CombatSweep, NoEffectEndsARunAmidTheSeries) {
  ContentHarness h;
  // The catalog holds no items yet: one that may be granted at random.
  h.fixture().content.define<EquipmentDefinition>("item.sweep.combat_blade").randomly_granted = true;
  h.player_stats.set("roulette_capacity", 60);
  h.player_stats.set("mp_max", 5000);
  h.player_stats.set("hp_max", 1e15);
  h.loadout = {"CB015", "CB025", "CB038", "CB041", "CB044", "CB052", "CB023", "CB026", "CB034", "CB010"};
  h.battle();
  h.spin();
  expect_clean_sweep(h, "combat series");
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

// The WD series' travel and gold blocks amid their auxiliaries and computed
// costs, with gold in fractions and a discount beyond 100 %.
TEST(CombatSweep, NoEffectEndsARunAmidTheWdSeries) {
  ContentHarness h;
  h.fixture().content.define<EquipmentDefinition>("item.sweep.wd_blade").randomly_granted = true;
  h.player_stats.set("roulette_capacity", 60);
  h.player_stats.set("mp_max", 5000);
  h.player_stats.set("hp_max", 1e15);
  h.player_stats.set("purchase_discount", 1.5);
  h.loadout = {"WD008", "WD011", "WD017", "WD021", "WD023", "WD010", "WD018", "WD022", "WD024", "WD012"};
  h.battle();
  h.engine().state.player().gold = 12345.67;
  h.engine().state.completed_steps = 40;
  h.spin();
  expect_clean_sweep(h, "wd series");
}

// Each WD action at stats, gold and discounts of nothing and of infinity,
// amid the gold auxiliaries: it executes or idles, never fails.
TEST(CombatSweep, EachWdActionStandsEdgeStatsAndGold) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Edge {
    StatMap stats;
    double gold;
  };
  const Edge edges[] = {
      {{{"hp_max", 1}, {"mp_max", 0}, {"atk", 0}, {"purchase_discount", -1}}, 0},
      {{{"hp_max", inf},
        {"mp_max", inf},
        {"atk", inf},
        {"intelligence", inf},
        {"agility", inf},
        {"purchase_discount", inf}},
       inf},
  };
  DefinitionTable table;
  content::wd_travel::add(table);
  content::wd_gold::add(table);
  for (const Edge& edge : edges) {
    for (const std::string& id : table.names()) {
      SCOPED_TRACE(id);
      ContentHarness h;
      for (const auto& [stat, value] : edge.stats) h.player_stats.set(stat, value);
      h.player_stats.set("roulette_capacity", 30);
      h.loadout = {Id(id)};
      for (Id auxiliary : {Id("WD017"), Id("WD021"), Id("WD023")})
        if (auxiliary != Id(id)) h.loadout.push_back(auxiliary);
      h.enemy_actions = {ContentHarness::STRIKE};
      h.battle();
      h.engine().state.player().gold = edge.gold;
      h.engine().state.completed_steps = 1000000;
      for (int spin = 0; spin < 3 && h.engine().state.battle.is_active(); ++spin) h.spin();
      EXPECT_FALSE(h.engine().is_failed());
    }
  }
}

}  // namespace
}  // namespace wf
