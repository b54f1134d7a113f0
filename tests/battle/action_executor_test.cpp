#include "battle/action_executor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "battle/action_cooldowns.h"
#include "battle/action_windup.h"
#include "battle/player_measures.h"
#include "battle/report_records.h"
#include "engine/game_engine.h"
#include "fixtures/engine_fixture.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/content_registry.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/status_definition.h"
#include "model/records/cost_plan.h"
#include "platform/value_codec.h"
#include "support/checkpoint_check.h"
#include "support/fact_log.h"
#include "support/holdings_check.h"

namespace wf::action_executor_test {
namespace {

using fixtures::EngineFixture;
using Phase = RuleAdjustment::Phase;
using Strings = std::vector<std::string>;

// An action whose price and steps are functions of the test.
struct ScriptedAction : ActionDefinition {
  std::function<CostPlan(const ActionContext&)> on_costs;
  std::function<ActionSteps(const ActionContext&)> on_steps;
  CostPlan costs(const ActionContext& context) const override {
    return on_costs ? on_costs(context) : CostPlan();
  }
  ActionSteps steps(const ActionContext& context) const override {
    return on_steps ? on_steps(context) : ActionSteps();
  }
};

AttackRequest sure_hit(double amount) {
  AttackRequest request(amount, AttackRequest::DamageType::PHYSICAL);
  request.can_evade = false;
  request.can_crit = false;
  return request;
}

// The player (100 hp, 40 mp) owns the action "A" against an enemy of 500 hp,
// in a battle in its READY phase. offer() gives the player a talent that
// proposes in one phase.
struct Battle {
  ScriptedAction& action(Id id = "A") {
    ScriptedAction& made = f.content.define<ScriptedAction>(id);
    actions.push_back(id);
    return made;
  }
  void offer(Id id, Phase phase, RuleAdjustments proposals) {
    f.scripted(id, {}, {phase}).on_before = [proposals](Phase, const AdjustmentContext&) {
      return proposals;
    };
    talents.push_back(id);
  }
  GameEngine& start() {
    GameEngine& engine = f.start(7);
    EngineFixture::stand(engine.state.player(), 100, 40);
    EngineFixture::stand(f.add_enemy(), 500, 50);
    f.start_battle();
    for (Id id : actions) f.own(id, "player");
    for (Id id : talents) f.own(id, "player");
    for (const auto& [id, charges] : charged) f.apply_status(id)->charges = charges;
    engine.rebuild();
    return engine;
  }
  void command(const EffectRef& effect) {
    ASSERT_EQ(f.command({effect}), Err::OK);
    ASSERT_EQ(f.engine().error_message, "");
    EXPECT_TRUE(checkpoint_round_trips(f.engine()));
  }
  void execute(Id id = "A", bool inverted = false) {
    command(inverted ? RuleEffect::execute_triggered(id, "player", "enemy", true)
                     : RuleEffect::execute(id, "player", "enemy"));
  }
  std::vector<FactRef> facts(Id kind) { return facts_of_kind(f.engine(), kind); }
  Strings kinds(std::initializer_list<Id> wanted) { return fact_kinds(f.engine(), wanted); }
  ActorState& actor(Id id) { return f.engine().state.actor(id); }

  EngineFixture f;
  std::vector<Id> actions;
  std::vector<Id> talents;
  std::vector<std::pair<Id, int64_t>> charged;  // statuses of the player with their charges
};

TEST(Executions, AnActionWithoutStepsPaysAnnouncesAndFinishesThenCoolsDown) {
  Battle b;
  ScriptedAction& a = b.action();
  a.cooldown_turns = 2;
  a.on_costs = [](const ActionContext&) { return CostPlan().add("mp", 15); };
  b.start();
  b.execute();
  EXPECT_EQ(b.kinds({GameFact::COST_PAID, GameFact::ACTION_USED, GameFact::ACTION_FINISHED}),
            (Strings{"cost_paid", "action_used", "action_finished"}));
  EXPECT_EQ(b.actor("player").mp, 25);
  const BattleState& battle = b.f.engine().state.battle;
  EXPECT_EQ(battle.cooldowns.get("A"), 2);
  EXPECT_EQ(battle.cooldown_revisions.get("A"), 1);
}

TEST(Executions, ARefusedExecutionStillUsesUpItsId) {
  Battle b;
  ScriptedAction& a = b.action();
  a.on_costs = [](const ActionContext&) { return CostPlan().add("mp", 30); };
  b.start();
  b.execute();  // 40 -> 10 mp
  b.execute();  // refused: 30 of 10
  EXPECT_TRUE(b.facts(GameFact::ACTION_USED).empty());
  b.actor("player").mp = 40;
  b.execute();
  auto used = b.facts(GameFact::ACTION_USED);
  ASSERT_EQ(used.size(), 1u);
  EXPECT_EQ(used[0]->data.at("execution_id"), Value(3));
}

TEST(Executions, FixedDamageRatiosReplaceMultipliedOnesAndTheFirstHolds) {
  struct Case {
    RuleAdjustments proposals;
    double ratio;
  };
  const std::vector<Case> cases = {
      {{RuleAdjustment::execution_damage(1.5), RuleAdjustment::execution_damage(2.0)}, 3.0},
      {{RuleAdjustment::override_execution_damage(2.0), RuleAdjustment::override_execution_damage(2.0),
        RuleAdjustment::execution_damage(1.5)},
       2.0},
      // Two sources that disagree: the first in proposal order holds.
      {{RuleAdjustment::override_execution_damage(3.0), RuleAdjustment::override_execution_damage(2.0)}, 3.0},
  };
  for (const Case& c : cases) {
    Battle t;
    t.action();
    t.offer("T", Phase::EXECUTION, c.proposals);
    t.start();
    t.execute();
    auto used = t.facts(GameFact::ACTION_USED);
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0]->data.at("execution_damage_ratio"), Value(c.ratio));
  }
}

