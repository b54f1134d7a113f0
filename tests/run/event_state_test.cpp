/*
 * Checks that the state of a run's events survives being written to a record and read back, and
 * that discarding and tagging events touch only what belongs to them. The record tests build a
 * state by hand, write it, load it into a second state and compare, then damage copies of the
 * record to see them refused. The discard test works on a started engine, because slots, waiting
 * list and merchants refer to an instance by uid. The last test follows an event's values into the
 * effects it hands out.
 */
#include "run/event_state.h"

#include <gtest/gtest.h>

#include "fixtures/engine_fixture.h"
#include "model/records/resource_request.h"
#include "run/event_controller.h"
#include "run/event_reward_context.h"

namespace wf {
namespace {

// Sets just the uid, definition and node, and leaves the other fields at their defaults. Each call
// makes a new object, so a test can tell instances apart by pointer.
std::shared_ptr<EventInstance> event(const std::string& uid, Id definition = "event.road") {
  auto made = std::make_shared<EventInstance>();
  made->uid = uid;
  made->definition_id = definition;
  made->node = "start";
  return made;
}

TEST(Events, TheRecordNeedsEveryKeyAndKeepsInstancesInOrder) {
  EventState fresh;
  const Value empty = fresh.to_record();
  // A free slot is written as an empty string, so the list keeps its five positions even when
  // nothing is placed.
  EXPECT_EQ(empty["slots"], Value(Array{"", "", "", "", ""}));

  EventState state;
  // The uids run from high to low on purpose: a loader that sorted them would put i00000003 first
  // and fail the check on instances[0] below.
  state.instances = {event("i00000009"), event("i00000003", "event.inn")};
  state.instances[0]->progress = {{"visits", 2}};
  state.instances[0]->choice_history = {"talk"};
  state.instances[1]->last_progress_payment = {
      Dict{{"source_uid", "i00000001"}, {"key", "charge"}, {"amount", 2.0}, {"balance_after", 1.0}}};
  state.slots[1] = "i00000009";
  // A slot may hold this marker, which is the uid of neither instance, and the record must still
  // load.
  state.slots[4] = EventState::BOSS_ENTRY;
  state.waiting = {"i00000003"};
  state.flags.set("gate", true);
  state.offered.set("event.road", 1);
  state.choices = {Dict{{"event_id", "event.road"}, {"node", "start"}, {"choice", "talk"}}};
  const Value record = state.to_record();
  EventState back;
  ASSERT_EQ(EventState::from_record(record, back), Err::OK);
  EXPECT_EQ(back.to_record(), record);
  ASSERT_EQ(back.instances.size(), 2u);
  EXPECT_EQ(back.instances[0]->uid, "i00000009");
  EXPECT_EQ(back.find("i00000003")->definition_id, Id("event.inn"));

  // Removes one top-level key at a time. A missing key is an error and is not filled with a
  // default.
  for (const auto& [key, value] : record.as_dict()) {
    SCOPED_TRACE(key.text());
    Value missing = record;
    missing.as_dict().erase(key);
    EXPECT_EQ(EventState::from_record(missing, back), Err::INVALID_DATA);
  }
  // The same rule holds one level down, for the keys of an instance.
  for (const auto& [key, value] : record["instances"].as_array()[0].as_dict()) {
    SCOPED_TRACE(key.text());
    Value missing = record;
    missing.as_dict().at("instances").as_array()[0].as_dict().erase(key);
    EXPECT_EQ(EventState::from_record(missing, back), Err::INVALID_DATA);
  }
  Value twice = record;
  // Both entries now have the uid i00000009, and the waiting i00000003 has no instance left.
  twice.as_dict().at("instances").as_array()[1] = record["instances"].as_array()[0];
  EXPECT_EQ(EventState::from_record(twice, back), Err::INVALID_DATA);
  Value four = record;
  four.as_dict().at("slots").as_array().pop_back();
  EXPECT_EQ(EventState::from_record(four, back), Err::INVALID_DATA);
}

// The written list of choices is kept between records: each record still
// holds the choices as they are, however they changed since the last.
TEST(Events, EachRecordHoldsTheChoicesAsTheyAreNow) {
  auto choice = [](const char* id) {
    return Dict{{"event_id", "event.road"}, {"node", "start"}, {"choice", id}};
  };
  auto written = [](const EventState& state) { return state.to_record()["choices"]; };
  EventState state;
  state.add_choice(choice("talk"));
  EXPECT_EQ(written(state), Value(Array{choice("talk")}));
  state.add_choice(choice("leave"));
  EXPECT_EQ(written(state), Value(Array{choice("talk"), choice("leave")}));
  // Edits an entry in place, without add_choice and without changing the length, so neither of
  // those can be the only sign that the kept list is stale.
  state.choices[0].as_dict().set("choice", "fight");
  EXPECT_EQ(written(state), Value(Array{choice("fight"), choice("leave")}));

  EventState back;
  ASSERT_EQ(EventState::from_record(state.to_record(), back), Err::OK);
  EXPECT_EQ(written(back), written(state));
  back.add_choice(choice("rest"));
  EXPECT_EQ(written(back), Value(Array{choice("fight"), choice("leave"), choice("rest")}));
  EXPECT_EQ(written(state).as_array().size(), 2u) << "a loaded copy writes on its own";
}

TEST(Events, DiscardingEmptiesOnlyItsOwnPlaces) {
  fixtures::EngineFixture f;
  GameEngine& engine = f.start();
  EventState& events = engine.state.events;
  events.instances = {event("i1"), event("i2"), event("i3")};
  events.slots = {"i1", "i2", "", "", ""};
  events.waiting = {"i3"};
  events.active_uid = "i2";
  engine.state.merchants.resize(2);
  engine.state.merchants[0].uid = "m1";
  engine.state.merchants[0].event_uid = "i2";
  engine.state.merchants[1].uid = "m2";
  engine.state.merchants[1].event_uid = "i1";

  EventController::discard_instance(engine, "i3");
  EXPECT_EQ(events.slots[0], "i1");
  EXPECT_EQ(events.slots[1], "i2");
  EXPECT_TRUE(events.waiting.empty());
  // i2 stands in slot 1 and is the event of merchant m1. Both go with it, so m2 moves up to index
  // 0 of the merchants.
  EventController::discard_instance(engine, "i2");
  EXPECT_EQ(events.slots[0], "i1");  // no shifting
  EXPECT_EQ(events.slots[1], "");
  EXPECT_EQ(events.active_uid, "i2");  // the caller's to clear
  ASSERT_EQ(events.instances.size(), 1u);
  ASSERT_EQ(engine.state.merchants.size(), 1u);
  EXPECT_EQ(engine.state.merchants[0].uid, "m2");
}

TEST(Events, AnEventsEffectTreeCarriesItsContextAndReason) {
  auto road = event("i1");
  road->reward_luck_success = true;
  road->outcome_multiplier = 1.5;
  EffectRef gold = RuleEffect::gold(10);
  EffectRef check = RuleEffect::luck_check(50, "luck", {}, {gold});
  EffectRef heal = RuleEffect::resource_change(ResourceRequest(5, "hp"));
  // Only check and heal are passed in. The gold effect sits inside check, so its tag below shows
  // that nested effects are reached too.
  EventController::tag_event_effects({check, heal}, road);
  road->reward_luck_success = false;  // later changes reach only the live instance

  EXPECT_EQ(gold->reason, Id("event"));
  EXPECT_EQ(gold->parameters.at("noncombat"), Value(true));
  ASSERT_TRUE(heal->resource_request);
  EXPECT_EQ(heal->resource_request->reason, Id("event"));
  EXPECT_EQ(heal->resource_request->details.at("event_id"), Value("event.road"));
  for (const EffectRef& effect : {check, gold, heal}) {
    ASSERT_TRUE(effect->event_context);
    EXPECT_EQ(effect->event_context, check->event_context);  // one context for the batch
  }
  // The flag was copied when the effects were tagged and stays true, while the event pointer still
  // leads to the live instance.
  EXPECT_TRUE(check->event_context->luck_success);
  EXPECT_EQ(check->event_context->outcome_multiplier, 1.5);
  EXPECT_EQ(check->event_context->event, road);
}

}  // namespace
}  // namespace wf
