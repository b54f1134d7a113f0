#include "rival/event_policy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_engine.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/shipped_catalog.h"
#include "model/definitions/battle_event_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/event_choice.h"
#include "model/definitions/event_definition.h"
#include "model/definitions/event_node.h"
#include "model/definitions/merchant_definition.h"
#include "model/definitions/merchant_event_definition.h"
#include "platform/rng.h"
#include "platform/value.h"
#include "rival/rival_autopilot.h"
#include "rival/rival_simulator.h"
#include "run/event_instance.h"
#include "run/run_controller.h"
#include "run/run_history.h"
#include "session/game_command.h"

namespace wf {
namespace {

using fixtures::EngineFixture;

// One page "start" with the choices "go" (advances the journey), "stay" and "flee".
struct PagedEvent : EventDefinition {
  PagedEvent() {
    EventChoiceRef go = EventChoice::make("go", "上路");
    go->advances_journey = true;
    nodes.insert({Id("start"), EventNode::make("路口", {go, EventChoice::make("stay", "停留"),
                                                        EventChoice::make("flee", "逃走")})});
  }
};

Value choices_view(std::vector<std::pair<const char*, bool>> choices, bool allow_leave) {
  Array list;
  for (const auto& [id, available] : choices) list.push_back(Dict{{"id", id}, {"available", available}});
  return Dict{{"choices", std::move(list)}, {"allow_leave", allow_leave}};
}

Value entry(const char* id, const char* uid, const char* category = "event") {
  return Dict{{"kind", "event"}, {"category", category}, {"uid", uid}, {"id", id}};
}

Value command(const char* op, const std::string& arg) { return GameCommand::make(op, {arg}); }

// Three merchants of the named kinds and one other, a merchant event for
// each, a battle event, an ordinary one, a potion, a supply that does not
// heal, a blade and the potion-growing talent.
struct Policy : ::testing::Test {
  Policy() {
    f.content.define<PagedEvent>("story.stage1.step10");
    f.content.define<PagedEvent>("event.crossroads");
    for (const char* merchant : {EventPolicy::EQUIPMENT, EventPolicy::APOTHECARY, EventPolicy::SCROLLWRIGHT,
                                 "merchant.other"}) {
      f.content.define<MerchantDefinition>(merchant);
      f.content.define<MerchantEventDefinition>(std::string("event.") + merchant).merchant_id = merchant;
    }
    f.content.define<BattleEventDefinition>("event.wolves");
    ConsumableDefinition& potion = f.content.define<ConsumableDefinition>("item.potion");
    potion.recovery_resources = {"hp"};
    potion.shop_price = 10.0;
    potion.shop_stock = 3;
    ConsumableDefinition& bandage = f.content.define<ConsumableDefinition>("item.bandage");
    bandage.shop_price = 4.0;
    bandage.shop_stock = 1;
    EquipmentDefinition& blade = f.content.define<EquipmentDefinition>("item.blade");
    blade.shop_price = 20.0;
    blade.shop_stock = 1;
    f.content.talent({.id = "T140"});
  }
  GameEngine& start(int64_t stage = 1, double gold = 0.0) {
    GameEngine& engine = f.start(7);
    engine.state.journey.stage = stage;
    engine.state.player().gold = gold;
    return engine;
  }
  void activate(const char* definition) {
    auto instance = std::make_shared<EventInstance>();
    instance->uid = "e1";
    instance->definition_id = definition;
    instance->node = "start";
    f.engine().state.events.instances.push_back(instance);
    f.engine().state.events.active_uid = "e1";
  }
  Value owned() { return f.engine().view().as_dict().at("owned"); }
  // A generator state whose roll has this remainder by 100.
  void roll_remainder(int64_t remainder) {
    GameEngine& engine = f.engine();
    for (int64_t state = 0;; ++state) {
      engine.rng.set_state(state);
      if (EventPolicy::roll(engine) % EventPolicy::ODDS_MODULUS == remainder) return;
    }
  }
  EngineFixture f;
};

TEST_F(Policy, ChoosesFleeOnlyInTheFirstStagesStoryAndOtherwiseTheFirstAvailableChoice) {
  struct Case {
    const char* name;
    const char* event;
    int64_t stage;
    Value view;
    int64_t completed, target;
    Value expected;
  };
  const Value all = choices_view({{"stay", true}, {"go", true}, {"flee", true}}, true);
  const std::vector<Case> cases = {
      {"flee in the story", "story.stage1.step10", 1, all, 0, 5, command("choice", "flee")},
      {"the story on stage 2", "story.stage1.step10", 2, all, 0, 5, command("choice", "stay")},
      {"flee not available", "story.stage1.step10", 1,
       choices_view({{"flee", false}, {"stay", false}, {"go", true}}, true), 0, 5, command("choice", "go")},
      {"another event", "event.crossroads", 1, all, 0, 5, command("choice", "stay")},
      {"advancing at target waits", "event.crossroads", 1,
       choices_view({{"go", true}, {"stay", true}}, true), 5, 5, Dict()},
      {"advancing below target", "event.crossroads", 1, choices_view({{"go", true}, {"stay", true}}, true), 4,
       5, command("choice", "go")},
      {"nothing available, may leave", "event.crossroads", 1, choices_view({{"go", false}}, true), 0, 5,
       GameCommand::make("leave")},
      {"nothing available, may not leave", "event.crossroads", 1, choices_view({{"go", false}}, false), 0, 5,
       Dict()},
  };
  GameEngine& engine = start();
  activate("story.stage1.step10");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.state.events.instances.back()->definition_id = c.event;
    engine.state.journey.stage = c.stage;
    engine.state.completed_steps = c.completed;
    EXPECT_EQ(EventPolicy::choice(engine, c.view, c.target), c.expected);
  }
}

TEST_F(Policy, MerchantsAreNeededByWhatTheRivalHoldsAndBoughtThisStage) {
  GameEngine& engine = start(1, 100.0);
  EXPECT_TRUE(EventPolicy::needs_merchant(engine, EventPolicy::EQUIPMENT, owned()));
  EXPECT_TRUE(EventPolicy::needs_merchant(engine, EventPolicy::SCROLLWRIGHT, owned()));
  EXPECT_TRUE(EventPolicy::needs_merchant(engine, EventPolicy::APOTHECARY, owned()));
  EXPECT_FALSE(EventPolicy::needs_merchant(engine, "merchant.other", owned()));
  // Bought at the roadside in this stage, not in another.
  engine.state.history.rival_purchases.set(RunHistory::purchase_key(1, EventPolicy::EQUIPMENT), true);
  EXPECT_FALSE(EventPolicy::needs_merchant(engine, EventPolicy::EQUIPMENT, owned()));
  engine.state.journey.stage = 2;
  EXPECT_TRUE(EventPolicy::needs_merchant(engine, EventPolicy::EQUIPMENT, owned()));
  // Any equipment held that is not dormant.
  f.own("item.blade")->location = ContentInstance::Location::DORMANT;
  EXPECT_TRUE(EventPolicy::needs_merchant(engine, EventPolicy::EQUIPMENT, owned()));
  f.own("item.blade");
  EXPECT_FALSE(EventPolicy::needs_merchant(engine, EventPolicy::EQUIPMENT, owned()));
  // Three potions in hand still want the fourth; the bandage heals nothing.
  f.own("item.potion")->quantity = 3;
  f.own("item.bandage")->quantity = 5;
  EXPECT_EQ(EventPolicy::healing_count(engine, owned()), 3);
  EXPECT_TRUE(EventPolicy::needs_merchant(engine, EventPolicy::APOTHECARY, owned()));
  f.own("item.potion");
  EXPECT_FALSE(EventPolicy::needs_merchant(engine, EventPolicy::APOTHECARY, owned()));
}

TEST_F(Policy, AVisitIsAffordableWhenTheGoldCoversTheTwoCheapestUnits) {
  struct Case {
    const char* merchant;
    bool healing_only;
    double gold;
    bool affordable;
  };
  // The apothecary: bandage 4 once (stock 1), potion 10 twice: 4 + 10.
  // Healing only: the potion twice, 20. The roadside merchant has one blade:
  // a single unit is never enough. The scrollwright sells no scroll here.
  const std::vector<Case> cases = {
      {EventPolicy::APOTHECARY, false, 14.0, true},  {EventPolicy::APOTHECARY, false, 13.0, false},
      {EventPolicy::APOTHECARY, true, 20.0, true},   {EventPolicy::APOTHECARY, true, 19.0, false},
      {EventPolicy::EQUIPMENT, false, 1000.0, false}, {EventPolicy::SCROLLWRIGHT, false, 1000.0, false},
      {"merchant.missing", false, 1000.0, false},
  };
  GameEngine& engine = start();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.merchant) + " " + std::to_string(c.gold));
    engine.state.player().gold = c.gold;
    EXPECT_EQ(EventPolicy::can_afford_visit(engine, c.merchant, c.healing_only), c.affordable);
  }
  // Past its stages the potion is off the shelves.
  engine.state.journey.stage = 3;
  engine.state.player().gold = 1000.0;
  EXPECT_FALSE(EventPolicy::can_afford_visit(engine, EventPolicy::APOTHECARY));
}