TEST(Executions, RepeatsRunAsSeparateExecutionsAndStartTheCooldownOnceAfterTheLast) {
  struct Case {
    double repeat_price;  // mp; 0 for none
    size_t executions;
    double mp_left;
  };
  // A repeat price that cannot be paid passes the proposal over; the action still runs and cools down.
  for (const Case& c : {Case{0, 3, 40}, Case{10, 3, 30}, Case{100, 1, 40}}) {
    Battle b;
    ScriptedAction& a = b.action();
    a.cooldown_turns = 3;
    a.on_steps = [](const ActionContext&) {
      return ActionSteps{ActionStep::attack([](const ActionContext&) { return sure_hit(10); })};
    };
    auto price =
        c.repeat_price > 0 ? std::make_shared<CostPlan>(CostPlan().add("mp", c.repeat_price)) : nullptr;
    b.offer("T", Phase::EXECUTION, {RuleAdjustment::repeat_execution(2, price)});
    b.start();
    b.execute();
    EXPECT_EQ(b.facts(GameFact::ACTION_USED).size(), c.executions) << c.repeat_price;
    EXPECT_EQ(b.facts(GameFact::ACTION_FINISHED).size(), c.executions);
    EXPECT_EQ(b.actor("enemy").hp, 500 - 10.0 * static_cast<double>(c.executions));
    EXPECT_EQ(b.actor("player").mp, c.mp_left);
    const BattleState& battle = b.f.engine().state.battle;
    EXPECT_EQ(battle.cooldowns.get("A"), 3);
    EXPECT_EQ(battle.cooldown_revisions.get("A"), 1);
  }
}

TEST(Executions, AChanceTakesItsBranchAndIsPublishedInPercent) {
  struct Case {
    double probability;
    bool success;
    double published;
  };
  // Stacked bonuses may carry a formula past 1: it is clamped.
  for (const Case& c :
       {Case{0.0, false, 0.0}, Case{1.0, true, 100.0}, Case{1.5, true, 100.0}, Case{-0.25, false, 0.0}}) {
    Battle t;
    ScriptedAction& a = t.action();
    a.on_steps = [p = c.probability](const ActionContext&) {
      auto hit = [](double amount) {
        return ActionStep::attack([amount](const ActionContext&) { return sure_hit(amount); });
      };
      return ActionSteps{ActionStep::chance("coin", [p](const ActionContext&) { return p; }, {hit(50)},
                                            {hit(5)}, {"中", "空"})};
    };
    t.start();
    t.execute();
    auto checked = t.facts(GameFact::CHANCE_CHECKED);
    ASSERT_EQ(checked.size(), 1u) << c.probability;
    EXPECT_EQ(checked[0]->data.at("success"), Value(c.success));
    EXPECT_EQ(checked[0]->data.at("probability"), Value(c.published));
    EXPECT_EQ(t.actor("enemy").hp, c.success ? 450 : 495) << c.probability;
  }
}

TEST(Executions, AKillEndsTheAttackStepsButEarlierEffectStepsRun) {
  Battle b;
  ScriptedAction& a = b.action();
  a.on_steps = [](const ActionContext&) {
    auto hit = [](double amount) {
      return ActionStep::attack([amount](const ActionContext&) { return sure_hit(amount); });
    };
    return ActionSteps{
        hit(10), hit(1000),
        ActionStep::effects([](const ActionContext&) { return EffectList{RuleEffect::gold(7)}; }), hit(10)};
  };
  b.start();
  b.execute();
  EXPECT_FALSE(b.actor("enemy").alive);
  EXPECT_EQ(b.actor("player").gold, 7);
  EXPECT_EQ(b.facts(GameFact::ACTION_FINISHED).size(), 1u);
}

// A step's refresh keeps the loadout it read only while the build is the same.
TEST(Executions, StepsSeeTheLoadoutOfTheBuildAtTheirTime) {
  Battle b;
  b.action("B");
  ScriptedAction& a = b.action();
  std::vector<size_t> seen;
  a.on_steps = [&b, &seen](const ActionContext&) {
    auto look = [&seen](const ActionContext& c) {
      seen.push_back(c.loadout.size());
      return EffectList{RuleEffect::gold(1)};
    };
    auto slot_both = [&b, look](const ActionContext& c) {
      b.f.engine().state.loadout = {"A", "B"};
      return look(c);
    };
    return ActionSteps{ActionStep::effects(look), ActionStep::effects(slot_both), ActionStep::effects(look)};
  };
  b.start();
  b.f.engine().state.loadout = {"A"};
  b.f.engine().rebuild();
  b.execute();
  EXPECT_EQ(seen, (std::vector<size_t>{1, 1, 2}));
}

