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

#include <memory>
#include <string>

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
  // Each chapter's roadside experience enemy: 252 and 600 experience.
  static inline const Id FIRST_CHAPTER_ENEMY{"enemy.bridge_archer"};
  static inline const Id SECOND_CHAPTER_ENEMY{"enemy.bronze_watcher"};

  ContentHarness h;
  std::string uid;

  // Before open(): the steps already walked in the region.
  int64_t completed_steps = 0;

  // Starts the run in the event's chapter at its location and opens the event.
  GameEngine& open(Id event) {
    const bool second = event.str().starts_with("event.roadside.s2_");
    RegionDefinition& region = h.fixture().content.define<RegionDefinition>(REGION);
    region.roadside_experience_enemy_id = second ? SECOND_CHAPTER_ENEMY : FIRST_CHAPTER_ENEMY;
    region.boss_id = region.roadside_experience_enemy_id;
    region.stage = second ? 2 : 1;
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

  // One command through the table, run to its end when accepted.
  Err command(const char* op, Array args = {}) {
    const Err code =
        GameCommand::execute(h.engine(), GameCommand::make(op, std::move(args)), *CommandTable::standard())
            .error;
    if (code == Err::OK) h.fixture().run();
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

}  // namespace wf::fixtures