TEST_F(Policy, NeedsAndThePotionSeekerComeBeforeTheOdds) {
  const Value entries = Array{Dict(), entry("event.wolves", "u1", "battle"), entry("event.crossroads", "u2"),
                              entry("event.merchant.apothecary", "u3", "merchant"), Dict{{"kind", "boss"}}};
  const Value apothecary = command("event", "u3");
  GameEngine& engine = start(1, 20.0);
  const InstanceRef potions = f.own("item.potion");
  // Needed (3 potions) and affordable (4 + 10): a priority.
  potions->quantity = 3;
  EXPECT_EQ(EventPolicy::entry(engine, entries, engine.view()), apothecary);
  engine.state.player().gold = 13.0;
  EXPECT_NE(EventPolicy::entry(engine, entries, engine.view()), apothecary);
  // Four held: not needed, but a seeker goes while two potions are affordable.
  potions->quantity = 4;
  engine.state.player().gold = 20.0;
  EXPECT_NE(EventPolicy::entry(engine, entries, engine.view()), apothecary);
  f.own("T140");
  engine.rebuild();
  ASSERT_TRUE(EventPolicy::potion_seeker(engine));
  for (int64_t state : {0, 1, 2, 3}) {
    engine.rng.set_state(state);
    EXPECT_EQ(EventPolicy::entry(engine, entries, engine.view()), apothecary);
  }
  engine.state.player().gold = 19.0;
  EXPECT_NE(EventPolicy::entry(engine, entries, engine.view()), apothecary);
}