// The player's sword (atk +10) worn and ring (atk +4) carried, and changes of
// its build, each with the equipment atk, worn count and loadout size after it.
struct EquipmentChange {
  const char* name;
  std::function<void(GameEngine&, ContentInstance& sword, ContentInstance& ring)> change;
  double atk;
  int64_t worn;
  size_t loadout;
};
const std::vector<EquipmentChange>& equipment_changes() {
  static const std::vector<EquipmentChange> changes = {
      {"another action slotted",
       [](GameEngine& e, auto&, auto&) {
         e.state.loadout = {"A", "B"};
       },
       10, 1, 2},
      {"the sword enhanced",
       [](GameEngine& e, auto& sword, auto&) {
         sword.enhancement = 0.5;
         e.state.renew_holdings("player");
       },
       15, 1, 1},
      {"the ring worn too",
       [](GameEngine& e, auto&, auto& ring) {
         ring.equipped = true;
         e.state.renew_holdings("player");
       },
       14, 2, 1},
      {"the ring worn instead",
       [](GameEngine& e, auto& sword, auto& ring) {
         sword.equipped = false;
         ring.equipped = true;
         e.state.renew_holdings("player");
       },
       4, 1, 1},
  };
  return changes;
}

using SeenEquipment = std::tuple<double, int64_t, size_t>;

// A battle of the sword and the ring, whose action "A" runs the steps of the test.
struct EquipmentBattle {
  explicit EquipmentBattle(std::function<ActionSteps(EquipmentBattle&)> steps) {
    auto item = [this](Id id, ItemCategory category, double atk) {
      auto& made = b.f.content.define<EquipmentDefinition>(id);
      made.category = category;
      made.stat_modifiers = {ValueModifier::flat("atk", atk)};
    };
    item("I.sword", ItemCategory::WEAPON, 10);
    item("I.ring", ItemCategory::ACCESSORY, 4);
    b.action("B");
    b.action().on_steps = [this, steps](const ActionContext&) { return steps(*this); };
    GameEngine& engine = b.start();
    engine.state.player().stats.base.set("equipment_slots", 6);
    InstanceRef worn = b.f.own("I.sword");
    worn->equipped = true;
    InstanceRef carried = b.f.own("I.ring");
    sword = worn->uid;
    ring = carried->uid;
    engine.state.item_order = {sword, ring};
    engine.state.loadout = {"A"};
    engine.rebuild();
  }
  ActionStep::EffectsBuild look() {
    return [this](const ActionContext& ctx) {
      seen.emplace_back(ctx.equipment.get("atk"), ctx.equipped_total(-1), ctx.loadout.size());
      return EffectList{RuleEffect::gold(1)};
    };
  }
  void change(const EquipmentChange& c) {
    GameEngine& engine = b.f.engine();
    c.change(engine, *engine.state.find_instance(sword), *engine.state.find_instance(ring));
    engine.rebuild();
  }

  Battle b;
  std::vector<SeenEquipment> seen;
  std::string sword, ring;  // the items' uids
};

// A step that changes the build shows in the steps after it: the equipment
// terms and worn counts are read anew when the items' terms or the worn ones
// changed, and stand when only something else did (verified against a fresh read).
TEST(Executions, StepsSeeTheEquipmentOfTheBuildAtTheirTime) {
  for (const EquipmentChange& c : equipment_changes()) {
    SCOPED_TRACE(c.name);
    EquipmentBattle battle([&c](EquipmentBattle& e) {
      auto change = [&e, &c, look = e.look()](const ActionContext& ctx) {
        e.change(c);
        return look(ctx);
      };
      return ActionSteps{ActionStep::effects(e.look()), ActionStep::effects(change),
                         ActionStep::effects(e.look())};
    });
    battle.b.execute();
    EXPECT_EQ(battle.seen, (std::vector<SeenEquipment>{{10, 1, 1}, {10, 1, 1}, {c.atk, c.worn, c.loadout}}));
  }
}

// The same between executions: a capture starts from the records of the
// actor's last one, read under the build before the change, and reads again
// what that build does not share with the one it has now.
TEST(Executions, ACaptureSeesTheEquipmentOfTheBuildAtItsTime) {
  for (const EquipmentChange& c : equipment_changes()) {
    SCOPED_TRACE(c.name);
    EquipmentBattle battle([](EquipmentBattle& e) { return ActionSteps{ActionStep::effects(e.look())}; });
    battle.b.execute();
    battle.change(c);
    battle.b.execute();
    battle.b.execute();
    EXPECT_EQ(battle.seen, (std::vector<SeenEquipment>{
                               {10, 1, 1}, {c.atk, c.worn, c.loadout}, {c.atk, c.worn, c.loadout}}));
  }
}

