#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "battle/action_metrics.h"
#include "battle/loadout_controller.h"
#include "battle/loadout_planner.h"
#include "fixtures/engine_fixture.h"
#include "model/definitions/action_definition.h"
#include "model/records/game_fact.h"

namespace wf {
namespace {

TEST(ActionMetricsClamps, WeightsAndActionCounts) {
  for (const auto& [value, weight] :
       std::vector<std::pair<double, double>>{{0.2, 1}, {0, 0}, {-3, 0}, {5000, 999}, {NAN, 999}, {4.5, 4.5}})
    EXPECT_EQ(ActionMetrics::clamp_weight(value), weight) << value;
  for (const auto& [value, count] :
       std::vector<std::pair<double, int64_t>>{{0.5, 1}, {3.7, 3}, {200, 128}, {NAN, 128}, {-2, 1}})
    EXPECT_EQ(ActionMetrics::action_count(value), count) << value;
}

// Four actions costing 1 to 4 capacity points, all learned; a wheel of 5.9.
struct Loadouts : ::testing::Test {
  Loadouts() {
    for (int cost = 1; cost <= 4; ++cost) {
      ActionDefinition& action = f.content.define<ActionDefinition>("A." + std::to_string(cost));
      action.base_capacity = cost;
      action.cooldown_turns = 3;
    }
    f.content.define<ActionDefinition>("A.unlearned");
    f.scripted("T.talent");
  }
  GameEngine& start(std::vector<Id> loadout) {
    GameEngine& engine = f.start();
    engine.state.player().stats.base = {{"roulette_capacity", 5.9}, {"hp_max", 10}};
    engine.state.player().hp = 10;
    engine.state.player().initialized = true;
    for (Id id : {Id("A.1"), Id("A.2"), Id("A.3"), Id("A.4")}) f.own(id);
    engine.state.loadout = std::move(loadout);
    engine.rebuild();
    return engine;
  }
  fixtures::EngineFixture f;
};

TEST_F(Loadouts, CapacityPlansAndTheCooldownRule) {
  GameEngine& engine = start({"A.1", "A.3"});
  LoadoutCheck check = LoadoutPlanner::current(engine);
  EXPECT_EQ(check.capacity, 5);
  EXPECT_EQ(check.used, 4);
  EXPECT_EQ(check.costs.get("A.3"), 3);
  EXPECT_EQ(engine.loadout_check["valid"], Value(true));

  const auto& action = *engine.registry.find_as<ActionDefinition>("A.3");
  EXPECT_EQ(ActionMetrics::cooldown(engine, "player", action), 3);
  engine.state.player().stats.base.set("cooldown_reduction", 0.5);
  engine.rebuild();
  EXPECT_EQ(ActionMetrics::cooldown(engine, "player", action), 2);  // ceil(1.5)
  engine.state.player().stats.base.set("action_cooldown_floor", 3);
  engine.rebuild();
  EXPECT_EQ(ActionMetrics::cooldown(engine, "player", action), 3);
  engine.state.player().stats.base.set("action_cooldown_floor", 0);
  engine.state.player().stats.base.set("cooldown_reduction", 1.5);
  engine.rebuild();
  EXPECT_EQ(ActionMetrics::cooldown(engine, "player", action), 0);  // the floor, never below
}

// The engine makes its check again only when something it reads has changed.
TEST_F(Loadouts, TheEnginesCheckFollowsWhatItReads) {
  GameEngine& engine = start({"A.1", "A.3"});
  EXPECT_EQ(engine.loadout_check["used"], Value(4));
  engine.rebuild();
  EXPECT_EQ(engine.loadout_check["used"], Value(4));
  engine.state.loadout = {"A.2", "A.4"};
  engine.rebuild();
  EXPECT_EQ(engine.loadout_check["used"], Value(6));
  EXPECT_EQ(engine.loadout_check["valid"], Value(false));
  engine.state.player().stats.base.set("roulette_capacity", 9);
  engine.rebuild();
  EXPECT_EQ(engine.loadout_check["capacity"], Value(9));
  EXPECT_EQ(engine.loadout_check["valid"], Value(true));
  engine.state.player().stats.grow_modifier(ValueModifier::flat("action_capacity", 1));
  engine.rebuild();
  EXPECT_EQ(engine.loadout_check["used"], Value(8));
  engine.loadout_check = Value();  // replaced from outside: made again
  engine.rebuild();
  EXPECT_EQ(engine.loadout_check["used"], Value(8));
}

// The engine's check is kept while the sheet's reads of the plan's stats
// hold, also across builds that changed other stats: after each change,
// whether those reads held, and that the check held is the one a fresh plan makes.
TEST_F(Loadouts, TheEnginesCheckIsKeptWhileThePlansStatsReadTheSame) {
  auto term_of = [](Id stat, double amount) {
    return [stat, amount](const ModifierContext&) {
      return std::vector<ValueModifier>{ValueModifier::flat(stat, amount)};
    };
  };
  f.scripted("T.armor").on_modifiers = term_of("armor", 2);
  f.scripted("T.wheel").on_modifiers = term_of("roulette_capacity", 3);
  f.scripted("T.heavy").on_modifiers = term_of("action_capacity", 1);
  GameEngine& engine = start({"A.1", "A.3"});
  GameState& state = engine.state;
  StatSheet& sheet = state.player().stats;
  auto lose = [&](Id talent) {
    std::erase_if(state.instances.edit(), [&](const InstanceRef& held) { return held->definition_id == talent; });
    state.renew_holdings();
  };
  struct Case {
    const char* name;
    std::function<void()> change;
    bool reads_held;
  };
  const Case cases[] = {
      {"nothing changed", [] {}, true},
      {"another stat's talent gained", [&] { f.own("T.armor"); }, true},
      {"the capacity's talent gained", [&] { f.own("T.wheel"); }, false},
      {"an action capacity talent gained", [&] { f.own("T.heavy"); }, false},
      {"another stat's talent lost", [&] { lose("T.armor"); }, true},
      {"the capacity written directly", [&] { sheet.base.set("roulette_capacity", 12); }, false},
      {"a permanent term grown", [&] { sheet.grow_modifier(ValueModifier::flat("action_capacity", 1)); },
       false},
      {"the loadout changed",
       [&] {
         state.loadout = {"A.2", "A.4"};
       },
       true},
      {"another stat's talent gained, the capacity written",
       [&] {
         f.own("T.armor");
         sheet.base.set("roulette_capacity", 4);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StatSheet::ReadKey key = sheet.read_key(LoadoutPlanner::plan_stats());
    c.change();
    engine.rebuild();
    EXPECT_EQ(sheet.same_reads(key), c.reads_held);
    EXPECT_TRUE(identical(engine.loadout_check, LoadoutPlanner::current(engine).to_record()));
  }
  EXPECT_EQ(engine.loadout_check["capacity"], Value(7));  // 4 and the talent's 3
}

TEST_F(Loadouts, ProposalsAreRefusedWithTheirTexts) {
  GameEngine& engine = start({"A.1"});
  const std::vector<std::pair<std::vector<Id>, std::vector<std::string>>> cases = {
      {{"A.1", "A.1"}, {"Duplicate action: A.1"}},
      {{"A.unlearned"}, {"Action has not been learned: A.unlearned"}},
      {{"T.talent"}, {"Only actions may be slotted: T.talent", "Action has not been learned: T.talent"}},
      {{"A.2", "A.4"}, {"Loadout exceeds capacity: 6 / 5"}},
      {{"A.2", "A.3"}, {}},
  };
  for (const auto& [ids, errors] : cases) {
    const LoadoutCheck check = LoadoutPlanner::preview(engine, ids);
    EXPECT_EQ(check.errors, errors) << ids.size();
    if (!errors.empty() && errors[0].starts_with("Duplicate")) {
      EXPECT_EQ(check.capacity, 0);
    }
  }
  EXPECT_EQ(engine.state.loadout, std::vector<Id>{"A.1"});  // a preview changes nothing
}

TEST_F(Loadouts, AnOverfullWheelShrinksStepByStep) {
  GameEngine& engine = start({"A.3", "A.4"});  // 7 of 5
  EXPECT_EQ(LoadoutController::set_loadout(engine, {"A.4", "A.3"}),
            std::vector<std::string>{"Loadout exceeds capacity: 7 / 5"});
  EXPECT_TRUE(LoadoutController::set_loadout(engine, {"A.2", "A.4"}).empty());  // 6 of 5: smaller
  f.run();
  EXPECT_EQ(engine.state.loadout, (std::vector<Id>{"A.2", "A.4"}));
  EXPECT_TRUE(LoadoutController::set_loadout(engine, {"A.1", "A.4"}).empty());
  f.run();
  EXPECT_EQ(engine.loadout_check["valid"], Value(true));
}

TEST_F(Loadouts, InBattleOnlyBetweenSpinsAndNeverPastACooldown) {
  GameEngine& engine = start({"A.1", "A.2"});
  f.start_battle();
  engine.state.battle.cooldowns.set("A.2", 2);
  EXPECT_TRUE(LoadoutPlanner::preview(engine, {"A.2", "A.1"}).errors.empty());  // reordering
  EXPECT_EQ(LoadoutPlanner::preview(engine, {"A.1", "A.3"}).errors,
            std::vector<std::string>{"冷却中的行动不能替换"});
  engine.state.battle.phase = BattleState::Phase::RESOLVING;
  EXPECT_EQ(LoadoutPlanner::preview(engine, {"A.1", "A.2"}).errors.front(), "只能在转动前调整盘面");
  EXPECT_EQ(LoadoutController::set_equipped(engine, "i00000001", true), Err::UNAVAILABLE);
}

TEST_F(Loadouts, InBattleAWeightlessActionLeavesTheWheel) {
  f.scripted("T.heavy").on_modifiers = [](const ModifierContext&) {
    return std::vector<ValueModifier>{ValueModifier::override("action_weight", 0)};
  };
  GameEngine& engine = start({"A.1", "A.2"});
  f.start_battle();
  f.own("T.heavy");
  engine.rebuild();
  ASSERT_EQ(f.command({}), Err::OK);
  EXPECT_TRUE(engine.state.loadout.empty());
  std::vector<std::string> unloaded;
  for (const FactRef& fact : engine.last_facts())
    if (fact->kind == GameFact::ACTION_UNLOADED) unloaded.push_back(fact->data.at("action_id").as_string());
  EXPECT_EQ(unloaded, (std::vector<std::string>{"A.1", "A.2"}));
}

TEST_F(Loadouts, InBattleOnlyTheWeightlessActionLeavesAndTheRestKeepTheirOrder) {
  f.scripted("T.heavy").on_modifiers = [](const ModifierContext&) {
    return std::vector<ValueModifier>{
        ValueModifier::override("action_weight", 0).when({{"action_id", "A.2"}})};
  };
  GameEngine& engine = start({"A.1", "A.2", "A.3"});
  f.start_battle();
  f.own("T.heavy");
  engine.rebuild();
  ASSERT_EQ(f.command({}), Err::OK);
  EXPECT_EQ(engine.state.loadout, (std::vector<Id>{"A.1", "A.3"}));
}

TEST_F(Loadouts, InBattleAnAuxiliaryActionStaysWhateverItWeighs) {
  f.content.define<ActionDefinition>("A.aux").category = ActionDefinition::Category::AUXILIARY;
  f.scripted("T.heavy").on_modifiers = [](const ModifierContext&) {
    return std::vector<ValueModifier>{ValueModifier::override("action_weight", 0)};
  };
  GameEngine& engine = start({"A.1", "A.aux", "A.2"});
  f.own("A.aux");
  engine.rebuild();
  f.start_battle();
  f.own("T.heavy");
  engine.rebuild();
  ASSERT_EQ(f.command({}), Err::OK);
  EXPECT_EQ(engine.state.loadout, std::vector<Id>{"A.aux"});
}

// Of what the assembly reads and stamps on its sources, this auxiliary action
// has it all: progress read by its hook, accumulated terms. Out of battle it
// is no source of the run, so only the projection of a wheel holding it does.
struct ProgressAction : ActionDefinition {
  std::vector<ValueModifier> modifiers(const ModifierContext& context) const override {
    const Value* count = context.progress().find(Id("count"));
    return {ValueModifier::flat("atk", count ? count->as_real() : 0)};
  }
};

TEST_F(Loadouts, AProposalsProjectionBorrowsTheRunAndLeavesItAsItWas) {
  ProgressAction& aux = f.content.define<ProgressAction>("A.aux");
  aux.category = ActionDefinition::Category::AUXILIARY;
  GameEngine& engine = start({"A.1"});
  InstanceRef instance = f.own("A.aux");
  instance->progress = {{"count", 2}};
  instance->accumulated = {ValueModifier::flat("atk", 3)};
  engine.rebuild();
  Bytes before;
  engine.encode_checkpoint(before);
  const uint64_t holdings = engine.state.holdings_number();
  const std::vector<ValueModifier> terms = instance->accumulated;

  const LoadoutCheck check = LoadoutPlanner::preview(engine, {"A.1", "A.aux"});
  ASSERT_TRUE(check.errors.empty()) << check.errors.front();
  EXPECT_EQ(check.stats->value("atk"), 5);  // the projection did read and assemble it
  EXPECT_EQ(engine.state.player().stats.value("atk"), 0);

  Bytes after;
  engine.encode_checkpoint(after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(engine.state.holdings_number(), holdings);
  ASSERT_EQ(instance->accumulated.size(), 1u);
  EXPECT_TRUE(identical(instance->accumulated[0].to_record(), terms[0].to_record()));
  EXPECT_TRUE(identical(Value(instance->progress), Value(Dict{{"count", 2}})));
}

TEST_F(Loadouts, EquippingAnswersWithCodes) {
  GameEngine& engine = start({});
  EXPECT_EQ(LoadoutController::set_equipped(engine, "i99999999", true), Err::INVALID_PARAMETER);
  EXPECT_EQ(LoadoutController::set_equipped(engine, "i00000001", true), Err::INVALID_PARAMETER);  // an action
  engine.start_command();
  EXPECT_EQ(LoadoutController::set_equipped(engine, "i00000001", true), Err::BUSY);
  EXPECT_EQ(LoadoutController::set_loadout(engine, {}), std::vector<std::string>{"Resolution in progress"});
  EXPECT_EQ(LoadoutController::talent_count(engine), 0);
}

}  // namespace
}  // namespace wf
