/*
 * Runs a whole GameSession on a test rig that supplies the content, a manual clock, timers and a
 * log of the session's signals as short strings. A command typically passes from acceptance to a
 * report at once, then is resolved by frames and ends in a settle, and many tests check that
 * sequence of events exactly. Others edit the engine's state directly, often inside a bare settle,
 * and read the result through snapshots and detail queries. Taking the events also clears them, so
 * each check covers just what happened since the last one.
 */
#include "session/game_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "battle/battle_state.h"
#include "fixtures/fixture_actors.h"
#include "fixtures/fixture_items.h"
#include "model/contexts/rule_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/region_definition.h"
#include "model/definitions/scroll_definition.h"
#include "model/definitions/status_definition.h"
#include "model/records/action_counter.h"
#include "model/records/value_modifier.h"
#include "model/values/calculation_rules.h"
#include "run/journey_state.h"
#include "run/run_history.h"
#include "session/session_rig.h"
#include "stats/stat_sheet.h"
#include "test_dir.h"

namespace wf {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// gtest builds a new fixture for each test, so no run, progress or clock time carries over between
// them.
struct Session : ::testing::Test {
  fixtures::SessionRig rig;
  GameSession& s() { return rig.session(); }
  // A run of the hero, started and settled, with its events taken.
  void started() {
    // A failed assertion returns from started() only; the calling test goes on, with the failure
    // recorded.
    ASSERT_EQ(s().new_run(Id("character.hero"), 7), Err::OK);
    rig.run_frames();
    rig.take_events();
  }
};

TEST_F(Session, ANewRunAnnouncesItsStartAndSettlesFrameByFrame) {
  Value start_record;
  // Connected before the run starts, because the start record is handed out during new_run itself.
  s().command_accepted.connect([&](const Value& command) { start_record = command; });
  ASSERT_EQ(s().new_run(Id("character.hero"), 42), Err::OK);
  // These four arrive inside new_run, before any frame has been pumped.
  EXPECT_THAT(rig.take_events(), ElementsAre("log", "accepted:start", "busy:1", "reported:start:ok"));
  EXPECT_EQ(start_record["seed"].as_int(), 42);
  // The record keeps the arguments as given: the empty second argument that a start handler
  // receives is not written into it.
  EXPECT_EQ(start_record["args"].as_array().size(), 1u);
  EXPECT_TRUE(start_record.as_dict().contains("reason"));
  EXPECT_TRUE(s().is_busy());
  EXPECT_EQ(s().snapshot()["busy"], Value(true));

  rig.run_frames();
  EXPECT_THAT(rig.take_events(), ElementsAre("log", "changed", "busy:0", "settled:start"));
  // The start command itself is never logged.
  EXPECT_THAT(s().log_entries(), IsEmpty());
  // With the command settled there is no work left, so the session stops asking for frames.
  EXPECT_FALSE(s().wants_frames());

  ASSERT_EQ(s().advance(), Err::OK);
  EXPECT_THAT(rig.take_events(), ElementsAre("accepted:advance", "busy:1", "reported:advance:ok"));
  rig.run_frames();
  EXPECT_THAT(rig.take_events(), ElementsAre("log", "feedback", "changed", "busy:0", "settled:advance"));
  EXPECT_THAT(s().log_entries(), ElementsAre("获得5金币。"));
}

TEST_F(Session, RefusalsReportOnlyAndLeaveTheCachedSnapshot) {
  started();
  Value before = s().snapshot();
  // Handler refusals, malformed records and ops without a built handler.
  const std::vector<std::pair<Value, std::string>> cases = {
      {GameCommand::make("claim", {"i-none"}), "reported:claim:"},
      {Value(Dict{{"args", Array{}}}), "reported::"},
      {Value(Dict{{"op", "advance"}, {"args", "x"}}), "reported:advance:"},
      {GameCommand::make("equip", {"i1", "yes"}), "reported:equip:"},
      {GameCommand::make("nope"), "reported:nope:"},
      {GameCommand::make("draw"), "reported:draw:"},
  };
  // Just the start of each event is compared, since the error text behind the op varies. A record
  // without an op reports an empty one, hence "reported::".
  for (const auto& [record, prefix] : cases) {
    EXPECT_NE(s().perform(record), Err::OK) << record.debug_text();
    std::vector<std::string> events = rig.take_events();
    // Exactly one event means that neither an acceptance nor a busy notice went out before the
    // refusal.
    ASSERT_EQ(events.size(), 1u) << record.debug_text();
    // rfind from position 0 finds the prefix only at the very start, which makes this a
    // starts-with test.
    EXPECT_EQ(events[0].rfind(prefix, 0), 0u) << events[0];
  }
  EXPECT_FALSE(s().is_busy());
  EXPECT_EQ(s().snapshot(), before);
  EXPECT_EQ(s().perform(GameCommand::make("rival_duel_result", {Dict{}})), Err::UNAVAILABLE);
  // Only the rival's own run takes a duel result.
  EXPECT_THAT(rig.take_events(), ElementsAre("reported:rival_duel_result:unavailable"));
}

TEST_F(Session, QuickInventoryCommandsHoldBackTheirBusyNotice) {
  int sells = 0;
  // The stub starts a real command and queues one empty task, so the session stays busy until a
  // frame runs it.
  rig.table->set_handler(Id("sell"), [&](GameEngine& engine, const Array&) {
    ++sells;
    Err err = engine.start_command(Id("sell"));
    engine.push_task([] {});
    return CommandResult{err, ""};
  });
  started();
  ASSERT_EQ(s().sell_item("i1"), Err::OK);
  EXPECT_THAT(rig.take_events(), ElementsAre("accepted:sell", "reported:sell:ok"));
  // The session is busy although no "busy:1" was sent; the state and its notice are separate for
  // these commands.
  EXPECT_TRUE(s().is_busy());
  rig.run_frames();
  // 0.2 s is past the delay, but the command has settled by then, so the list below holds no late
  // "busy:1".
  rig.clock.advance(200000);
  rig.timers.poll(rig.clock.now_usec());
  EXPECT_THAT(rig.take_events(), ElementsAre("log", "changed", "busy:0", "settled:sell"));

  // A slow one announces itself after 0.12 s.
  ASSERT_EQ(s().sell_item("i1"), Err::OK);
  rig.clock.advance(130000);
  rig.timers.poll(rig.clock.now_usec());
  EXPECT_THAT(rig.take_events(), ElementsAre("accepted:sell", "reported:sell:ok", "busy:1"));
  rig.run_frames();
  rig.take_events();

  // The first timer fires while the second sell is pending: nothing.
  ASSERT_EQ(s().sell_item("i1"), Err::OK);
  rig.run_frames();
  ASSERT_EQ(s().sell_item("i1"), Err::OK);
  // 0.119 s is just short of the delay, so the second sell is still pending without a notice.
  rig.clock.advance(119000);
  rig.timers.poll(rig.clock.now_usec());
  EXPECT_THAT(rig.take_events(), ElementsAre("accepted:sell", "reported:sell:ok", "log", "changed", "busy:0",
                                             "settled:sell", "accepted:sell", "reported:sell:ok"));
  EXPECT_EQ(sells, 4);
}

TEST_F(Session, TheFrameBudgetAndTaskLimitSliceALongCommand) {
  started();
  // The command queues one task besides these, which is why the counts below start from 1,001.
  rig.advance_tasks = 1000;
  ASSERT_EQ(s().advance(), Err::OK);
  // Without time passing, 128 tasks a frame.
  s().frame();
  EXPECT_EQ(s().engine()->task_count(), 1001u - 128u);
  // With each task taking 1,500 us the budget is read after each task: the
  // frame stops after the task during which 4,000 us ran out.
  rig.clock_per_task = 1500;
  // The time used after each task is 1,500, 3,000 and 4,500 us. The third passes the budget, so
  // three tasks run and 870 of the 873 remain.
  s().frame();
  EXPECT_EQ(s().engine()->task_count(), 1001u - 128u - 3u);
  rig.clock_per_task = 0;
  rig.run_frames();
  EXPECT_FALSE(s().is_busy());
}

TEST_F(Session, AFailedResolutionLeavesARunThatOnlyANewOneOrARestoreReplaces) {
  started();
  // Taken before the failure, because a failed run gives out an empty checkpoint.
  Value saved = s().checkpoint();
  rig.advance_then = [](GameEngine& engine) { engine.fail("fixture rule broke"); };
  ASSERT_EQ(s().advance(), Err::OK);
  rig.take_events();
  rig.run_frames();
  // A failed resolution ends the busy state but neither settles nor announces a change; its report
  // carries the engine's message.
  EXPECT_THAT(rig.take_events(),
              ElementsAre("busy:0", "reported:resolution:invalid data:fixture rule broke"));
  EXPECT_FALSE(s().wants_frames());
  EXPECT_TRUE(s().snapshot().is_dict());
  EXPECT_TRUE(s().checkpoint().as_dict().empty());
  rig.advance_then = nullptr;
  // The fixture rule is gone by now, so this refusal comes from the failed run itself and lasts
  // until the restore below.
  EXPECT_EQ(s().advance(), Err::UNAVAILABLE);
  rig.take_events();
  ASSERT_EQ(s().restore(saved), Err::OK);
  EXPECT_EQ(s().advance(), Err::OK);
}

TEST_F(Session, RestoresPassTheirCheckpointOnAndRefuseWhatDoesNotLoad) {
  started();
  Value saved = s().checkpoint();
  // A key of the caller's own must come back through run_restored unchanged.
  saved.as_dict().set("recording", Dict{{"id", "rec-1"}});
  Value restored;
  s().run_restored.connect([&](const Value& checkpoint) { restored = checkpoint; });
  ASSERT_EQ(s().restore(saved), Err::OK);
  // A restore finishes within the call: it sends "busy:0" without an acceptance or a "busy:1"
  // before it, and needs no frames.
  EXPECT_THAT(rig.take_events(), ElementsAre("log", "changed", "busy:0", "restored", "reported:restore:ok"));
  EXPECT_EQ(restored, saved);

  // Gold of 99 marks the live run, so the last check can tell that the refused restore did not
  // replace it.
  rig.advance_then = [](GameEngine& engine) { engine.state.set_gold(99); };
  ASSERT_EQ(s().advance(), Err::OK);
  rig.run_frames();
  rig.take_events();
  Value unsupported = s().checkpoint();
  unsupported.as_dict().set("schema_version", 999);
  EXPECT_EQ(s().restore(unsupported), Err::INVALID_DATA);
  std::vector<std::string> events = rig.take_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NE(events[0].find("Unsupported save/content version; migration required"), std::string::npos)
      << events[0];
  EXPECT_EQ(s().engine()->state.gold(), 99);
}

TEST_F(Session, ARefusedStartKeepsThePreviousRun) {
  started();
  // Kept to compare the address later: a refused start must leave the same engine object in place,
  // not an equal copy.
  GameEngine* before = s().engine();
  Value snapshot = s().snapshot();
  // Replaced only after started(), so the first run still began with the handler the rig had.
  rig.table->set_handler(Id("start"), [](GameEngine&, const Array&) {
    return CommandResult{Err::IN_USE, "taken"};
  });
  EXPECT_EQ(s().new_run(Id("character.hero"), 1), Err::IN_USE);
  EXPECT_THAT(rig.take_events(), ElementsAre("reported:start:in use:taken"));
  EXPECT_EQ(s().engine(), before);
  EXPECT_EQ(s().snapshot(), snapshot);
  EXPECT_FALSE(s().wants_frames());
  // The session's own refusals come before any engine is made.
  EXPECT_EQ(s().new_run(Id("character.witch_hunter"), 1), Err::UNAVAILABLE);
  EXPECT_EQ(s().new_run(Id("nobody"), 1), Err::INVALID_PARAMETER);
  // These name new_run and not start as the op, since no command was executed. A locked character
  // is unavailable, an unknown one an invalid parameter.
  EXPECT_THAT(rig.take_events(),
              ElementsAre("reported:new_run:unavailable", "reported:new_run:invalid parameter"));
}

TEST_F(Session, MilestonesFollowTheEndOfTheJourney) {
  struct Case {
    const char* character;
    bool alive;
    bool replay;
    std::vector<Id> reached;
  };
  // A living rival reaches all three milestones and a living hero all but the rival's own. A dead
  // player keeps only what the history recorded, and a replay records nothing.
  const std::vector<Case> cases = {
      {"character.rival_traveler",
       true,
       false,
       {Id("witch_defeated"), Id("campaign_completed"), Id("rival_completed")}},
      {"character.hero", true, false, {Id("witch_defeated"), Id("campaign_completed")}},
      {"character.rival_traveler", false, false, {Id("witch_defeated")}},
      {"character.rival_traveler", true, true, {}},
  };
  for (const Case& c : cases) {
    // Hides the fixture's rig on purpose: progress outlives a run, so milestones of one case would
    // show up in the next.
    fixtures::SessionRig rig;
    GameSession& s = rig.session();
    ASSERT_EQ(s.new_run(Id(c.character), 1), Err::OK);
    rig.run_frames();
    rig.advance_then = [&](GameEngine& engine) {
      engine.state.history.milestones.push_back(Id("witch_defeated"));
      engine.state.journey.phase = JourneyState::Phase::COMPLETE;
      engine.state.player().alive = c.alive;
    };
    s.replay_mode = c.replay;
    // In replay mode the session refuses a restore as well, so that case expects UNAVAILABLE and
    // is settled by hand below.
    ASSERT_EQ(c.replay ? s.restore(s.checkpoint()) : s.advance(), c.replay ? Err::UNAVAILABLE : Err::OK);
    if (c.replay) {
      // Replayed commands reach the engine through the replay entries; the
      // settle is what matters here.
      rig.settle_bare([&](GameEngine& engine) { rig.advance_then(engine); });
    }
    rig.run_frames();
    // All three keys are tested in each case, so a milestone recorded wrongly fails as surely as a
    // missing one.
    for (const char* key : {"witch_defeated", "campaign_completed", "rival_completed"}) {
      const bool expected = std::find(c.reached.begin(), c.reached.end(), Id(key)) != c.reached.end();
      EXPECT_EQ(rig.progress.has_milestone(Id(key)), expected) << c.character << " " << key;
    }
  }
}

TEST_F(Session, CharactersListSelectableOnesInOrderWithTheirUnlockState) {
  Array listed = s().characters();
  // Locked characters are listed too, with their state, so a caller must look at "unlocked" before
  // offering one.
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0]["id"].as_string(), "character.witch_hunter");
  EXPECT_EQ(listed[0]["unlocked"], Value(false));
  EXPECT_EQ(listed[1]["unlocked"], Value(true));
  EXPECT_EQ(listed[1]["actions"], Value(Array{"A1", "A2"}));
  // The count is taken after the first listing. Listing again, even with a run started in between,
  // must not compute any preview anew.
  const int computed = s().previews().computations();
  s().characters();
  started();
  s().characters();
  EXPECT_EQ(s().previews().computations(), computed);
}