// A status that raises its holder's atk by 50.
struct ExecutorTestMight : StatusDefinition {
  std::vector<ValueModifier> modifiers(const ModifierContext&) const override {
    return {ValueModifier::flat("atk", 50)};
  }
};

// A status step that names its status reads the actor's stats without the
// instance it holds, so a recast does not feed on its own bonus; the step
// after it, and a step that names none, read the stats as they are.
TEST(Executions, AStatusStepReadsTheStatsWithoutItsOwnStatus) {
  Battle b;
  b.f.content.define<ExecutorTestMight>("S.might");
  ScriptedAction& a = b.action();
  std::vector<double> seen;
  a.on_steps = [&seen](const ActionContext&) {
    auto might = [&seen](const ActionContext& c) {
      seen.push_back(c.actor_stats.get("atk"));
      return RuleEffect::status("S.might", c.actor_id, "might");
    };
    auto look = [&seen](const ActionContext& c) {
      seen.push_back(c.actor_stats.get("atk"));
      return RuleEffect::status("S.might", c.actor_id, "other");
    };
    return ActionSteps{ActionStep::status(might, "S.might"), ActionStep::status(look)};
  };
  b.start();
  b.actor("player").stats.base.set("atk", 10);
  b.f.engine().rebuild();
  b.execute();
  b.execute();
  EXPECT_EQ(seen, (std::vector<double>{10, 60, 10, 110}));
  EXPECT_EQ(b.actor("player").stats.snapshot().get("atk"), 110);
}

TEST(Executions, StepsSeeTheFreeBagSlotsAtStartAndAtTheirTime) {
  Battle b;
  ScriptedAction& a = b.action();
  std::vector<int64_t> seen;
  a.on_steps = [&b, &seen](const ActionContext& captured) {
    seen.push_back(captured.free_inventory_slots);
    auto look = [&seen](const ActionContext& c) {
      seen.push_back(c.free_inventory_slots);
      return EffectList{RuleEffect::gold(1)};
    };
    auto shrink_bag = [&b, look](const ActionContext& c) {
      b.actor("player").stats.base.set("inventory_slots", 2);
      b.f.engine().rebuild();
      return look(c);
    };
    return ActionSteps{ActionStep::effects(shrink_bag), ActionStep::effects(look)};
  };
  b.start();
  b.actor("player").stats.base.set("inventory_slots", 5.5);
  b.f.engine().rebuild();
  b.execute();
  EXPECT_EQ(seen, (std::vector<int64_t>{5, 5, 2}));
}

TEST(Executions, AnInvertedExecutionStrikesTheActorWhileItsFormulasNameTheOpponent) {
  Battle b;
  ScriptedAction& a = b.action();
  std::vector<Id> seen;
  a.on_steps = [&seen](const ActionContext&) {
    return ActionSteps{ActionStep::attack([&seen](const ActionContext& c) {
                         seen.push_back(c.target_id);
                         return sure_hit(30);
                       }),
                       // Effects of the steps are turned round too.
                       ActionStep::effects([](const ActionContext&) {
                         return EffectList{RuleEffect::damage(sure_hit(5), "player", "enemy")};
                       })};
  };
  b.start();
  b.execute("A", true);
  EXPECT_EQ(b.actor("player").hp, 65);
  EXPECT_EQ(b.actor("enemy").hp, 500);
  EXPECT_EQ(seen, std::vector<Id>{Id("enemy")});
}

TEST(Executions, ACancelledActionIsNeitherPaidNorAnnounced) {
  Battle b;
  ScriptedAction& a = b.action();
  a.on_costs = [](const ActionContext&) { return CostPlan().add("mp", 15); };
  b.offer("T", Phase::ACTION_PERMISSIONS, {RuleAdjustment::cancel_action()});
  b.start();
  b.execute();
  EXPECT_EQ(b.actor("player").mp, 40);
  EXPECT_TRUE(b.facts(GameFact::ACTION_USED).empty());
}

TEST(Executions, ReservedStatusesAreSpentOncePerExecutionByTheirKind) {
  using Consume = StatusDefinition::Consume;
  struct Case {
    Consume consume;
    int attacks;
    bool criticals;
    int64_t left;
  };
  const std::vector<Case> cases = {
      {Consume::EXECUTION, 0, false, 2},
      {Consume::FIRST_ATTACK, 2, false, 2},
      {Consume::FIRST_ATTACK, 0, false, 3},
      {Consume::FIRST_HIT, 2, false, 2},
      {Consume::FIRST_CRITICAL_ACTION, 2, false, 3},
      {Consume::FIRST_CRITICAL_ACTION, 2, true, 2},
  };
  for (const Case& c : cases) {
    Battle b;
    b.f.status("S").consume = c.consume;
    b.charged.emplace_back("S", 3);
    ScriptedAction& a = b.action();
    a.on_steps = [&c](const ActionContext&) {
      ActionSteps steps;
      for (int i = 0; i < c.attacks; ++i)
        steps.push_back(ActionStep::attack([&c](const ActionContext&) {
          AttackRequest request = sure_hit(10);
          request.can_crit = c.criticals;
          return request;
        }));
      return steps;
    };
    GameEngine& engine = b.start();
    if (c.criticals) {
      engine.state.player().stats.base.set("crit_chance", 100.0);
      engine.rebuild();
    }
    b.execute();
    const auto& effects = b.actor("player").effects;
    ASSERT_EQ(effects.size(), 1u) << static_cast<int>(c.consume);
    EXPECT_EQ(effects[0]->charges, c.left) << static_cast<int>(c.consume) << " " << c.attacks;
  }
}

