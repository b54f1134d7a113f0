// A roadside event of the game met on the road: a small region of its chapter
// (the chapter's roadside experience enemy, 40 steps, the event's location),
// the event offered and opened by the "event" command, options taken by the
// "choice" command, all on the harness's player.
//
//   RoadsideVisit visit;
//   visit.h.player_stats.set("luck", 100);  // every luck check passes
//   visit.open("event.roadside.wagon");
//   visit.choose("option_1");
//   EXPECT_EQ(visit.page(), Id("ev_wagon_res_a1"));
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/definitions/event_definition.h"
#include "model/definitions/region_definition.h"
#include "run/event_controller.h"
#include "run/event_offers.h"
#include "run/journey_controller.h"
#include "session/game_command.h"
#include "support/content_harness.h"

namespace wf::fixtures {

class RoadsideVisit {
 public:
  static inline const Id REGION{"region.test_roadside"};
  // Each chapter's roadside experience enemy: 252, 600, 1148 and 1890 experience.
  static inline const Id FIRST_CHAPTER_ENEMY{"enemy.bridge_archer"};
  static inline const Id SECOND_CHAPTER_ENEMY{"enemy.bronze_watcher"};
  static inline const Id THIRD_CHAPTER_ENEMY{"enemy.blind_cave_fish"};
  static inline const Id FOURTH_CHAPTER_ENEMY{"enemy.star_mite"};

  // 1 to 4: the later chapters' events are named "s2_", "s3_", "s4_".
  static int chapter_of(Id event) {
    for (int chapter = 2; chapter <= 4; ++chapter)
      if (event.str().starts_with("event.roadside.s" + std::to_string(chapter) + "_")) return chapter;
    return 1;
  }

  ContentHarness h;
  std::string uid;

  // Before open(): the steps already walked in the region.
  int64_t completed_steps = 0;

  // Starts the run in the event's chapter at its location and opens the event.
  GameEngine& open(Id event) {
    const int chapter = chapter_of(event);
    const Id enemies[] = {FIRST_CHAPTER_ENEMY, SECOND_CHAPTER_ENEMY, THIRD_CHAPTER_ENEMY,
                          FOURTH_CHAPTER_ENEMY};
    RegionDefinition& region = h.fixture().content.define<RegionDefinition>(REGION);
    region.roadside_experience_enemy_id = enemies[chapter - 1];
    region.boss_id = region.roadside_experience_enemy_id;
    region.stage = chapter;
    region.random_event_chance = 0.0;
    GameEngine& engine = h.start();
    JourneyController::enter_region(engine, REGION);
    h.fixture().run();
    engine.state.journey.location_id = definition(event).location_ids.front();
    engine.state.journey.completed_steps = completed_steps;
    uid = EventOffers::offer(engine, event);
    EXPECT_FALSE(uid.empty());
    EXPECT_EQ(command("event", {uid}), Err::OK);
    return engine;
  }

  const EventDefinition& definition(Id event) {
    const auto* found = h.fixture().content.registry().find_as<EventDefinition>(event);
    EXPECT_NE(found, nullptr) << event.str();
    return *found;
  }

  // One command through the table, run to its end when accepted; a talent
  // draw it opened is put away.
  Err command(const char* op, Array args = {}) {
    const Err code =
        GameCommand::execute(h.engine(), GameCommand::make(op, std::move(args)), *CommandTable::standard())
            .error;
    if (code == Err::OK) {
      h.fixture().run();
      h.put_away_draw();
    }
    EXPECT_EQ(h.engine().error_message, "");
    return code;
  }
  Err choose(Id option) { return command("choice", {option}); }

  // The open event's page, or empty once it has completed.
  Id page() {
    const std::shared_ptr<EventInstance> instance = h.engine().state.events.find(uid);
    return instance ? instance->node : Id();
  }
  bool completed() { return h.engine().state.events.find(uid) == nullptr; }
  Value current() { return EventOffers::view(h.engine())["current"]; }
  // The option of the current page, as the interface is shown it.
  Value option(Id key) {
    const Value view = current();
    for (const Value& choice : view["choices"].as_array())
      if (choice["id"] == Value(key)) return choice;
    ADD_FAILURE() << "no option " << key.str();
    return Value();
  }
  double stat(const char* name) { return h.stat(PLAYER, Id(name)); }
};

// A player on the road, with small stats a test may change before open(),
// and what the tests read of it.
struct Road {
  Road() {
    visit.h.player_stats = {{"hp_max", 1000},
                            {"mp_max", 300},
                            {"atk", 100},
                            {"armor", 100},
                            {"inventory_slots", 20},
                            {"equipment_slots", 4},
                            {"roulette_capacity", 10},
                            {"player_chain_limit", 1}};
  }
  // The player's stat before open(); every luck check passes (1) or fails (-1).
  void set(const char* stat, double value) { visit.h.player_stats.set(Id(stat), value); }
  void luck(int sign) { set("luck", 100.0 * sign); }