TEST_F(Session, IdleSnapshotsAreIndependentCopiesOfOneCache) {
  started();
  Value first = s().snapshot();
  Value second = s().snapshot();
  EXPECT_EQ(first, second);
  // Changes one returned copy; had it shared storage with the cache, the next snapshot would show
  // the gold of 12345.
  first.as_dict().set("gold", 12345);
  EXPECT_EQ(s().snapshot(), second);
  EXPECT_EQ(second["busy"], Value(false));
  EXPECT_TRUE(second.as_dict().contains("can_save_after_level"));
  EXPECT_TRUE(second.as_dict().contains("ambience"));
}

// The stats that scale a gain, cost or price hold on their own base of 0 only
// their flat part; the snapshot also carries them on a base of 1.
TEST_F(Session, TheSnapshotCarriesTheScalingStatsOnABaseOfOne) {
  started();
  // The edit is made within a settle so that the next snapshot is built from the changed stats.
  rig.settle_bare([](GameEngine& engine) {
    StatSheet& stats = engine.state.player().stats;
    stats.grow_modifier(ValueModifier::flat(Id("gold_income"), 2));
    stats.grow_modifier(ValueModifier::pool_increase(Id("gold_income"), 0.5, Id("attribute")));
    engine.rebuild();
  });
  const Value snapshot = s().snapshot();
  // On a base of 0 this is (0 + 2) * 1.5 = 3.0; on a base of 1 it is (1 + 2) * 1.5 = 4.5.
  EXPECT_DOUBLE_EQ(snapshot["stats"]["gold_income"].as_real(), 3.0);
  EXPECT_DOUBLE_EQ(snapshot["stat_rates"]["gold_income"].as_real(), 4.5);
  // Nothing modifies experience here, so its rate is the bare base of 1.
  EXPECT_EQ(snapshot["stat_rates"]["experience"].as_real(), 1.0);
  EXPECT_FALSE(snapshot["stat_rates"].as_dict().contains("atk")) << "only the scaling stats";
}