// A status an execution spends passes over the rebuild after it only where
// nothing a rebuild reads sees it go and the payment's rebuild was the last
// write before it. A write by hand between the two (by a proposal at the
// execution) shows which: trusted, it stands where the rebuild was passed
// over; checked, the engine stops exactly there; elsewhere the rebuild
// clamps it.
TEST(Executions, AStatusSpentUnreadAfterAPaidRebuildPassesOverTheRebuild) {
  using Consume = StatusDefinition::Consume;
  struct Case {
    const char* name;
    double price;                  // mp, 0 for a free action
    std::vector<int64_t> charges;  // of each status the execution spends
    bool categorized;              // which the build reads
    bool repeat;                   // a repeat's free payment after the paid one
    bool passes;
  };
  const std::vector<Case> cases = {
      {"paid, spent, unread", 15, {1}, false, false, true},
      {"two spent", 15, {1, 1}, false, false, true},
      {"free", 0, {1}, false, false, false},
      {"a charge left", 15, {2}, false, false, false},
      {"one spent beside one with a charge left", 15, {1, 2}, false, false, false},
      {"read by the build", 15, {1}, true, false, false},
      {"a repeat paid after", 15, {1}, false, true, false},
  };
  for (const Case& c : cases) {
    for (bool checked : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (checked ? ", checked" : ", trusted"));
      std::optional<testing_support::UncheckedHoldings> unchecked;
      if (!checked) unchecked.emplace();
      Battle b;
      // Made as catalog definitions are, so that their hooks are known for plain.
      DefinitionTable table;
      table.add<StatusDefinition>("Plain");
      size_t left = 0;
      for (size_t i = 0; i < c.charges.size(); ++i) {
        std::unique_ptr<ContentDefinition> made = table.make("Plain");
        auto& spent = static_cast<StatusDefinition&>(*made);
        spent.id = Id("S" + std::to_string(i));
        spent.display_name = spent.id.str();
        spent.consume = Consume::EXECUTION;
        if (c.categorized) spent.categories = {Id("C")};
        b.charged.emplace_back(spent.id, c.charges[i]);
        b.f.content.add(std::move(made));
        left += c.charges[i] > 1 ? 1 : 0;
      }
      ScriptedAction& a = b.action();
      a.on_costs = [&c](const ActionContext&) {
        return c.price > 0 ? CostPlan().add("mp", c.price) : CostPlan();
      };
      GameEngine* engine = nullptr;
      b.f.scripted("T.write", {}, {Phase::EXECUTION}).on_before = [&](Phase, const AdjustmentContext&) {
        engine->state.player().hp = 1000;
        return c.repeat ? RuleAdjustments{RuleAdjustment::repeat_execution(1, std::make_shared<CostPlan>())}
                        : RuleAdjustments{};
      };
      b.talents.push_back("T.write");
      engine = &b.start();
      double seen = 0;
      const auto connection = engine->fact_published.connect([&](const FactRef& fact) {
        if (fact->kind == GameFact::ACTION_USED && seen == 0) seen = engine->state.player().hp;
      });
      b.f.command({RuleEffect::execute("A", "player", "enemy")});
      engine->fact_published.disconnect(connection);
      EXPECT_EQ(seen == 1000, c.passes && !checked) << seen;
      EXPECT_EQ(engine->error_message.find("A consumed status no rebuild reads") == 0, c.passes && checked)
          << engine->error_message;
      if (c.passes && checked) continue;
      EXPECT_EQ(engine->error_message, "");
      EXPECT_EQ(b.actor("player").effects.size(), left);
    }
  }
}

TEST(Executions, TheExecutionDamageRatioScalesDirectDamage) {
  Battle b;
  ScriptedAction& a = b.action();
  a.on_steps = [](const ActionContext&) {
    return ActionSteps{ActionStep::attack([](const ActionContext&) { return sure_hit(20); })};
  };
  b.offer("T", Phase::EXECUTION, {RuleAdjustment::execution_damage(1.5)});
  b.start();
  b.execute();
  EXPECT_EQ(b.actor("enemy").hp, 470);
}