TEST_F(Policy, TheRollPutsBattlesFirstByTheStage) {
  struct Case {
    int64_t stage, remainder;
    const char* opened;
  };
  const std::vector<Case> cases = {{1, 85, "u1"}, {1, 50, "u2"}, {2, 85, "u2"}, {2, 50, "u1"}, {3, 79, "u1"},
                                   {3, 80, "u2"}, {1, 79, "u2"}, {1, 80, "u1"}};
  const Value entries = Array{entry("event.wolves", "u1", "battle"), entry("event.crossroads", "u2"),
                              entry("event.merchant.other", "u3", "merchant")};
  // An ordinary definition offered in the battle category is a battle.
  const Value by_category = Array{entry("event.crossroads", "u1", "battle"), entry("event.crossroads", "u2")};
  GameEngine& engine = start(1, 1000.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stage) + " " + std::to_string(c.remainder));
    engine.state.journey.stage = c.stage;
    roll_remainder(c.remainder);
    EXPECT_EQ(EventPolicy::entry(engine, entries, engine.view()), command("event", c.opened));
    EXPECT_EQ(EventPolicy::entry(engine, by_category, engine.view()), command("event", c.opened));
  }
}

TEST_F(Policy, FallsBackToTheOtherSideThenToMerchantsAndNeverToTheBoss) {
  struct Case {
    const char* name;
    Value entries;
    Value expected;
  };
  const Value boss = Dict{{"kind", "boss"}, {"name", "直面Boss"}};
  const std::vector<Case> cases = {
      {"only ordinary", Array{entry("event.crossroads", "u2"), boss}, command("event", "u2")},
      {"only a battle", Array{Dict(), entry("event.wolves", "u1", "battle")}, command("event", "u1")},
      {"a merchant not needed", Array{entry("event.merchant.other", "u3", "merchant"), boss},
       command("event", "u3")},
      {"the boss only", Array{Dict(), boss}, Dict()},
      {"nothing", Array{}, Dict()},
      {"not a list", Value(), Dict()},
  };
  GameEngine& engine = start(2, 0.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int64_t state : {0, 1, 2, 3, 4}) {
      engine.rng.set_state(state);
      EXPECT_EQ(EventPolicy::entry(engine, c.entries, engine.view()), c.expected);
    }
  }
  // Among several of one kind the roll picks one of them, the same every time.
  const Value battles = Array{entry("event.wolves", "a", "battle"), entry("event.wolves", "b", "battle"),
                              entry("event.wolves", "c", "battle")};
  std::vector<std::string> opened;
  for (int64_t state = 0; state < 40; ++state) {
    engine.rng.set_state(state);
    const Value answer = EventPolicy::entry(engine, battles, engine.view());
    EXPECT_EQ(answer, EventPolicy::entry(engine, battles, engine.view()));
    opened.push_back(answer.as_dict().at("args").as_array().at(0).as_string());
  }
  for (const char* uid : {"a", "b", "c"}) EXPECT_NE(std::count(opened.begin(), opened.end(), uid), 0) << uid;
}

