/*
 * Checks how journey and history state turn into records and back, how clears are counted over
 * several regions, and in what order a step does its work. The first three tests need no engine:
 * they fill a state, convert it, damage the record and expect INVALID_DATA or a fixed reading.
 * JourneyState keeps one live region and an archive of visited ones, so the order of archiving and
 * loading matters. The last test runs one step in an engine and listens through a scripted talent
 * and status.
 */
#include "run/journey_state.h"

#include <gtest/gtest.h>

#include "battle/status_rules.h"
#include "fixtures/engine_fixture.h"
#include "model/records/game_fact.h"
#include "platform/value_json.h"
#include "run/run_history.h"
#include "run/run_step.h"
#include "support/round_trip.h"

namespace wf {
namespace {

TEST(Journey, TheRecordHoldsEveryKeyAndNeedsEveryKey) {
  JourneyState journey;
  journey.phase = JourneyState::Phase::BOSS;
  journey.region_id = "region.hills";
  journey.stage = 2;
  journey.experienced = {"trade", "battle"};
  journey.location_title = "山口";
  // Archives the live region first, so that the regions entry is not empty and the round trip
  // covers a nested region record as well.
  journey.archive_current();
  const Value record = journey.to_record();
  const std::vector<std::string> keys = keys_of(record);
  // The comparison is between vectors, so it fixes the order of the keys as well as their names. A
  // new field has to be added here too.
  EXPECT_EQ(keys, (std::vector<std::string>{"stage",
                                            "previous_region",
                                            "clear_count",
                                            "phase",
                                            "region_id",
                                            "default_steps",
                                            "remaining_steps",
                                            "completed_steps",
                                            "route_steps",
                                            "pending_advance",
                                            "boss_available",
                                            "nonboss_advances",
                                            "advance_start_free_slots",
                                            "experienced",
                                            "experience_step",
                                            "entry_level",
                                            "location_id",
                                            "location_title",
                                            "location_text",
                                            "regions",
                                            "pending_retrace"}));
  JourneyState back;
  ASSERT_EQ(JourneyState::from_record(record, back), Err::OK);
  EXPECT_TRUE(back == journey);
  EXPECT_EQ(back.to_record(), record);

  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    // Works on a new copy each time, so exactly one key is missing per attempt.
    Value missing = record;
    missing.as_dict().erase(key);
    EXPECT_EQ(JourneyState::from_record(missing, back), Err::INVALID_DATA);
  }
  Value odd = record;
  odd.as_dict().set("stage", 3.0);  // integers by integer conversion
  ASSERT_EQ(JourneyState::from_record(odd, back), Err::OK);
  EXPECT_EQ(back.stage, 3);
  // One bad value for each kind of check: a number that is no phase, a list with an element of the
  // wrong type, and two fields of the wrong type altogether.
  for (const auto& [key, bad] : {std::pair{"phase", Value(6)},
                                 {"experienced", Value(Array{1})},
                                 {"regions", Value("x")},
                                 {"location_title", Value(1)}}) {
    SCOPED_TRACE(key);
    Value wrong = record;
    wrong.as_dict().set(key, bad);
    EXPECT_EQ(JourneyState::from_record(wrong, back), Err::INVALID_DATA);
  }
}

TEST(Journey, AReenteredRegionCountsItsClearsOnce) {
  JourneyState journey;
  journey.region_id = "region.a";
  journey.clear_count = 2;
  journey.archive_current();
  // Loading a blank region record clears the live part while the archive keeps region.a with its 2
  // clears. The total is then 1 live + 2 archived = 3.
  ASSERT_EQ(journey.load_current(JourneyState().current_record()), Err::OK);
  journey.region_id = "region.b";
  journey.clear_count = 1;
  EXPECT_EQ(journey.clears(), 3);
  // region.b must be archived before region.a is loaded over it, or its one clear would be lost.
  // Afterwards the total is 2 live + 1 archived; adding region.a's archived 2 as well would give
  // 5.
  journey.archive_current();
  ASSERT_EQ(journey.load_current(journey.regions.at("region.a").as_dict()), Err::OK);
  EXPECT_EQ(journey.region_id, Id("region.a"));
  EXPECT_EQ(journey.clears(), 3);  // a's live count, b's archived one
}

TEST(History, RecordClaimsAndKeys) {
  RunHistory history;
  // claim() answers true the first time and false after that, so a caller can test and mark a
  // reward in one call.
  EXPECT_TRUE(history.claim("gift"));
  EXPECT_FALSE(history.claim("gift"));
  history.record_acquisition("T1");
  // Repeated acquisitions are counted, giving 2, whereas a quality keeps the first id recorded for
  // it and ignores T2.
  history.record_acquisition("T1");
  history.record_quality_first(2, "T1");
  history.record_quality_first(2, "T2");
  history.visited_locations = {"region.a/gate"};
  EXPECT_EQ(RunHistory::purchase_key(2, "merchant.roadside"), "2/merchant.roadside");

  const Value record = history.to_record();
  EXPECT_FALSE(record.as_dict().contains("rival_purchases"));  // only when there are some
  RunHistory back;
  ASSERT_EQ(RunHistory::from_record(record, back), Err::OK);
  EXPECT_EQ(back.to_record(), record);
  EXPECT_EQ(back.acquisitions.at("T1"), Value(2));
  EXPECT_EQ(back.quality_firsts.at(2), Value("T1"));

  // Through JSON the quality keys become text and flags may be stored as anything.
  JsonResult parsed = parse_json(to_json_text(record));
  ASSERT_EQ(parsed.error, Err::OK);
  Value stored = parsed.value;
  // For claims and rival purchases the presence of the key is what counts: a stored 0 or "yes" is
  // read as true.
  stored.as_dict().at("claimed_rewards").as_dict().set("gift", 0);
  stored.as_dict().set("rival_purchases", Dict{{"2/merchant.roadside", "yes"}});
  ASSERT_EQ(RunHistory::from_record(stored, back), Err::OK);
  EXPECT_EQ(back.quality_firsts.at(2), Value("T1"));
  EXPECT_EQ(back.claimed_rewards.at("gift"), Value(true));
  EXPECT_EQ(back.rival_purchases.at("2/merchant.roadside"), Value(true));
  // Unlike rival_purchases, which may be absent, milestones is required.
  stored.as_dict().erase("milestones");
  EXPECT_EQ(RunHistory::from_record(stored, back), Err::INVALID_DATA);
}

TEST(Journey, AStepRollsItsFortuneFirstAndTicksLast) {
  fixtures::EngineFixture f;
  std::vector<std::string> order;
  Rng after_roll{0};
  // The watcher hears just these two kinds, so the else branch below can only be FORTUNE_ROLLED.
  fixtures::Scripted& watcher = f.scripted("T.watch", {GameFact::ADVANCED, GameFact::FORTUNE_ROLLED});
  watcher.on_react = [&](const GameFact& fact, const RuleContext&) {
    if (fact.kind == GameFact::ADVANCED) {
      // Copies the generator as it stands when the step is announced, to show later whether the
      // roll had been made by then.
      after_roll = f.engine().rng;
      order.push_back("advanced " + fact.data.at("total").debug_text());
    } else {
      order.push_back(fact.kind.str());
    }
    return EffectList{};
  };
  fixtures::ScriptedStatus& road = f.status("S.road");
  road.clock = GameClock::Unit::ADVANCE;
  road.duration = 3;
  road.on_ticked = [&](const RuleContext&) {
    order.push_back("tick");
    return EffectList{};
  };
  GameEngine& engine = f.start();
  engine.state.player().initialized = true;
  f.own("T.watch");
  f.apply_status("S.road")->clock = GameClock::Unit::ADVANCE;
  // An expiry at 5 keeps the status alive through the single step taken here, so it ticks once and
  // does not run out.
  engine.state.player().effects[0]->expires_at = 5;
  engine.rebuild();
  // The expected state is the generator before the step plus exactly one draw. A roll made after
  // the announcement, or a second draw before it, would make the comparison fail.
  Rng expected = engine.rng;
  expected.next_u32();
  ASSERT_EQ(engine.start_command(), Err::OK);
  // The step runs as a queued task inside an open command, and f.run() then works it off together
  // with the reactions it causes.
  engine.push_task([&engine] { RunStep::advance(engine, RuleEffect::advance_journey_cycles(0)); });
  f.run();
  EXPECT_EQ(engine.error_message, "");
  // The roll is drawn before ADVANCED but announced after it, and the status on the ADVANCE clock
  // ticks when both have been heard.
  EXPECT_EQ(order, (std::vector<std::string>{"advanced 1", "fortune_rolled", "tick"}));
  EXPECT_EQ(after_roll, expected);  // the roll drew before anyone heard of the step
  EXPECT_EQ(engine.state.clock.current(GameClock::Unit::ADVANCE), 1);
  EXPECT_EQ(engine.state.completed_steps, 1);
}

}  // namespace
}  // namespace wf