TEST_F(Session, AProgressWriteThatFailsAtTheFinalSettleIsRetriedAtTheNext) {
  TestDir dir;
  ASSERT_EQ(rig.progress.load_file(dir.file("player_progress.cfg")), Err::OK);
  bool failing = true;
  // The callback holds a reference to the flag, so clearing the flag later lets writes through
  // without setting a new fault.
  rig.progress.set_fault([&](ReplaceStep step) { return failing && step == ReplaceStep::WRITE_TMP; });
  started();
  rig.advance_then = [](GameEngine& engine) { engine.state.journey.phase = JourneyState::Phase::COMPLETE; };
  ASSERT_EQ(s().advance(), Err::OK);
  rig.run_frames();
  std::vector<std::string> events = rig.take_events();
  // The failed write is reported as an event of its own and does not stop the settle.
  EXPECT_NE(std::find(events.begin(), events.end(), "reported:progress:cannot write file:无法保存解锁进度"),
            events.end())
      << ::testing::PrintToString(events);
  failing = false;
  // The run is over, but a restore settles nothing; any later settle retries.
  rig.advance_then = nullptr;
  rig.settle_bare();
  // A second object reads the file, so the check is of what reached the disk and not of what the
  // first still holds in memory.
  PlayerProgress reread;
  ASSERT_EQ(reread.load_file(dir.file("player_progress.cfg")), Err::OK);
  EXPECT_TRUE(reread.has_milestone(Id("campaign_completed")));
}