TEST(Executions, AWindUpChargesUnpaidUntilItsTicksPassThenStrikesAndClears) {
  Battle b;
  ScriptedAction& a = b.action();
  a.cooldown_turns = 2;
  a.set_windup(std::make_shared<ActionWindup>(GameClock::Unit::SPIN, 2, 0.5));
  a.on_costs = [](const ActionContext&) { return CostPlan().add("mp", 10); };
  a.on_steps = [](const ActionContext&) {
    return ActionSteps{ActionStep::attack([](const ActionContext&) { return sure_hit(40); })};
  };
  GameEngine& engine = b.start();
  struct Landing {
    int spins_before;
    size_t started, used;
    double mp, enemy_hp;
    bool charging;
  };
  // The first landing starts the charge, the second waits on it, the third strikes.
  for (const Landing& l :
       {Landing{0, 1, 0, 40, 500, true}, Landing{1, 0, 0, 40, 500, true}, Landing{1, 0, 1, 30, 460, false}}) {
    for (int i = 0; i < l.spins_before; ++i) engine.state.clock.begin(GameClock::Unit::SPIN);
    b.execute();
    EXPECT_EQ(b.facts(GameFact::ACTION_WINDUP_STARTED).size(), l.started);
    EXPECT_EQ(b.facts(GameFact::ACTION_USED).size(), l.used);
    EXPECT_EQ(b.actor("player").mp, l.mp);
    EXPECT_EQ(b.actor("enemy").hp, l.enemy_hp);
    const Dict charge = ActionWindup::state_for(engine.state, "player", "A");
    EXPECT_EQ(!charge.empty(), l.charging);
    if (l.charging) {
      EXPECT_EQ(charge.at("ready_at"), Value(2));
    }
    EXPECT_EQ(engine.state.battle.cooldowns.get("A"), l.charging ? 0 : 2);
  }
}

TEST(Executions, InvocationsDecidePriceCooldownAndExtraExecution) {
  struct Case {
    EffectRef effect;
    double mp_left;
    int64_t cooldown;
    bool extra;
  };
  const std::vector<Case> cases = {
      {RuleEffect::execute("A", "player", "enemy"), 25, 2, false},
      {RuleEffect::execute_triggered("A", "player", "enemy"), 25, 0, true},
      {RuleEffect::execute_triggered_free("A", "player", "enemy"), 40, 0, true},
  };
  for (const Case& c : cases) {
    Battle b;
    ScriptedAction& a = b.action();
    a.cooldown_turns = 2;
    a.on_costs = [](const ActionContext&) { return CostPlan().add("mp", 15); };
    GameEngine& engine = b.start();
    b.command(c.effect);
    EXPECT_EQ(b.actor("player").mp, c.mp_left);
    EXPECT_EQ(engine.state.battle.cooldowns.get("A"), c.cooldown);
    auto used = b.facts(GameFact::ACTION_USED);
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0]->data.at("extra_execution"), Value(c.extra));
  }
}

// An attack followed at once by another of its execution keeps its damage
// report, with the record the absolute bonus closes, and the target's defense
// for it, where attacks otherwise keep only the second report or defense made
// alike. What the closed record is made of that moves between the attacks
// reaches the later one; a critical hit writes its own copy, so a plain hit
// after it records as the first did. Trusted and verified, an execution deals
// and records the same and leaves the same checkpoint.
TEST(Executions, AnAttackFollowedByAnotherKeepsItsReportAndDefenseForIt) {
  ASSERT_TRUE(GameState::verify_holdings);
  using Step = std::optional<AttackRequest>;  // none: an effect step
  const AttackRequest plain = sure_hit(100);
  AttackRequest keyed = plain;
  keyed.effect_key = "bolt";
  AttackRequest critical = plain;
  critical.can_crit = true;
  critical.guaranteed_critical = true;
  AttackRequest own_bonus = plain;
  own_bonus.modifiers.push_back(ValueModifier::flat("absolute_damage_bonus", 0.5));
  struct Case {
    const char* name;
    std::vector<Step> steps;
    double loss;                          // of the enemy's hit points
    uint64_t reports, closed, defenses;  // taken kept by the execution
    bool last_as_first;                   // the last hit records as the first
  };
  const std::vector<Case> cases{
      {"two attacks", {plain, plain}, 220, 1, 1, 1, true},
      {"three attacks", {plain, plain, plain}, 330, 2, 2, 2, true},
      {"two attacks of other amounts", {plain, sure_hit(120)}, 242, 0, 0, 1, false},
      {"an effect step between", {plain, std::nullopt, plain}, 220, 0, 0, 0, true},
      {"the key the bonus is scoped by", {plain, keyed, plain}, 360, 2, 0, 2, true},
      {"the attack's own bonus term", {plain, own_bonus, plain}, 380, 2, 1, 2, true},
      {"a critical hit", {plain, critical, plain}, 385, 2, 2, 2, true},
  };
  struct Seen {
    double loss = 0;
    uint64_t reports = 0, closed = 0, defenses = 0;
    std::vector<Value> calculations;  // of the execution's hits, in order
    Value resolved;                   // the data of its damage facts
    Bytes checkpoint;
  };
  auto play = [](const Case& c) {
    Battle b;
    b.f.scripted("T.bonus").on_modifiers = [](const ModifierContext&) {
      return std::vector<ValueModifier>{
          ValueModifier::flat("absolute_damage_bonus", 0.1),
          ValueModifier::flat("absolute_damage_bonus", 0.3).when({{"effect_key", "bolt"}}),
          ValueModifier::flat("crit_multiplier", 1.5)};
    };
    b.talents.push_back("T.bonus");
    b.action().on_steps = [&c](const ActionContext&) {
      ActionSteps steps;
      for (const Step& step : c.steps) {
        if (step)
          steps.push_back(ActionStep::attack([made = *step](const ActionContext&) { return made.copy(); }));
        else
          steps.push_back(ActionStep::effects([](const ActionContext&) { return EffectList{RuleEffect::gold(1)}; }));
      }
      return steps;
    };
    GameEngine& engine = b.start();
    b.execute();
    Seen seen;
    seen.loss = 500 - b.actor("enemy").hp;
    seen.reports = engine.report_records.damage.taken();
    seen.closed = engine.report_records.damage.closed_taken();
    seen.defenses = engine.report_records.defense.taken();
    Array resolved;
    for (const FactRef& fact : b.facts(GameFact::DAMAGE_RESOLVED)) {
      seen.calculations.push_back(fact->data.get().at("calculation"));
      resolved.push_back(Value(fact->data.get()));
    }
    seen.resolved = Value(std::move(resolved));
    seen.checkpoint = encode_value(engine.capture_checkpoint());
    return seen;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Seen verified = play(c);
    EXPECT_DOUBLE_EQ(verified.loss, c.loss);
    EXPECT_EQ(verified.reports, c.reports);
    EXPECT_EQ(verified.closed, c.closed);
    EXPECT_EQ(verified.defenses, c.defenses);
    ASSERT_FALSE(verified.calculations.empty());
    EXPECT_EQ(same_bits(verified.calculations.back(), verified.calculations.front()), c.last_as_first);
    Seen trusted;
    {
      testing_support::UncheckedHoldings unchecked;
      trusted = play(c);
    }
    EXPECT_TRUE(same_bits(trusted.resolved, verified.resolved));
    EXPECT_EQ(trusted.checkpoint, verified.checkpoint);
  }
}