  GameEngine& engine() { return visit.h.engine(); }
  ActorState& player() { return engine().state.player(); }
  double hp() { return visit.h.hp(PLAYER); }
  double mp() { return visit.h.mp(PLAYER); }
  double gold() { return engine().state.gold(); }
  // Owned pieces of the item, over all its stacks.
  int64_t held(Id item) {
    int64_t count = 0;
    for (const InstanceRef& instance : engine().state.owned_instances())
      if (instance->definition_id == item) count += instance->quantity;
    return count;
  }
  // The uid of the item's first owned instance, or empty.
  std::string uid_of(Id item) {
    for (const InstanceRef& instance : engine().state.owned_instances())
      if (instance->definition_id == item) return instance->uid;
    return {};
  }
  // The current page's text, as the interface shows it.
  std::string text() { return visit.current()["text"].as_string(); }
  // Takes the option, then the page's continue, which completes the event.
  void take(Id option, Id page) {
    ASSERT_EQ(visit.choose(option), Err::OK);
    ASSERT_EQ(visit.page(), page);
    ASSERT_EQ(visit.choose("continue"), Err::OK);
    EXPECT_TRUE(visit.completed());
  }
  double experience_gained() { return engine().state.total_experience; }
  // The option's cost in mp or gold is shown and must be payable: one short it
  // is refused with nothing paid and the page kept; with exactly the amount it
  // is taken and paid whole.
  void pay_exactly(Id option, const char* resource, double cost) {
    double& held = std::string_view(resource) == "mp" ? player().mp : player().gold;
    const Id before = visit.page();
    for (const double balance : {cost - 1, cost}) {
      held = balance;
      EXPECT_DOUBLE_EQ(visit.option(option)["costs"][resource].as_real(), cost);
      EXPECT_EQ(visit.option(option)["available"], Value(balance >= cost));
    }
    held = cost - 1;
    EXPECT_EQ(visit.choose(option), Err::NOT_ENOUGH);
    EXPECT_EQ(visit.page(), before);
    EXPECT_DOUBLE_EQ(held, cost - 1);
    held = cost;
    ASSERT_EQ(visit.choose(option), Err::OK);
    EXPECT_DOUBLE_EQ(held, 0);
  }

  RoadsideVisit visit;
};

// The registered roadside events named with one of the prefixes and none of
// the exclusions, in id order.
inline std::vector<Id> roadside_events(const std::vector<std::string>& prefixes,
                                       const std::vector<std::string>& excluded = {}) {
  Road census;
  std::vector<Id> events;
  for (Id id : census.visit.h.fixture().content.registry().ids()) {
    auto named = [&id](const std::string& prefix) { return id.str().starts_with(prefix); };
    if (std::any_of(prefixes.begin(), prefixes.end(), named) &&
        std::none_of(excluded.begin(), excluded.end(), named))
      events.push_back(id);
  }
  return events;
}

// Every option of the event, its checks passed and failed, with a weapon and
// 5000 gold at hand: each page applies its effects without failing the run and
// the event completes, or stands at its fight. prepare sets the road up before
// the event opens, knowing whether the checks should pass (luck is set already).
inline void walk_every_option(Id event, const std::function<void(Road&, bool passed)>& prepare) {
  for (int sign : {1, -1})
    for (size_t option = 0;; ++option) {
      Road road;
      road.luck(sign);
      prepare(road, sign > 0);
      road.visit.open(event);
      road.visit.h.equip("item.roadside.ruby_greatsword");
      road.player().gold = 5000;
      // An intro page leads to the options by its only choice.
      if (road.visit.current()["choices"].as_array().size() == 1) {
        ASSERT_EQ(road.visit.choose("continue"), Err::OK);
      }
      const Value view = road.visit.current();
      const Array& choices = view["choices"].as_array();
      if (option >= choices.size()) break;
      const Id key = choices[option]["id"].as_id();
      SCOPED_TRACE(event.str() + " " + key.str() + (sign > 0 ? " passed" : " failed"));
      ASSERT_EQ(road.visit.choose(key), Err::OK);
      bool fighting = false;
      for (int page = 0; page < 3 && !road.visit.completed(); ++page) {
        const Value at = road.visit.current();
        const Id next = at["choices"].as_array().front()["id"].as_id();
        fighting = next == Id("fight");
        if (fighting) break;
        ASSERT_EQ(road.visit.choose(next), Err::OK);
      }
      EXPECT_EQ(road.engine().error_message, "");
      EXPECT_TRUE(road.visit.completed() || fighting);
    }
}

}  // namespace wf::fixtures