TEST_F(Session, AttributeChangesAreLoggedAndFedBackAfterTheFirstSettle) {
  started();
  Array feedback;
  s().feedback_ready.connect([&](const Array& events) { feedback = events; });
  rig.advance_then = [](GameEngine& engine) {
    // Replaces the whole set of base stats. The logged growth of 5 to the new 15 means hp_max
    // stood at 10 before.
    engine.state.player().stats.base = {{"hp_max", 15}};
    engine.rebuild();
  };
  ASSERT_EQ(s().advance(), Err::OK);
  rig.run_frames();
  // The label comes from the calculation rules, so renaming the stat does not break this test.
  const std::string hp = CalculationRules::standard().profile(Id("hp_max")).label;
  // The attribute line stands before the gold line although both come from one command.
  EXPECT_THAT(s().log_entries(), ElementsAre("属性变化：你的" + hp + "增长5。", "获得5金币。"));
  int attribute_events = 0;
  // Adds one for each event whose text mentions an attribute; a single changed stat must give a
  // single event.
  for (const Value& event : feedback)
    attribute_events += event.debug_text().find("attribute") != std::string::npos;
  EXPECT_EQ(attribute_events, 1) << Value(feedback).debug_text();
}

TEST_F(Session, ASettledListenerMayStartTheNextRun) {
  started();
  GameEngine* first = s().engine();
  bool again = true;
  s().command_settled.connect([&](const Value&, const Value&) {
    // exchange clears the flag as it reads it. Without that, the settle of the second run would
    // start a third, and so on without end.
    if (std::exchange(again, false)) {
      EXPECT_EQ(s().new_run(Id("character.hero"), 2), Err::OK);
    }
  });
  ASSERT_EQ(s().advance(), Err::OK);
  rig.run_frames();
  EXPECT_NE(s().engine(), first);
  EXPECT_FALSE(s().is_busy());
  // The frames pumped above also settle the run that was started from inside the listener.
  EXPECT_EQ(s().snapshot()["busy"], Value(false));
}