// The roll is a fixed function of the run's position: saves made anywhere
// give the rival the same road.
TEST_F(Policy, TheRollIsAFixedHashOfThePositionAndAsksChangeNothing) {
  GameEngine& engine = start(1, 100.0);
  engine.rng.set_state(0);
  EXPECT_EQ(EventPolicy::roll(engine), 2237183364);
  engine.state.completed_steps = 1;
  EXPECT_NE(EventPolicy::roll(engine), 2237183364);
  const Value entries = Array{entry("event.wolves", "u1", "battle"), entry("event.crossroads", "u2"),
                              entry("event.merchant.apothecary", "u3", "merchant"),
                              entry("event.merchant.roadside", "u4", "merchant")};
  activate("story.stage1.step10");
  const Value event = choices_view({{"stay", true}, {"flee", true}}, true);
  Bytes before;
  engine.encode_checkpoint(before);
  const Rng generator = engine.rng;
  const Value first = EventPolicy::entry(engine, entries, engine.view());
  const Value chosen = EventPolicy::choice(engine, event, 9);
  EXPECT_EQ(EventPolicy::entry(engine, entries, engine.view()), first);
  EXPECT_EQ(EventPolicy::choice(engine, event, 9), chosen);
  Bytes after;
  engine.encode_checkpoint(after);
  EXPECT_EQ(before, after);
  EXPECT_EQ(engine.rng, generator);
}

// The rival's own road through the shipped catalog: every event choice and
// entry the policy answers is a command the run accepts.
TEST(EventPolicyShipped, EveryAnswerIsACommandTheRunAccepts) {
  int64_t asked = 0;
  for (const char* character : {"character.traveler", "character.ranger"}) {
    SCOPED_TRACE(character);
    GameEngine engine(fixtures::sturdy_shipped_catalog(), 5);
    const CommandTable& table = RivalSimulator::command_table();
    Value next = GameCommand::make("start", {character});
    bool from_policy = false;
    for (int i = 0; i < 600 && next.is_dict() && !next.as_dict().empty(); ++i) {
      const CommandResult result = GameCommand::execute(engine, next, table);
      // Another planner's command may be refused, which ends the rival's leg as well.
      if (!from_policy && result.error != Err::OK) break;
      ASSERT_EQ(result.error, Err::OK) << next.debug_text() << " " << result.details;
      while (engine.is_busy()) engine.pump();
      if (RunController::is_finished(engine)) break;
      const Value view = engine.view();
      const Value& events = view.as_dict().at("events");
      const Value& current = events.as_dict().at("current");
      const bool open = current.is_dict() && !current.as_dict().empty();
      next = RivalAutopilot::next_command(engine, 1000);
      const Value answer = open ? EventPolicy::choice(engine, current, 1000)
                                : EventPolicy::entry(engine, events.as_dict().at("entries"), view);
      from_policy = answer.is_dict() && !answer.as_dict().empty() && next == answer;
      asked += from_policy;
    }
  }
  EXPECT_GT(asked, 20);
}

}  // namespace
}  // namespace wf