TEST(Cooldowns, OnlyCooldownsRunningBeforeALandingAndNotRestartedInItTick) {
  Battle b;
  for (auto [id, turns] : {std::pair<const char*, int64_t>{"A", 2}, {"B", 1}, {"C", 4}})
    b.action(id).cooldown_turns = turns;
  ScriptedAction& rounds = b.action("R");
  rounds.cooldown_turns = 3;
  rounds.cooldown_per_round = true;  // never ticked by a landing
  GameEngine& engine = b.start();
  b.command(RuleEffect::start_action_cooldown("A", "player"));
  b.command(RuleEffect::start_action_cooldown("B", "player"));
  b.command(RuleEffect::start_action_cooldown("R", "player"));
  BattleState& battle = engine.state.battle;
  const CountMap before = battle.cooldowns;
  const CountMap revisions = battle.cooldown_revisions;
  // During the landing A is used again and C starts for the first time.
  b.command(RuleEffect::start_action_cooldown("A", "player"));
  b.command(RuleEffect::start_action_cooldown("C", "player"));
  engine.start_command();
  ActionCooldowns::tick_cooldowns(engine, "player", before, revisions, nullptr);
  b.f.run();
  EXPECT_EQ(battle.cooldowns, (CountMap{{"A", 2}, {"B", 0}, {"R", 3}, {"C", 4}}));
  EXPECT_EQ(battle.cooldown_revisions, (CountMap{{"A", 2}, {"B", 1}, {"R", 1}, {"C", 1}}));
  Strings ticked;
  for (const FactRef& fact : b.facts(GameFact::COOLDOWN_TICKED))
    ticked.push_back(fact->data.at("action_id").as_string());
  EXPECT_EQ(ticked, Strings{"B"});
  auto ended = b.facts(GameFact::COOLDOWN_ENDED);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0]->data.at("reason"), Value("elapsed"));
  EXPECT_EQ(ended[0]->data.at("previous"), Value(1));
}

// A status that adds a flat term to one stat of its holder.
struct FlatTermStatus : StatusDefinition {
  Id stat;
  double amount = 0;
  std::vector<ValueModifier> modifiers(const ModifierContext&) const override {
    return {ValueModifier::flat(stat, amount)};
  }
};

// The player with a wheel of 10 holding A (capacity 3, weight 2), and B
// (capacity 4, weight 5) owned beside; statuses of flat terms on atk and on
// each stat the measures read, for the changes to apply.
struct MeasuredBattle {
  MeasuredBattle() : a(b.action("A")), other(b.action("B")) {
    a.base_capacity = 3;
    a.weight = 2;
    other.base_capacity = 4;
    other.weight = 5;
    for (const auto& [id, stat, amount] : {std::tuple<const char*, const char*, double>{"S.atk", "atk", 50},
                                           {"S.capacity", "action_capacity", 2},
                                           {"S.weight", "action_weight", 1}}) {
      FlatTermStatus& status = b.f.content.define<FlatTermStatus>(id);
      status.stat = stat;
      status.amount = amount;
    }
    b.f.content.define<EnemyDefinition>("E.body").actions = {"A"};
    GameEngine& engine = b.start();
    engine.state.loadout = {"A"};
    b.actor("player").stats.base.set("roulette_capacity", 10);
    engine.rebuild();
  }
  void apply(Id status) {
    b.f.apply_status(status);
    b.f.engine().rebuild();
  }
  PlayerMeasures measure(Id action = "A") {
    return player_measures(b.f.engine(), *b.f.engine().registry.find_as<ActionDefinition>(action));
  }
  Battle b;
  ScriptedAction& a;
  ScriptedAction& other;
};