TEST_F(Session, ABusySnapshotIsNotCached) {
  started();
  // A frame takes at most 128 tasks, so after one frame the command is still under way.
  rig.advance_tasks = 500;
  ASSERT_EQ(s().advance(), Err::OK);
  s().frame();
  EXPECT_EQ(s().snapshot()["busy"], Value(true));
  rig.run_frames();
  // Had the busy snapshot been kept, this read would still say true.
  EXPECT_EQ(s().snapshot()["busy"], Value(false));
}

TEST_F(Session, DetailsOfContentAndThePortraitWithoutARun) {
  auto& scroll = rig.f.content.define<ScrollDefinition>(Id("scroll.fire"));
  scroll.learned_action = Id("A-fire");
  auto& enemy = rig.f.content.define<EnemyDefinition>(Id("enemy.wolf"));
  enemy.actions = {Id("A-bite")};
  // No run has been started in this test, so these details come from the definitions alone.
  Dict details = s().content_details(Id("scroll.fire"));
  EXPECT_EQ(details["learned_action"].as_string(), "A-fire");
  EXPECT_EQ(details["can_use"], Value(true));
  // -1 stands for no category, and in the same way for no quality on a character below; zero is
  // not used for that.
  EXPECT_EQ(details["action_category"].as_int(), -1);
  EXPECT_EQ(details["possession_note"].as_string(), "");
  EXPECT_EQ(s().content_details(Id("character.hero"))["item_quality"].as_int(), -1);
  // Without a run there is no actor to show, so the path is empty but both keys are still present.
  EXPECT_EQ(s().portrait(), Value(Dict{{"path", ""}, {"crop", false}}));
  Dict wolf = s().enemy_details(Id("enemy.wolf"));
  EXPECT_EQ(wolf["actions"], Value(Array{"A-bite"}));
  EXPECT_EQ(wolf["rank_name"].as_string(), "弱敌");
  EXPECT_TRUE(wolf["action_counters"].as_dict().empty());
}

// Its mechanism line reads the progress "rage" of its own instance.
struct SessionRagingEnemy : EnemyDefinition {
  std::vector<std::string> mechanism_state(const RuleContext& context) const override {
    // find gives a null pointer when the key is absent, in which case the line shows 0.
    const Value* rage = context.progress().find("rage");
    return {"怒气" + (rage ? rage->debug_text() : std::string("0"))};
  }
};

TEST_F(Session, EnemyDetailsShowTheLiveValuesOfTheEnemyBeingFought) {
  // The counter runs to 3, which becomes the second half of the "1/3" checked below.
  rig.f.content.define<ActionDefinition>(Id("A.details.counted")).counter =
      ActionCounter::progress("hits", 3);
  rig.f.content.define<ActionDefinition>(Id("A.details.plain"));
  rig.f.content.define<ActionDefinition>(Id("A.details.guard")).category =
      ActionDefinition::Category::AUXILIARY;
  auto& ogre = rig.f.content.define<SessionRagingEnemy>(Id("enemy.details.ogre"));
  ogre.level = 3;
  ogre.base_stats = {{"hp_max", 30}};
  ogre.actions = {Id("A.details.counted"), Id("A.details.plain")};
  ogre.passive_actions = {Id("A.details.guard")};
  auto& imp = rig.f.content.define<SessionRagingEnemy>(Id("enemy.details.imp"));
  imp.level = 2;
  imp.actions = {Id("A.details.plain")};
  started();
  // Taken before the battle, to serve later as the definition's own view of the same enemy.
  const Dict plain = s().enemy_details(Id("enemy.details.ogre"));
  ASSERT_EQ(s().start_battle(Id("enemy.details.ogre")), Err::OK);
  rig.run_frames();
  ASSERT_TRUE(s().engine()->state.battle.is_active());
  // Makes the live enemy differ from its definition in each value the details show: level,
  // actions, counter, rage and cooldown.
  rig.settle_bare([](GameEngine& engine) {
    ActorState& enemy = engine.state.actor(Id("enemy"));
    enemy.level_offset = 2;
    enemy.actions = {Id("A.details.counted")};  // as a later phase may leave it
    engine.state.find_owned(Id("enemy"), Id("A.details.counted"))->edit_progress().set("hits", 1);
    engine.state.find_owned(Id("enemy"), Id("enemy.details.ogre"))->edit_progress().set("rage", 4);
    engine.state.battle.enemy_cooldowns.add(Id("A.details.plain"), 2);
    engine.rebuild();
  });

  Dict live = s().enemy_details(Id("enemy.details.ogre"));
  // The definition's level 3 plus the offset of 2.
  EXPECT_EQ(live["level"], Value(5));
  EXPECT_EQ(live["actions"], Value(Array{"A.details.counted"}));
  EXPECT_EQ(live["passive_actions"], Value(Array{"A.details.guard"}));
  EXPECT_EQ(live["action_counters"], Value(Dict{{"A.details.counted", "1/3"}}));
  // The cooldown is listed although its action is no longer among the enemy's live actions.
  EXPECT_EQ(live["cooldowns"], Value(Dict{{"A.details.plain", 2}}));
  EXPECT_EQ(live["mechanism_state"], Value(Array{"怒气4"}));
  for (const char* same : {"id", "name", "illustration", "rank", "rank_name"})
    EXPECT_EQ(live[same], plain.at(same));
  // Outside its battle an enemy shows its definition.
  EXPECT_EQ(plain.at("level"), Value(3));
  EXPECT_EQ(plain.at("actions"), Value(Array{"A.details.counted", "A.details.plain"}));
  // Asked for while the ogre is being fought: live values belong to the enemy in battle, so the
  // imp still shows its definition.
  const Dict other = s().enemy_details(Id("enemy.details.imp"));
  EXPECT_EQ(other.at("level"), Value(2));
  for (const Dict* details : {&plain, &other}) {
    EXPECT_EQ(details->at("action_counters"), Value(Dict()));
    EXPECT_EQ(details->at("cooldowns"), Value(Dict()));
    EXPECT_EQ(details->at("mechanism_state"), Value(Array()));
  }
}

