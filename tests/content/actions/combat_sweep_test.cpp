// Nothing content can reach ends a run while the combat series stands on the
// wheel: every effect kind with edge parameters amid a loadout of its
// auxiliaries and computed costs, and each action executed at edge stats.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "content/actions/actions.h"
#include "content/actions/combat_actions.h"
#include "content/actions/rotation_actions.h"
#include "content/actions/spell_actions.h"
#include "content/actions/wd_actions.h"
#include "engine/game_engine.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/equipment_definition.h"
#include "session/game_command.h"
#include "support/content_harness.h"
#include "support/effect_sweep.h"

namespace wf {
namespace {

using namespace fixtures::harness;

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

// A roomy wheel of the loadout for a battle of endless HP.
void set_up_sweep(ContentHarness& h, std::vector<Id> loadout) {
  h.player_stats.set("roulette_capacity", 60);
  h.player_stats.set("mp_max", 5000);
  h.player_stats.set("hp_max", 1e15);
  h.loadout = std::move(loadout);
}

// Every effect kind swept from a battle with the loadout on the wheel.
void expect_no_effect_ends_a_run(const char* series, std::vector<Id> loadout) {
  ContentHarness h;
  set_up_sweep(h, std::move(loadout));
  h.battle();
  h.spin();
  expect_clean_sweep(h, series);
}

TEST(CombatSweep, NoEffectEndsARunAmidTheSeries) {
  expect_no_effect_ends_a_run("combat series", {"CB015", "CB025", "CB038", "CB041", "CB044", "CB052", "CB023",
                                                "CB026", "CB034", "CB010"});
}

// Stats of nothing and of infinity: each action of the block executes or
// idles, never fails.
void expect_each_action_stands_edge_stats(void (*add)(DefinitionTable&)) {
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
      {{"luck", -inf}, {"mp_max", inf}},
  };
  DefinitionTable table;
  add(table);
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

TEST(CombatSweep, EachActionStandsEdgeStats) {
  expect_each_action_stands_edge_stats(content::register_combat_actions);
}

// The rotation series' idle spins, sage and wounds: their auxiliaries and
// computed costs amid every effect kind, and each action at edge stats.
TEST(RotationSweep, NoEffectEndsARunAmidIdleSageAndWounds) {
  expect_no_effect_ends_a_run("rotation series", {"RT029", "RT034", "RT043", "RT052", "RT057", "RT047",
                                                  "RT035", "RT037", "RT050", "RT054"});
}

TEST(RotationSweep, EachActionStandsEdgeStats) {
  expect_each_action_stands_edge_stats(content::register_rotation_actions);
}

// The rotation series' listeners and preparers of its opening, evasion and cooldown blocks on one wheel.
TEST(RotationSweep, NoEffectEndsARunAmidOpeningEvasionAndCooldowns) {
  expect_no_effect_ends_a_run("rotation opening", {"RT006", "RT014", "RT017", "RT019", "RT023", "RT027", "RT002",
                                                   "RT015", "RT004", "RT008"});
}

// The WD series' auxiliaries, its computed cost and its luck checks on the wheel.
TEST(WdSweep, NoEffectEndsARunAmidTheWdSeries) {
  expect_no_effect_ends_a_run("wd series", {"WD029", "WD034", "WD036", "WD041", "WD044", "WD047", "WD027", "WD048",
                                            "WD046", "WD035"});
}

TEST(WdSweep, EachActionStandsEdgeStats) {
  expect_each_action_stands_edge_stats(content::register_wd_actions);
}

// The spells' auxiliaries, their heaviest computed costs, the statuses they
// leave, the preparation and the rewind. (SP017 would pay so much of this
// life that its blow ends the battle before the sweep.)
TEST(SpellSweep, NoEffectEndsARunAmidTheSpells) {
  expect_no_effect_ends_a_run("spell series", {"SP008", "SP009", "SP016", "SP020", "SP013", "SP022", "SP005", "SP019"});
}

TEST(SpellSweep, EachActionStandsEdgeStats) {
  expect_each_action_stands_edge_stats(content::register_spell_actions);
}

// The WD series' travel and gold blocks amid their auxiliaries and computed
// costs, with gold in fractions and a discount beyond 100 %.
TEST(WdSweep, NoEffectEndsARunAmidTravelAndGold) {
  ContentHarness h;
  set_up_sweep(h, {"WD008", "WD011", "WD017", "WD021", "WD023", "WD010", "WD018", "WD022", "WD024", "WD012"});
  h.player_stats.set("purchase_discount", 1.5);
  h.battle();
  h.engine().state.player().gold = 12345.67;
  h.engine().state.completed_steps = 40;
  h.spin();
  expect_clean_sweep(h, "wd travel and gold");
}

// Each WD action at stats, gold and discounts of nothing and of infinity,
// amid the gold auxiliaries: it executes or idles, never fails.
TEST(WdSweep, EachTravelAndGoldActionStandsEdgeStatsAndGold) {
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