struct MeasureChange {
  const char* name;
  std::function<void(MeasuredBattle&)> change;
  bool kept;
  double free_capacity, weight;
};

std::vector<MeasureChange> measure_changes() {
  return {
      {"nothing", [](MeasuredBattle&) {}, true, 7, 2},
      {"a term on a stat they do not read", [](MeasuredBattle& m) { m.apply("S.atk"); }, true, 7, 2},
      {"the wheel's size",
       [](MeasuredBattle& m) {
         m.b.actor("player").stats.base.set("roulette_capacity", 12);
         m.b.f.engine().rebuild();
       },
       false, 9, 2},
      {"a term on the capacity", [](MeasuredBattle& m) { m.apply("S.capacity"); }, false, 5, 2},
      {"a term on the weight", [](MeasuredBattle& m) { m.apply("S.weight"); }, false, 7, 3},
      {"the loadout", [](MeasuredBattle& m) { m.b.f.engine().state.loadout.push_back("B"); }, false, 3, 2},
      {"a body whose action takes no room",
       [](MeasuredBattle& m) {
         m.b.actor("player").body_id = "E.body";
         m.b.f.engine().rebuild();
       },
       false, 10, 2},
      {"another action weighed first", [](MeasuredBattle& m) { EXPECT_EQ(m.measure("B").weight, 5); }, true, 7,
       2},
  };
}

// The wheel measures a capture reads are taken over while the sheet's reads
// of them, the loadout and the build's actions stand, and read anew when one
// moved. Trusted, so that a keep that holds too long shows in the values.
TEST(Executions, TheWheelMeasuresAreKeptWhileWhatTheyReadStands) {
  for (const MeasureChange& c : measure_changes()) {
    SCOPED_TRACE(c.name);
    MeasuredBattle m;
    testing_support::UncheckedHoldings trusted;
    const PlayerMeasures first = m.measure();
    EXPECT_EQ(first.free_capacity, 7);
    EXPECT_EQ(first.weight, 2);
    c.change(m);
    const PlayerMeasures after = m.measure();
    EXPECT_EQ(after.kept, c.kept);
    EXPECT_EQ(after.free_capacity, c.free_capacity);
    EXPECT_EQ(after.weight, c.weight);
    EXPECT_TRUE(m.measure().kept);
  }
}

// The measures kept are of one commit of the registry: the same registry
// committed again, its action weighing and taking more, is measured afresh.
TEST(Executions, TheWheelMeasuresAreReadAnewAfterTheRegistryIsCommittedAgain) {
  ContentRegistry registry;
  auto commit = [&registry](double weight, int64_t capacity) {
    std::vector<std::unique_ptr<ContentDefinition>> made;
    auto action = std::make_unique<ActionDefinition>();
    action->id = Id("A");
    action->weight = weight;
    action->base_capacity = capacity;
    made.push_back(std::move(action));
    registry.commit(std::move(made));
    return registry.find_as<ActionDefinition>(Id("A"));
  };
  const ActionDefinition* first = commit(2, 3);
  GameEngine engine(registry, 11);
  engine.state.loadout = {"A"};
  engine.state.player().stats.base.set("roulette_capacity", 10);
  engine.rebuild();
  testing_support::UncheckedHoldings trusted;
  EXPECT_EQ(player_measures(engine, *first).weight, 2);
  EXPECT_TRUE(player_measures(engine, *first).kept);
  const PlayerMeasures after = player_measures(engine, *commit(5, 4));
  EXPECT_FALSE(after.kept);
  EXPECT_EQ(after.weight, 5);
  EXPECT_EQ(after.free_capacity, 6);
}

// Executions between the changes see the measures of their time in their
// context, and the run ends alike whether the measures are checked or trusted.
TEST(Executions, CapturesSeeTheWheelMeasuresOfTheirTimeTrustedAsVerified) {
  auto play = [] {
    MeasuredBattle m;
    std::vector<std::pair<double, double>> seen;
    for (ScriptedAction* action : {&m.a, &m.other})
      action->on_steps = [&seen](const ActionContext& c) {
        seen.emplace_back(c.free_capacity, c.action_weight);
        return ActionSteps();
      };
    m.b.execute();
    m.b.execute("B");
    m.apply("S.atk");
    m.b.execute();
    m.apply("S.weight");
    m.b.execute();
    m.b.f.engine().state.loadout.push_back("B");
    m.b.execute();
    return std::make_pair(seen, encode_value(m.b.f.engine().capture_checkpoint()));
  };
  ASSERT_TRUE(GameState::verify_holdings);
  const auto verified = play();
  EXPECT_EQ(verified.first, (std::vector<std::pair<double, double>>{{7, 2}, {7, 5}, {7, 2}, {7, 3}, {3, 3}}));
  testing_support::UncheckedHoldings unchecked;
  const auto trusted = play();
  EXPECT_EQ(trusted.first, verified.first);
  EXPECT_TRUE(trusted.second == verified.second);
}

}  // namespace
}  // namespace wf::action_executor_test