TEST_F(Session, EnemyItemsComeFromTheAdoptedRivalOrFromItsSavedRun) {
  fixtures::add_item_fixtures(rig.f.content);
  rig.f.content.define<ConsumableDefinition>(Id("item.rival.salve")).recovery_resources = {Id("hp")};
  rig.f.content.talent({.id = "talent.rival.grit"});
  auto& rival = rig.f.content.define<EnemyDefinition>(Id("enemy.rival_traveler"));
  rival.base_stats = {{"hp_max", 30}};
  rival.actions = {Id("A1")};
  started();
  GameState& state = s().engine()->state;
  // By default an item is owned, unequipped and single, so a case below spells out only what sets
  // it apart.
  auto instance = [](const char* id, const char* owner, int64_t quantity = 1, double enhancement = 0,
                     bool equipped = false,
                     ContentInstance::Location location = ContentInstance::Location::OWNED) {
    ContentInstance made;
    made.definition_id = Id(id);
    made.owner_id = Id(owner);
    made.quantity = quantity;
    made.enhancement = enhancement;
    made.equipped = equipped;
    made.location = location;
    return made;
  };
  auto entry = [](const char* id, ContentDefinition::Kind kind, bool equipped, int64_t quantity,
                  double enhancement) {
    return Value(Dict{{"id", id},
                      {"kind", static_cast<int64_t>(kind)},
                      {"equipped", equipped},
                      {"quantity", quantity},
                      {"enhancement", enhancement}});
  };
  using Kind = ContentDefinition::Kind;
  Array saved;
  // Three of these should be listed: the sword, the tonic and the salve. The talent is no item,
  // the potion is claimed and not owned, the plate belongs to another owner, and the last has no
  // definition.
  for (const ContentInstance& item :
       {instance(fixtures::SWORD, "player", 1, 2, true), instance(fixtures::TONIC, "player"),
        instance("item.rival.salve", "player", 3), instance("talent.rival.grit", "player"),
        instance(fixtures::POTION, "player", 1, 0, false, ContentInstance::Location::CLAIMED),
        instance(fixtures::PLATE, "enemy"), instance("item.rival.gone", "player")})
    saved.push_back(item.to_record());
  saved.push_back(Dict{{"definition_id", 7}});  // a record that does not read
  // The record is copied out, edited and assigned back, because the state holds it behind a
  // wrapper.
  Dict rival_record = state.rival.get();
  rival_record.set("checkpoint", Dict{{"run", Dict{{"instances", std::move(saved)}}}});
  state.rival = std::move(rival_record);
  const Value sword = entry(fixtures::SWORD, Kind::EQUIPMENT, true, 1, 2);
  const Value tonic = entry(fixtures::TONIC, Kind::CONSUMABLE, false, 1, 0);
  EXPECT_EQ(Value(s().enemy_items()),
            Value(Array{sword, tonic, entry("item.rival.salve", Kind::CONSUMABLE, false, 3, 0)}));

  // A duel with the rival's potions loaded: its own recovery items stand for the saved ones.
  ASSERT_EQ(s().start_battle(Id("enemy.rival_traveler")), Err::OK);
  rig.run_frames();
  ASSERT_TRUE(state.battle.is_active());
  state.battle.encounter.rival_duel = true;
  state.battle.rival_potions_loaded = true;
  int64_t next = 9000;
  auto add = [&](ContentInstance made) {
    auto shared = std::make_shared<ContentInstance>(std::move(made));
    // The numbers start at 9001, giving "i00009001", which keeps them well away from the low ones
    // of a new run.
    shared->uid = "i0000" + std::to_string(++next);
    state.instances.push_back(shared);
    return shared->uid;
  };
  const std::string salve = add(instance("item.rival.salve", "enemy", 2));
  const std::string plate = add(instance(fixtures::PLATE, "enemy", 1, 1, true));
  // The saved sword and tonic stay, while the live salve of 2 replaces the saved 3. The live plate
  // is left out because it is not a recovery item.
  EXPECT_EQ(Value(s().enemy_items()),
            Value(Array{sword, tonic, entry("item.rival.salve", Kind::CONSUMABLE, false, 2, 0)}));

  // Against the adopted rival: the enemy's owned items, in item order.
  state.battle.rival_history = RunHistory();
  // The plate is placed before the salve, the reverse of the order in which they were added, so
  // the result shows that item_order decides.
  state.item_order.insert(state.item_order.begin(), {plate, salve});
  EXPECT_EQ(Value(s().enemy_items()), Value(Array{entry(fixtures::PLATE, Kind::EQUIPMENT, true, 1, 1),
                                                  entry("item.rival.salve", Kind::CONSUMABLE, false, 2, 0)}));
}

