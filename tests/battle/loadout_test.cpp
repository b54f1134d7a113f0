/*
 * Checks how a wheel of actions is costed, refused, changed and trimmed, outside a battle and in
 * one. The rig gives the player four learned actions costing 1 to 4. The planner's answers are
 * compared by several routes: the check the engine keeps across rebuilds, a fresh plan, a preview
 * of a proposal and the bare list of errors. The controller's changes are read after a run, and in
 * battle an empty command is enough to drop actions without weight. After direct writes to the
 * state the tests rebuild, so that the engine's check follows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "battle/action_metrics.h"
#include "battle/battle_start.h"
#include "battle/loadout_controller.h"
#include "battle/loadout_planner.h"
#include "fixtures/engine_fixture.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/records/game_fact.h"

namespace wf {
namespace {

TEST(ActionMetricsClamps, WeightsAndActionCounts) {
  // A positive weight is raised to at least 1 and held to 999, so 0.2 gives 1, while 0 and below
  // give 0. A weight that is not a number takes the upper end, 999; a fraction such as 4.5 is
  // kept.
  for (const auto& [value, weight] :
       std::vector<std::pair<double, double>>{{0.2, 1}, {0, 0}, {-3, 0}, {5000, 999}, {NAN, 999}, {4.5, 4.5}})
    EXPECT_EQ(ActionMetrics::clamp_weight(value), weight) << value;
  // A count is cut to a whole number, 3.7 to 3, and kept from 1 to 128. Unlike a weight it cannot
  // become 0: -2 gives 1.
  for (const auto& [value, count] :
       std::vector<std::pair<double, int64_t>>{{0.5, 1}, {3.7, 3}, {200, 128}, {NAN, 128}, {-2, 1}})
    EXPECT_EQ(ActionMetrics::action_count(value), count) << value;
}

// Four actions costing 1 to 4 capacity points, all learned; a wheel of 5.9.
struct LoadoutRig {
  LoadoutRig() {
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
    // The capacity is cut to a whole number, so 5.9 gives 5 points.
    engine.state.player().stats.base = {{"roulette_capacity", 5.9}, {"hp_max", 10}};
    engine.state.player().hp = 10;
    engine.state.player().initialized = true;
    // An action on the wheel that is not owned is an error, so all four are owned before the check
    // is made. The uid i00000001 used further down belongs to one of them.
    for (Id id : {Id("A.1"), Id("A.2"), Id("A.3"), Id("A.4")}) f.own(id);
    engine.state.loadout = std::move(loadout);
    engine.rebuild();
    return engine;
  }
  fixtures::EngineFixture f;
};

struct Loadouts : LoadoutRig, ::testing::Test {};

TEST_F(Loadouts, CapacityPlansAndTheCooldownRule) {
  GameEngine& engine = start({"A.1", "A.3"});
  // A.1 and A.3 use 1 + 3 = 4 of the 5 points.
  LoadoutCheck check = LoadoutPlanner::current(engine);
  EXPECT_EQ(check.capacity, 5);
  EXPECT_EQ(check.used, 4);
  EXPECT_EQ(check.costs.get("A.3"), 3);
  EXPECT_EQ(engine.loadout_check["valid"], Value(true));

  const auto& action = *engine.registry.find_as<ActionDefinition>("A.3");
  EXPECT_EQ(ActionMetrics::cooldown(engine, "player", action), 3);
  // The reduction takes its share off the cooldown of 3, the rest is rounded up, and
  // action_cooldown_floor holds it from below. A floor of 3 therefore undoes the cut of one half,
  // and 3 * (1 - 1.5) = -1.5 ends at the floor of 0.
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
  // A flat term on the action capacity counts for each slotted action, so 2 + 4 becomes 3 + 5 = 8.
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
  // Makes a hook that gives one flat term. Stat and amount are captured by value, because the hook
  // outlives this call.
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
  // The instances are edited directly, so the holdings are renewed here too, before the caller
  // rebuilds.
  auto lose = [&](Id talent) {
    std::erase_if(state.instances.edit(), [&](const InstanceRef& held) { return held->definition_id == talent; });
    state.renew_holdings();
  };
  struct Case {
    const char* name;
    std::function<void()> change;
    bool reads_held;
  };
  // The cases run in order on one engine and their changes add up. T.wheel and T.heavy stay owned
  // to the end, so moving a row can change what the later ones find.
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
         // A new wheel changes the check but not the stats it reads: the reads hold, and the check
         // must be made again all the same.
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
    // The key has to be taken before the change; after the rebuild it tells whether the plan's
    // stats still read as they did. Whatever the answer, the engine's check has to equal a fresh
    // one.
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
  // A duplicate leaves the capacity at 0, as the check ends before working it out. T.talent
  // gathers two errors because it is neither an action nor owned. 2 + 4 = 6 is past the 5 points,
  // while 2 + 3 fills them exactly and passes.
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
  // A wheel already too full may still be changed to one that costs less. The same 7 points in
  // another order are refused, 6 are taken though still past 5, and 1 + 4 = 5 at last makes the
  // wheel valid.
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
  // The rule guards the action, not its place: A.2 may move while it cools down, but not leave.
  // A.1 and A.3 would cost 4 and fit, so the cooldown is the one error.
  engine.state.battle.cooldowns.set("A.2", 2);
  EXPECT_TRUE(LoadoutPlanner::preview(engine, {"A.2", "A.1"}).errors.empty());  // reordering
  EXPECT_EQ(LoadoutPlanner::preview(engine, {"A.1", "A.3"}).errors,
            std::vector<std::string>{"冷却中的行动不能替换"});
  // While the battle resolves, even the unchanged wheel is refused. set_equipped() answers
  // UNAVAILABLE here, where the same uid outside a battle gets INVALID_PARAMETER for being an
  // action.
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
  // Gained once the battle has begun, so the wheel starts out with its normal weights. Settling
  // the empty command below is what takes the actions off, with one fact for each, in wheel order.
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
  // start() owns just the four numbered actions, so the auxiliary one is added here and the run
  // rebuilt before the battle begins.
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
    // Without a count the term is 0, so an action that has made no progress adds nothing.
    const Value* count = context.progress().find(Id("count"));
    return {ValueModifier::flat("atk", count ? count->as_real() : 0)};
  }
};

TEST_F(Loadouts, AProposalsProjectionBorrowsTheRunAndLeavesItAsItWas) {
  ProgressAction& aux = f.content.define<ProgressAction>("A.aux");
  aux.category = ActionDefinition::Category::AUXILIARY;
  GameEngine& engine = start({"A.1"});
  InstanceRef instance = f.own("A.aux");
  instance->edit_progress() = {{"count", 2}};
  instance->accumulated = {ValueModifier::flat("atk", 3)};
  engine.rebuild();
  // The state before the preview is kept in three forms: the encoded run, the holdings number and
  // a copy of the accumulated terms. The terms are copied because a reference would follow any
  // change the projection made to the instance.
  Bytes before;
  engine.encode_checkpoint(before);
  const uint64_t holdings = engine.state.holdings_number();
  const std::vector<ValueModifier> terms = instance->accumulated;

  const LoadoutCheck check = LoadoutPlanner::preview(engine, {"A.1", "A.aux"});
  ASSERT_TRUE(check.errors.empty()) << check.errors.front();
  // The 5 is 2 from the progress and 3 accumulated. The player's own sheet stays at 0, since the
  // action is no source outside a battle.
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

// A character whose first action may not leave the wheel.
struct LockingCharacter : CharacterDefinition {
  std::vector<Id> fixed_actions(const ContentContext&) const override { return {"A.1"}; }
  bool locks_fixed_actions(const ContentContext&) const override { return true; }
};

// An auxiliary action that moves the wheel's capacity: a source only in battle.
struct WheelAction : ActionDefinition {
  double wheel = 0;
  std::vector<ValueModifier> modifiers(const ModifierContext&) const override {
    return {ValueModifier::flat("roulette_capacity", wheel)};
  }
};

// A wheel, what the player owns besides the four actions, the rest of the
// run, and the errors of its check.
struct StartCase {
  const char* name;
  std::vector<Id> wheel;
  std::vector<Id> owned;
  std::function<void(GameEngine&)> setup;
  std::vector<std::string> errors;
};

// The check of the run's own wheel at a battle's start skips the projection
// where a battle cannot change the sheet; it refuses and accepts exactly what
// the projection does, the cases where only the projection sees the battle too.
struct StartChecks : LoadoutRig {
  StartChecks() {
    for (auto [id, wheel] : {std::pair<const char*, double>{"A.wide", 3}, {"A.narrow", -3}}) {
      WheelAction& action = f.content.define<WheelAction>(id);
      action.category = ActionDefinition::Category::AUXILIARY;
      action.wheel = wheel;
    }
    f.content.define<ActionDefinition>("A.soul");
    f.content.define<CharacterDefinition>("C.soul").unbodied_action = "A.soul";
    f.content.define<LockingCharacter>("C.lock");
    // Worn as a body, this gives the player A.2 as an action that costs nothing and cannot be
    // taken off.
    f.content.define<EnemyDefinition>("E.body").actions = {"A.2"};
    f.content.define<EnemyDefinition>("E.wolf").base_stats = {{"hp_max", 50}};
    // Reads the build's encounter evasion, which only a battle gives a soul form.
    f.scripted("T.evasive").on_modifiers = [](const ModifierContext& context) {
      // An evasion of 0 or more counts as set. Below that the talent gives no term, and the wheel
      // keeps its usual capacity.
      return context.build->encounter_evasion >= 0
                 ? std::vector<ValueModifier>{ValueModifier::override("roulette_capacity", -1)}
                 : std::vector<ValueModifier>{};
    };
    f.scripted("T.weightless").on_modifiers = [](const ModifierContext&) {
      return std::vector<ValueModifier>{
          ValueModifier::override("action_weight", 0).when({{"action_id", "A.1"}})};
    };
  }
  // Owning and setup both work on a started engine, so start() comes first; the last rebuild takes
  // in what they wrote.
  GameEngine& start_case(const StartCase& c) {
    GameEngine& engine = start(c.wheel);
    for (Id id : c.owned) f.own(id);
    if (c.setup) c.setup(engine);
    engine.rebuild();
    return engine;
  }
};

const auto WEAR_BODY = [](GameEngine& engine) { engine.state.player().body_id = "E.body"; };
const auto SOUL_FORM = [](GameEngine& engine) {
  engine.state.player().definition_id = "C.soul";
  engine.state.battle.encounter.unbodied_evasion = 0.4;  // left by the last battle
};

TEST(StartChecks, TheRunsWheelIsRefusedAsItsProjectionRefusesIt) {
  // A.wide and A.narrow cost 1 each. In battle A.wide turns 5.9 into 8.9, so 8 points for 3 + 4 +
  // 1 = 8, which just fits; A.narrow leaves 2.9, so 2 points for 3 + 1 = 4. Not slotted, A.narrow
  // changes nothing. The soul form's own action is free, so 0 points are used, yet even 0 is past
  // a capacity of -1.
  const StartCase cases[] = {
      {"a wheel that fits", {"A.1", "A.3"}, {}, nullptr, {}},
      {"a wheel past the capacity", {"A.3", "A.4"}, {}, nullptr, {"Loadout exceeds capacity: 7 / 5"}},
      {"a slotted action that widens the wheel in battle", {"A.3", "A.4", "A.wide"}, {"A.wide"}, nullptr, {}},
      {"a slotted action that narrows it in battle",
       {"A.3", "A.narrow"},
       {"A.narrow"},
       nullptr,
       {"Loadout exceeds capacity: 4 / 2"}},
      {"the narrowing action owned but not slotted", {"A.1", "A.3"}, {"A.narrow"}, nullptr, {}},
      {"an unlearned action slotted",
       {"A.1", "A.wide"},
       {},
       nullptr,
       {"Action has not been learned: A.wide"}},
      {"a body action slotted, free of cost", {"A.2", "A.4"}, {}, WEAR_BODY, {}},
      {"a soul form whose wheel only the encounter's evasion closes",
       {"A.soul"},
       {"A.soul", "T.evasive"},
       SOUL_FORM,
       {"Loadout exceeds capacity: 0 / -1"}},
      {"a soul form without an evasion left",
       {"A.soul"},
       {"A.soul", "T.evasive"},
       [](GameEngine& engine) { engine.state.player().definition_id = "C.soul"; },
       {}},
      {"a weightless action slotted already", {"A.1", "A.2"}, {"T.weightless"}, nullptr, {}},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartChecks rig;
    GameEngine& engine = rig.start_case(c);
    EXPECT_EQ(LoadoutPlanner::preview(engine, engine.state.loadout).errors, c.errors);
    EXPECT_EQ(LoadoutPlanner::errors(engine, engine.state.loadout), c.errors);
  }
}

// Another wheel than the run's is always projected: errors() is the preview's.
// (The engine slots the body's actions and a soul form's own, so only a
// proposal can leave them off.)
TEST(StartChecks, AProposalsErrorsAreItsPreviewsErrors) {
  // The errors in run are those expected for the proposed ids, not for the wheel the run starts
  // with.
  struct Proposal {
    StartCase run;
    std::vector<Id> ids;
  };
  // A.1 without weight is refused here because it is newly slotted, while a wheel that already
  // holds it may keep it. Other rows leave off a worn body's action or a locked one, or add to a
  // soul form's single action. Reordering counts as another wheel but brings no error.
  const Proposal cases[] = {
      {{"a weightless action slotted anew",
        {"A.2"},
        {"T.weightless"},
        nullptr,
        {"「测试A.1」权重为0，无法装备"}},
       {"A.2", "A.1"}},
      {{"an action that narrows the wheel in battle",
        {"A.3"},
        {"A.narrow"},
        nullptr,
        {"Loadout exceeds capacity: 4 / 2"}},
       {"A.3", "A.narrow"}},
      {{"the run's wheel reordered", {"A.3", "A.1"}, {}, nullptr, {}}, {"A.1", "A.3"}},
      {{"a body action left off", {"A.1"}, {}, WEAR_BODY, {"「测试A.2」是躯体行动，无法卸下"}}, {"A.3"}},
      {{"a soul form wheeling more than its action",
        {"A.soul"},
        {"A.soul"},
        SOUL_FORM,
        {"灵魂形态只能使用「测试A.soul」"}},
       {"A.soul", "A.1"}},
      {{"a locked action left off",
        {"A.1", "A.2"},
        {"C.lock"},
        [](GameEngine& engine) { engine.state.character_id = "C.lock"; },
        {"「测试A.1」无法卸下"}},
       {"A.2"}},
  };
  for (const Proposal& c : cases) {
    SCOPED_TRACE(c.run.name);
    StartChecks rig;
    GameEngine& engine = rig.start_case(c.run);
    EXPECT_EQ(LoadoutPlanner::preview(engine, c.ids).errors, c.run.errors);
    EXPECT_EQ(LoadoutPlanner::errors(engine, c.ids), c.run.errors);
  }
}

// A confirmed battle waits for a wheel that the battle would overfill, and
// begins with one that only the battle makes fit.
TEST(StartChecks, AConfirmedBattleBeginsWithAWheelThatFitsInBattle) {
  // Outside a battle the verdicts would be the reverse: 3 + 1 = 4 fits into 5 points and 3 + 4 + 1
  // = 8 does not. In battle the first wheel has 2 points and the second 8.
  for (const auto& [wheel, begins] : std::vector<std::pair<std::vector<Id>, bool>>{
           {{"A.3", "A.narrow"}, false}, {{"A.3", "A.4", "A.wide"}, true}}) {
    StartChecks rig;
    GameEngine& engine = rig.start_case({"", wheel, {"A.wide", "A.narrow"}, nullptr, {}});
    // This only queues the start; the empty command and the run carry it on. A battle that cannot
    // begin yet stays in pending_battle and raises no error.
    BattleStart::queue_start(engine, "E.wolf", true);
    ASSERT_EQ(rig.f.command({}), Err::OK);
    rig.f.run();
    EXPECT_EQ(engine.error_message, "");
    EXPECT_EQ(engine.state.battle.is_active(), begins) << wheel.size();
    EXPECT_EQ(engine.state.pending_battle.empty(), begins) << wheel.size();
  }
}

TEST_F(Loadouts, EquippingAnswersWithCodes) {
  GameEngine& engine = start({});
  // An unknown uid and an action's uid get the same code. Once a command is open, BUSY takes the
  // place of that code, and even an empty wheel is refused.
  EXPECT_EQ(LoadoutController::set_equipped(engine, "i99999999", true), Err::INVALID_PARAMETER);
  EXPECT_EQ(LoadoutController::set_equipped(engine, "i00000001", true), Err::INVALID_PARAMETER);  // an action
  engine.start_command();
  EXPECT_EQ(LoadoutController::set_equipped(engine, "i00000001", true), Err::BUSY);
  EXPECT_EQ(LoadoutController::set_loadout(engine, {}), std::vector<std::string>{"Resolution in progress"});
  EXPECT_EQ(LoadoutController::talent_count(engine), 0);
}

}  // namespace
}  // namespace wf