TEST_F(Session, ALoadoutPreviewLeavesTheRunAlone) {
  started();
  Value before = s().checkpoint();
  // An unknown action cannot be applied; the preview says so in its result and does not fail.
  Dict plan = s().preview_loadout({Id("A-unknown")});
  EXPECT_TRUE(plan.contains("can_apply"));
  EXPECT_EQ(plan["can_apply"], Value(false));
  // Comparing whole checkpoints shows that the preview wrote nothing into the run it was worked
  // out from.
  EXPECT_EQ(s().checkpoint(), before);
  EXPECT_THAT(s().item_targets("i1"), IsEmpty());
}

TEST_F(Session, ADefeatSummaryShowsTheRegionsDefeatIllustrationOrItsOwn) {
  auto& marked = rig.f.content.define<RegionDefinition>(Id("region.marked"));
  // This region has both pictures, so the defeat picture must win; the plain region has only its
  // own and falls back to it.
  marked.defeat_illustration = "assets/ui/scenes/fallen.png";
  marked.illustration = "assets/ui/scenes/marked.png";
  rig.f.content.define<RegionDefinition>(Id("region.plain")).illustration = "assets/ui/scenes/plain.png";
  started();
  GameState& state = s().engine()->state;
  // Set directly and without a settle: the summary reads the current state, so changing the region
  // below is enough to change its answer.
  state.journey.phase = JourneyState::Phase::DEFEATED;
  state.journey.region_id = Id("region.marked");
  Dict summary = s().run_summary();
  EXPECT_EQ(summary["victory"], Value(false));
  EXPECT_EQ(summary["illustration"].as_string(), "assets/ui/scenes/fallen.png");
  EXPECT_EQ(summary["region"].as_string(), "测试region.marked");
  state.journey.region_id = Id("region.plain");
  EXPECT_EQ(s().run_summary()["illustration"].as_string(), "assets/ui/scenes/plain.png");
}

TEST_F(Session, ASpinAnnouncesAtOnceAndReplayModeOrALockedStartIsRefused) {
  started();
  // Outside a battle waiting at READY there is nothing to spin.
  EXPECT_EQ(s().spin(), Err::UNAVAILABLE);
  rig.take_events();
  s().engine()->state.battle.phase = BattleState::Phase::READY;
  fixtures::EngineFixture::stand(s().engine()->state.set_actor(ActorState(Id("enemy"))), 10, 0);
  ASSERT_EQ(s().spin(), Err::OK);
  // A spin sends its busy notice with the acceptance, unlike the inventory commands, which wait
  // for their delay.
  EXPECT_THAT(rig.take_events(), ElementsAre("accepted:spin", "busy:1", "reported:spin:ok"));
  rig.run_frames();
  // Without an enemy the landing idles, which the player is told.
  EXPECT_THAT(rig.take_events(), ElementsAre("log", "feedback", "changed", "busy:0", "settled:spin"));

  // A locked character is refused by way of a raw record too, so new_run is not the only guard.
  // The report then names "start".
  EXPECT_EQ(s().perform(GameCommand::make("start", {"character.witch_hunter"})), Err::UNAVAILABLE);
  s().replay_mode = true;
  EXPECT_EQ(s().spin(), Err::UNAVAILABLE);
  // In replay mode a new run is refused as busy, while an ordinary command is refused as
  // unavailable.
  EXPECT_EQ(s().new_run(Id("character.hero"), 1), Err::BUSY);
  EXPECT_THAT(rig.take_events(), ElementsAre("reported:start:unavailable", "reported:spin:unavailable",
                                             "reported:new_run:busy"));
}

TEST_F(Session, TheBattleAndConfirmOpsReachTheBattleFlow) {
  rig.f.content.define<ActionDefinition>(Id("A.session.wait"));
  auto& ogre = rig.f.content.define<EnemyDefinition>(Id("enemy.session.ogre"));
  ogre.base_stats = {{"hp_max", 30}};
  // With a single action to choose from, the intent checked below does not depend on chance.
  ogre.actions = {Id("A.session.wait")};
  started();
  EXPECT_EQ(s().confirm_battle(), Err::UNAVAILABLE);  // nothing is pending
  ASSERT_EQ(s().start_battle(Id("enemy.session.ogre")), Err::OK);
  rig.run_frames();
  const BattleState& battle = s().engine()->state.battle;
  EXPECT_EQ(battle.phase, BattleState::Phase::READY);
  EXPECT_EQ(battle.enemy_intent, Id("A.session.wait"));
  // The enemy enters the battle with full health, taken from its base hp_max.
  EXPECT_EQ(s().engine()->state.actor(Id("enemy")).hp, 30);
  EXPECT_EQ(s().start_battle(Id("enemy.session.ogre")), Err::UNAVAILABLE);  // one is active
}

TEST_F(Session, StatusDetailsTakeTheSourcesNameOnlyForAGenericNameWithoutLines) {
  rig.f.content.define<StatusDefinition>(Id("S.generic")).display_name = "行动效果";
  auto& described = rig.f.content.define<StatusDefinition>(Id("S.described"));
  described.display_name = "燃烧_2";
  described.description_text = {"每回合受到伤害"};
  rig.f.content.define<fixtures::Scripted>(Id("T.fire")).display_name = "火焰";
  // This status has a generic name and no lines of its own, so the source's name serves as its
  // title.
  Dict generic = s().status_details(Dict{{"id", "S.generic"}, {"source_id", "T.fire"}});
  EXPECT_EQ(generic["name"].as_string(), "火焰");
  EXPECT_EQ(generic["source"].as_string(), "火焰");
  // With a description of its own the status keeps its name exactly, suffix included, although the
  // source is the same.
  Dict own = s().status_details(Dict{{"id", "S.described"}, {"source_id", "T.fire"}});
  EXPECT_EQ(own["name"].as_string(), "燃烧_2");
  EXPECT_EQ(own["effects"], Value(Array{"每回合受到伤害"}));
}

// An applied status shows the numbers its applier passed.
TEST_F(Session, StatusDetailsOfAnAppliedStatusShowItsOwnNumbers) {
  rig.f.content.add(fixtures::fixture_status(fixtures::WARD));
  started();
  GameEngine& engine = *s().engine();
  StatusRef ward = engine.state.make_numbered<EffectInstance>(Id(fixtures::WARD), Id("player"));
  // The shield's number is stored in the progress of this instance, not in the definition, so the
  // query needs the uid and the owner to find it.
  ward->edit_progress() = Dict{{"remaining", 40.0}};
  engine.state.player().effects.push_back(ward);
  Dict applied = s().status_details(Dict{{"id", fixtures::WARD}, {"uid", ward->uid}, {"owner_id", "player"}});
  EXPECT_EQ(applied["effects"], Value(Array{"抵消40点伤害。"}));
  // Without a uid there is no instance to read, and the text falls back to wording without a
  // number.
  Dict plain = s().status_details(Dict{{"id", fixtures::WARD}});
  EXPECT_EQ(plain["effects"], Value(Array{"抵消若干点伤害。"}));
}

TEST_F(Session, BattleStatusesAppearOnlyInABattleAndLeaveOutSuspendedOnes) {
  rig.f.content.define<StatusDefinition>(Id("S.burn")).display_name = "燃烧";
  started();
  // Outside a battle the key is absent altogether and not an empty list.
  EXPECT_FALSE(s().snapshot()["actors"]["player"].as_dict().contains("battle_statuses"));
  rig.settle_bare([](GameEngine& engine) {
    engine.state.battle.phase = BattleState::Phase::READY;
    // Two statuses of one definition: -1 means not suspended and gives the uid "e-1", while 2
    // gives "e2", which must be left out.
    for (int64_t suspended : {-1, 2}) {
      auto status = std::make_shared<EffectInstance>();
      status->definition_id = Id("S.burn");
      status->uid = "e" + std::to_string(suspended);
      status->owner_id = Id("player");
      status->suspended_remaining = suspended;
      engine.state.player().effects.push_back(status);
    }
  });
  const Value statuses = s().snapshot()["actors"]["player"]["battle_statuses"];
  ASSERT_EQ(statuses.as_array().size(), 1u);
  EXPECT_EQ(statuses.as_array()[0]["uid"].as_string(), "e-1");
  EXPECT_EQ(statuses.as_array()[0]["owner_id"].as_string(), "player");
}

TEST_F(Session, OneRecordOnTwoRestoresOfOneCheckpointGivesEqualCheckpoints) {
  started();
  const Value saved = s().checkpoint();
  // The gain is drawn from the engine's generator, so equal results require the checkpoint to
  // carry the generator's state as well.
  rig.advance_then = [](GameEngine& engine) {
    engine.state.set_gold(engine.state.gold() + engine.rng.next_u32() % 50);
  };
  std::vector<Value> after;
  for (int i = 0; i < 2; ++i) {
    // The second restore replaces a run that has already moved on, so nothing of the first pass
    // may leak into it.
    ASSERT_EQ(s().restore(saved), Err::OK);
    ASSERT_EQ(s().perform(GameCommand::make("advance")), Err::OK);
    rig.run_frames();
    after.push_back(s().checkpoint());
  }
  EXPECT_EQ(after[0], after[1]);
  // Shows that the command did change the run; otherwise the equality above would hold trivially.
  EXPECT_NE(after[0], saved);
}

}  // namespace
}  // namespace wf
