/*
 * Drives a replay player over recordings made by real commands on a test session, and judges every
 * position by comparing the checksum of the session's checkpoint with the one stored in the
 * recording. The usual path is: record a run, open it, play or seek frame by frame, then close and
 * check that the earlier run is back. The recorder, the player and most viewers share one session,
 * so a test must take what it needs from the human run before a replay replaces it. Time comes
 * from the rig's clock and from the seconds passed to process(), which keeps waits and time
 * budgets exact. Later tests feed in altered recordings and documents to pin down what is refused
 * and what state is left behind.
 */
#include "session/replay_player.h"

#include <gtest/gtest.h>

#include "engine/game_engine.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/event_definition.h"
#include "platform/stored_value_file.h"
#include "run/event_instance.h"
#include "run/journey_state.h"
#include "session/replay_codec.h"
#include "session/replay_recorder.h"
#include "session/result_error.h"
#include "session/save_schema.h"
#include "session/save_slots.h"
#include "session/session_rig.h"
#include "support/memory_limit.h"
#include "test_dir.h"

namespace wf {
namespace {

// Fixture runs: "advance" completes a step, "spin" gains gold, so every
// command changes the checksum.
struct PlaybackRig : ::testing::Test {
  // Declaration order matters: members are destroyed in reverse, so the player and recorder go
  // before the store and the session they refer to, and the directory goes last.
  TestDir dir;
  fixtures::SessionRig rig;
  ReplayStore store{dir.file("replays")};
  std::unique_ptr<ReplayRecorder> recorder;
  std::unique_ptr<ReplayPlayer> player;
  std::vector<std::string> failures;

  // The one way the tests reach the session. SetUp also calls it for its effect alone, before it
  // touches the command table.
  GameSession& s() { return rig.session(); }
  void SetUp() override {
    rig.f.content.define<ActionDefinition>(Id("action.slash")).display_name = "斩击";
    rig.f.content.define<ActionDefinition>(Id("action.guard")).display_name = "格挡";
    rig.f.scripted(Id("talent.iron_skin")).display_name = "铁皮";
    EventDefinition& door = rig.f.content.define<EventDefinition>(Id("event.playback_door"));
    door.nodes[Id("start")] = EventNode::make(
        "门后有光。", {EventChoice::make(Id("c1"), "推门而入")->with_icon("assets/ui/icons/door.png")});
    rig.advance_then = [](GameEngine& engine) { ++engine.state.completed_steps; };
    rig.start_region = Id(fixtures::SessionRig::START_REGION);
    s();
    // The change is made in a queued task, not in the handler, so it lands when the engine
    // resolves the command. A refused start returns its error and queues nothing.
    rig.table->set_handler(Id("spin"), [](GameEngine& engine, const Array&) {
      if (Err err = engine.start_command(Id("spin")); err != Err::OK) return CommandResult{err, ""};
      engine.push_task([&engine] { engine.state.player().hp += 1; });
      return CommandResult{};
    });
    // Recorder and player must be given the same build string: a player with another one refuses
    // the recording with INVALID_DATA.
    recorder = std::make_unique<ReplayRecorder>(s(), store, "build-a");
    player = std::make_unique<ReplayPlayer>(s(), &store, "build-a", &rig.clock);
    player->failed.connect([this](const std::string& message) { failures.push_back(message); });
  }
  // Issues one command and runs it to its settle, so the next call does not meet a busy session. A
  // failed ASSERT here leaves this helper, not the calling test.
  void command(bool spin = false) {
    ASSERT_EQ(spin ? s().spin() : s().advance(), Err::OK);
    rig.run_frames();
  }
  // A new run of that many commands, every seventh a spin; returns its recording id.
  std::string record(int commands) {
    // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a value.
    EXPECT_EQ(s().new_run(Id("character.hero"), 7), Err::OK);
    rig.run_frames();
    // Spins fall at i = 6, 13, 20 and so on: record(40) holds five, and a run of six commands or
    // fewer holds none.
    for (int i = 0; i < commands; ++i) command(i % 7 == 6);
    return recorder->current_summary().at("id").as_string();
  }
  Array frames_of(const std::string& id) { return store.read(id).at("commands").as_array(); }
  // One frame of the loop: the session's step, then the player's.
  void frame(double seconds = 1.0) {
    // The session steps before the player, so a command that settles in this frame is already
    // settled when the player decides what to do next.
    rig.timers.poll(rig.clock.now_usec());
    if (s().wants_frames()) s().frame();
    player->process(seconds);
  }
  // Expects a paused player, as the toggle would otherwise pause it. The limit turns playback that
  // never stops into a failed check later instead of a hang.
  void play_until_paused(int limit = 100000) {
    player->toggle_pause();
    for (int i = 0; i < limit && !player->paused(); ++i) frame();
  }
  // Does nothing when the seek was already finished on the spot, so callers may use it after any
  // move.
  void finish_seek() {
    for (int i = 0; i < 100000 && player->is_seeking(); ++i) frame();
  }
  std::string session_checksum() { return ReplayCodec::checksum(s().checkpoint()); }
  // A position counts settled commands, so position 10 is checked against frames[9]. Position 0
  // has no frame before it and needs the opening checksum, taken by the caller right after open().
  std::string checksum_at(const Array& frames, int64_t position, const std::string& opening) {
    return position == 0 ? opening : frames[static_cast<size_t>(position - 1)]["checksum"].as_string();
  }
  // A rival document of the recording's frames, as rival_recording gives it.
  Dict document_of(const std::string& id) {
    // "latest" is whatever the session holds at the time of the call, so call this while the
    // session still stands at the recording's end if the two are meant to agree.
    Dict read = store.read(id);
    Dict document{{"opening", read.at("header")["checkpoint"]},
                  {"latest", s().checkpoint()},
                  {"commands", read.at("commands")},
                  {"recent", Dict()}};
    return document;
  }
};

TEST_F(PlaybackRig, ARunSavedReloadedAndContinuedPlaysToItsEndAndMovesAcrossAnchors) {
  SaveSlots slots(s(), dir.file("saves"), *recorder);
  record(40);
  // The save is taken at 40 commands. The five that follow are dropped by the load, and 30 more
  // are played from there, so the current recording must hold 40 + 30 = 70 frames.
  ASSERT_EQ(slots.save_slot(1), Err::OK);
  for (int i = 0; i < 5; ++i) command();
  ASSERT_EQ(slots.load_slot(1), Err::OK);
  for (int i = 0; i < 30; ++i) command(i % 5 == 0);
  const std::string id = recorder->current_summary().at("id").as_string();
  const Array frames = frames_of(id);
  ASSERT_EQ(frames.size(), 70u);
  // Taken before open() puts the replay in the session; the last check compares it with the run
  // that close() gives back.
  const std::string human = session_checksum();

  ASSERT_EQ(player->open(id), Err::OK);
  EXPECT_TRUE(s().replay_mode);
  const std::string opening = session_checksum();
  EXPECT_EQ(player->message(), "已暂停");
  std::vector<int64_t> mismatched;
  // Checks each settle as it happens, not just the end state. It relies on position() already
  // counting the command that has just settled when this handler runs.
  s().command_settled.connect([&](const Value&, const Value& checkpoint) {
    if (ReplayCodec::checksum(checkpoint) != checksum_at(frames, player->position(), opening))
      mismatched.push_back(player->position());
  });
  play_until_paused();
  EXPECT_EQ(player->position(), 70);
  EXPECT_EQ(player->message(), "已播放完毕");
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_TRUE(mismatched.empty());

  struct Move {
    const char* what;
    int64_t to;
    bool immediate;
  };
  // The flag says whether the target is held as an anchor, and so restored at once, or must be
  // recomputed over several frames. Position 50 was a recent anchor when playback ended, but the
  // moves to 10 and 11 have pushed it out by the time it is sought. The way to 50 then leaves 49
  // behind, so the next "previous" is immediate, as are 24 and 0, which are permanent.
  const Move moves[] = {{"previous", 69, true}, {"step", 70, true},      {"seek", 10, false},
                        {"step", 11, false},    {"seek", 50, false},     {"previous", 49, true},
                        {"seek", 24, true},     {"previous", 23, false}, {"seek", 0, true}};
  for (const Move& move : moves) {
    // Held as a std::string so that == below compares the text and not two pointers.
    const std::string what = move.what;
    if (what == "previous") player->previous();
    if (what == "step") player->step();
    if (what == "seek") player->seek_to(move.to);
    EXPECT_EQ(player->is_seeking(), !move.immediate) << what << " to " << move.to;
    finish_seek();
    EXPECT_EQ(player->position(), move.to);
    EXPECT_EQ(session_checksum(), checksum_at(frames, move.to, opening)) << what << " to " << move.to;
    EXPECT_EQ(player->message(), move.to == 70 ? "最新进度" : "已暂停");
  }
  EXPECT_TRUE(failures.empty());
  player->close();
  EXPECT_FALSE(s().replay_mode);
  EXPECT_EQ(session_checksum(), human);
}

TEST_F(PlaybackRig, AnchorsAfterAPartialPlaybackAndWhatPreviousStartsFromAndEvicts) {
  const std::string id = record(120);
  ASSERT_EQ(player->open(id), Err::OK);
  // Closing the gate at 100 stops playback on exactly that position: the command that would lead
  // to 101 is not started.
  player->ready_for_command = [this] { return player->position() < 100; };
  player->toggle_pause();
  for (int i = 0; i < 1000 && player->position() < 100; ++i) frame();
  player->toggle_pause();
  // Permanent anchors stand at every 24th position. The 24 recent ones are 76 to 100, which is 25
  // positions, less 96, which is already permanent. The list is sorted because anchors() is walked
  // in index order.
  std::vector<int64_t> expected{0, 24, 48, 72, 96};
  for (int64_t i = 76; i <= 100; ++i)
    if (i != 96) expected.push_back(i);
  std::sort(expected.begin(), expected.end());
  auto anchor_list = [this] {
    std::vector<int64_t> out;
    for (const auto& [index, checkpoint] : player->anchors()) out.push_back(index);
    return out;
  };
  EXPECT_EQ(anchor_list(), expected);
  EXPECT_EQ(player->recent_anchors().size(), 24u);

  // Each step back from 99 to 76 lands on an anchor, 96 being the permanent one, so none of them
  // needs a seek.
  for (int64_t at = 99; at >= 76; --at) {
    player->previous();
    ASSERT_FALSE(player->is_seeking()) << at;
    EXPECT_EQ(player->position(), at);
  }
  // 75 has no anchor. The nearest below is 72, from which 73, 74 and 75 are replayed. Those three
  // new recent anchors push out the three oldest, 76, 77 and 78, while 79 and 100 stay.
  player->previous();
  EXPECT_TRUE(player->is_seeking());
  EXPECT_EQ(player->message(), "正在定位");
  finish_seek();
  EXPECT_EQ(player->position(), 75);
  EXPECT_TRUE(failures.empty());
  const auto& anchors = player->anchors();
  for (int64_t kept : {72, 73, 74, 75, 79, 100}) EXPECT_TRUE(anchors.contains(kept)) << kept;
  for (int64_t evicted : {76, 77, 78}) EXPECT_FALSE(anchors.contains(evicted)) << evicted;
  EXPECT_EQ(player->recent_anchors().back(), 75);
}

// A long run's permanent anchors stay within their byte budget: their spacing
// doubles and those off it go, and every position is still reached exactly.
TEST_F(PlaybackRig, PermanentAnchorsThinToTheirBudgetAndEveryPositionStillArrives) {
  // At the first spacing of 24 this run would keep nine permanent anchors, 0 to 192. A budget of
  // about three forces two doublings: 48 still leaves five (0, 48, 96, 144, 192), and 96 leaves
  // three.
  const std::string id = record(200);
  const Array frames = frames_of(id);
  ASSERT_EQ(player->open(id), Err::OK);
  const std::string opening = session_checksum();
  const size_t one = player->anchors().at(0).packed.size();
  player->permanent_budget_bytes = 3 * one;
  play_until_paused();
  ASSERT_EQ(player->position(), 200);
  EXPECT_GE(player->permanent_spacing(), 4 * ReplayPlayer::PERMANENT_EVERY);
  size_t packed = 0;
  for (const auto& [index, anchor] : player->anchors()) {
    // An anchor with nothing packed is not counted against the permanent budget.
    if (anchor.packed.empty()) continue;
    packed += anchor.packed.size();
    // Position 200 is let through as the end of the recording; it is no multiple of the widened
    // spacing.
    EXPECT_TRUE(index == 0 || index == 200 || index % player->permanent_spacing() == 0) << index;
  }
  // The last anchor may be a late run's larger checkpoint.
  EXPECT_LE(packed, player->permanent_budget_bytes + player->anchors().at(200).packed.size());
  EXPECT_EQ(player->recent_anchors().size(), ReplayPlayer::MAX_RECENT_ANCHORS);
  // The positions include both ends, the two sides of 24 and the one just after 96, so that seeks
  // start from different anchors and cover short and long distances.
  for (int64_t at : {0, 1, 23, 25, 97, 150, 176, 199}) {
    player->seek_to(at);
    finish_seek();
    ASSERT_EQ(player->position(), at);
    EXPECT_EQ(session_checksum(), checksum_at(frames, at, opening)) << at;
  }
  EXPECT_TRUE(failures.empty());
}

// Going home from a finished run releases it; a replay opened afterwards then
// has no human run to suspend, and closing it leaves the session without one.
TEST_F(PlaybackRig, GoingHomeReleasesOnlyAFinishedRunAndAReplayThenLeavesNoRun) {
  // The sixth step completes the journey, in the replay as in the run.
  rig.advance_then = [](GameEngine& engine) {
    if (++engine.state.completed_steps == 6) engine.state.journey.phase = JourneyState::Phase::COMPLETE;
  };
  // Five commands are all advances, so five steps are complete and the run is one short of its
  // end.
  record(5);
  EXPECT_FALSE(s().close_finished_run()) << "a run still on is kept";
  EXPECT_TRUE(s().has_run());
  command();
  const std::string id = recorder->current_summary().at("id").as_string();
  ASSERT_FALSE(s().log_entries().empty());
  EXPECT_TRUE(s().close_finished_run());
  EXPECT_FALSE(s().has_run());
  EXPECT_TRUE(s().log_entries().empty());
  EXPECT_EQ(s().snapshot(), Value(Dict()));
  // With no run left there is nothing to release, so a second call reports false.
  EXPECT_FALSE(s().close_finished_run());

  ASSERT_EQ(player->open(id), Err::OK);
  play_until_paused();
  EXPECT_EQ(player->position(), 6);
  EXPECT_FALSE(s().close_finished_run()) << "the replayed run is the player's to close";
  EXPECT_TRUE(s().has_run());
  player->close();
  EXPECT_FALSE(s().has_run());
  EXPECT_TRUE(failures.empty());
}

TEST_F(PlaybackRig, WaitsFollowTheOpTheSpeedAndTheGate) {
  // spin, spin, advance, advance
  EXPECT_EQ(s().new_run(Id("character.hero"), 7), Err::OK);
  rig.run_frames();
  command(true);
  command(true);
  command(false);
  command(false);
  const std::string id = recorder->current_summary().at("id").as_string();
  ASSERT_EQ(player->open(id), Err::OK);
  // Speed divides the wait: the 1.0 s after an advance becomes 0.25 s. The times used below are
  // sums of binary fractions, so 0.1875 + 0.0625 reaches 0.25 exactly, with no rounding.
  player->set_speed(4.0);
  player->toggle_pause();
  bool open_gate = true;
  player->ready_for_command = [&] { return open_gate; };
  // Passes zero seconds, so a command starts here only if no wait is outstanding. That is what
  // proves the "at once" in the calls below.
  auto settle = [&] {
    player->process(0.0);
    ASSERT_TRUE(s().is_busy());
    s().frame();  // pumps to the settle
    ASSERT_FALSE(s().is_busy());
  };
  settle();  // the first spin
  EXPECT_EQ(player->position(), 1);
  settle();  // a spin follows a spin at once
  EXPECT_EQ(player->position(), 2);
  settle();  // and an advance follows the second spin at once
  EXPECT_EQ(player->position(), 3);
  // After an advance: 1.0 s of playback time, 0.25 s at speed 4.
  player->process(0.1875);
  EXPECT_FALSE(s().is_busy());
  player->toggle_pause();
  // If paused time counted, these 10 s would use up the rest of the wait and the check of the gate
  // would prove nothing about the remaining 0.0625 s.
  player->process(10.0);  // paused: the wait does not run
  player->toggle_pause();
  open_gate = false;
  player->process(0.0625);
  EXPECT_FALSE(s().is_busy()) << "the gate holds it";
  open_gate = true;
  // Zero seconds are enough, because the wait ran out while the gate was closed and is not started
  // afresh when it opens.
  player->process(0.0);
  EXPECT_TRUE(s().is_busy());
  s().frame();
  EXPECT_EQ(player->position(), 4);
  EXPECT_EQ(player->action_text(), "前进");
  // 0.3 s is longer than the 0.25 s that follows an advance at this speed, so this call reaches
  // the end of the recording and pauses there.
  player->process(0.3);
  EXPECT_TRUE(player->paused());
  EXPECT_EQ(player->message(), "已播放完毕");
  player->toggle_pause();
  EXPECT_TRUE(player->paused()) << "nothing left to play";
}

TEST_F(PlaybackRig, PausingWhileACommandResolvesStillChecksItsSettle) {
  const std::string id = record(3);
  ASSERT_EQ(player->open(id), Err::OK);
  player->toggle_pause();
  // Starts the first command and leaves it unresolved, so the pause below falls between its start
  // and its settle.
  player->process(0.0);
  ASSERT_TRUE(s().is_busy());
  player->toggle_pause();
  EXPECT_EQ(player->message(), "已暂停");
  // The session settles the command and the player counts it, though paused. The 5 s would cover
  // any wait here, so an idle session afterwards shows that it is the pause that holds the next
  // command.
  frame(5.0);
  EXPECT_EQ(player->position(), 1);
  EXPECT_FALSE(s().is_busy()) << "the next command waits for the resume";
}

TEST_F(PlaybackRig, TamperedFramesStopPlaybackAndSeeksWithTheirMessages) {
  const std::string id = record(8);
  struct Case {
    const char* what;
    Value frame4;
    const char* playback;
    const char* seek;
  };
  Array frames = frames_of(id);
  // Index 4 is the fifth command: four settle before it, which is why the messages name step 5
  // while the position stays at 4.
  Value wrong_sum = frames[4];
  wrong_sum["checksum"] = std::string(64, '0');
  Value bad_command = frames[4];
  bad_command["command"] = Dict{{"op", "advance"}, {"args", "not a list"}};
  // The first case resolves normally and fails on comparison; the second can't be issued at all.
  // Playback and seeking report the same fault in different words, so each case has both texts.
  const Case cases[] = {
      {"checksum", wrong_sum, "第 5 步结算与记录不一致，回播已停止", "第 5 步结算与记录不一致"},
      {"command", bad_command, "第 5 步操作失败：", "无法重现第 5 步"},
  };
  for (const Case& c : cases) {
    Dict document = document_of(id);
    document["commands"].as_array()[4] = c.frame4;
    // A rival document is handed over in memory, so this viewer needs neither a store nor a build
    // string.
    ReplayPlayer viewer(s(), nullptr, "", &rig.clock);
    std::vector<std::string> messages;
    viewer.failed.connect([&](const std::string& m) { messages.push_back(m); });
    // The viewer of the pass before goes out of scope without a close(), so the flag is put back
    // by hand before the next open.
    s().replay_mode = false;
    ASSERT_EQ(viewer.open_rival(Value(document)), Err::OK) << c.what;
    EXPECT_EQ(viewer.message(), "最新进度");
    viewer.restart();
    ASSERT_EQ(viewer.position(), 0);
    const std::string opening = session_checksum();
    viewer.toggle_pause();
    for (int i = 0; i < 100 && !viewer.paused(); ++i) {
      if (s().wants_frames()) s().frame();
      // 10 s is longer than any wait in this run, so waits do not use up the 100 turns.
      viewer.process(10.0);
    }
    ASSERT_EQ(messages.size(), 1u) << c.what;
    // rfind(text, 0) == 0 tests for a prefix, as the message of a failed command goes on with
    // details after the colon.
    EXPECT_EQ(messages[0].rfind(c.playback, 0), 0u) << messages[0];
    EXPECT_EQ(viewer.position(), 4);
    viewer.toggle_pause();
    EXPECT_TRUE(viewer.paused()) << "no resume while a failure is pending";

    viewer.restart();
    EXPECT_EQ(viewer.message(), "已暂停") << "a restore clears the failure";
    // The target lies beyond the bad frame, so the seek has to cross it. It is driven by process()
    // alone: the work is done on a side engine, and the session stays at 0 when it fails.
    viewer.seek_to(7);
    for (int i = 0; i < 100 && viewer.is_seeking(); ++i) viewer.process(0.0);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], c.seek);
    EXPECT_EQ(viewer.position(), 0);
    EXPECT_EQ(session_checksum(), opening) << "the session's run is unchanged";
    EXPECT_TRUE(viewer.anchors().contains(4)) << "anchors made before the fault stay";
  }
}

TEST_F(PlaybackRig, ASeekRunsInSlicesAndTouchesTheSessionOnlyAtItsTarget) {
  const std::string id = record(12);
  const Array frames = frames_of(id);
  ASSERT_EQ(player->open(id), Err::OK);
  const std::string opening = session_checksum();
  // Every task now costs 1,000 us of the clock that the budgets read.
  rig.clock_per_task = 1000;
  player->seek_to(10);
  int slices = 0;
  while (player->is_seeking() && slices < 1000) {
    EXPECT_EQ(session_checksum(), opening);
    EXPECT_EQ(player->message(), "正在定位");
    // The bound checked below is the 3,000 us budget plus one task of 1,000 us, because a task
    // begun just inside the budget still runs to its end.
    const int64_t began = rig.clock.now_usec();
    frame(0.0);
    // A slice stops once 3,000 us have passed, or sooner when a pump of at
    // most 2,000 us leaves the side engine busy.
    EXPECT_LE(rig.clock.now_usec() - began, 3000 + 1000);
    ++slices;
  }
  EXPECT_GE(slices, 10) << "about one command per slice";
  EXPECT_EQ(player->position(), 10);
  EXPECT_EQ(session_checksum(), frames[9]["checksum"].as_string());
  EXPECT_TRUE(failures.empty());
}

TEST_F(PlaybackRig, AResolutionFailureStopsPlaybackWithItsDetails) {
  const std::string id = record(3);
  // Replaced after recording, so the recording itself is good and the failure arises while the
  // replay resolves its first command. That command does not settle, and the position stays at 0.
  rig.advance_then = [](GameEngine& engine) { engine.fail("fixture fault"); };
  ASSERT_EQ(player->open(id), Err::OK);
  play_until_paused(100);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0], "结算失败：fixture fault");
  EXPECT_EQ(player->position(), 0);
  player->step();
  EXPECT_FALSE(player->is_seeking()) << "no step while the failure is pending";
}

TEST_F(PlaybackRig, AHumanRunThatFailedIsNotSuspendedAndCloseLeavesNoRun) {
  const std::string id = record(2);
  rig.advance_then = [](GameEngine& engine) { engine.fail("fixture fault"); };
  ASSERT_EQ(s().advance(), Err::OK);
  rig.run_frames();
  ASSERT_TRUE(s().engine()->is_failed());
  // The working step is put back before the replay opens, so the human run is the failed one and
  // the replay is not affected. A failed run is not kept aside, which leaves close() with nothing
  // to give back.
  rig.advance_then = [](GameEngine& engine) { ++engine.state.completed_steps; };
  ASSERT_EQ(player->open(id), Err::OK);
  player->close();
  EXPECT_FALSE(s().has_run());
  EXPECT_FALSE(s().replay_mode);
}

TEST_F(PlaybackRig, CraftedCheckpointsAreRefusedAndNothingIsHalfInstalled) {
  const std::string id = record(3);
  const std::string human = session_checksum();
  const Value crafted = Dict{{"run", Dict{{"character_id", 5}}}, {"rng", "x"}};

  // A rival document whose checkpoints are crafted.
  GameSession& rival = s();
  // "latest" goes first: its refusal leaves the human run in the session, from which the second
  // pass still takes a good "latest". Opening restores the latest checkpoint, so a bad "opening"
  // shows up first at restart(), which must then leave position 3 and the session as they were.
  for (const char* key : {"latest", "opening"}) {
    Dict document = document_of(id);
    document.set(key, crafted);
    ReplayPlayer viewer(rival, nullptr, "", &rig.clock);
    rival.replay_mode = false;
    const Err opened = viewer.open_rival(Value(document));
    if (std::string(key) == "latest") {
      EXPECT_NE(opened, Err::OK);
      EXPECT_FALSE(viewer.active());
    } else {
      ASSERT_EQ(opened, Err::OK);
      const std::string latest = session_checksum();
      viewer.restart();
      EXPECT_EQ(viewer.position(), 3);
      EXPECT_EQ(session_checksum(), latest);
    }
    EXPECT_EQ(viewer.message(), "无法恢复回播进度") << key;
  }
  s().replay_mode = false;

  // A recording whose opening checkpoint is crafted, with a key that no code
  // has made: the key does not stay.
  size_t interned = 0;
  // The first pass lets the player intern whatever keys of its own it needs. The count taken in
  // the second pass can then grow only if something new stays, such as the crafted key.
  for (const char* key : {"playback.test.first", "playback.test.second"}) {
    Err err = Err::OK;
    {
      // Ids made inside this block are provisional. The block's end also closes the file, before
      // open() reads it.
      ProvisionalIds unkept;
      Dict header = store.read(id).at("header").as_dict();
      Dict opening = crafted.as_dict();
      opening.append(Key(Id::from_file(key)), 1);
      header.set("checkpoint", Value(std::move(opening)));
      std::unique_ptr<StoredValueFile> file = store.create(header, err);
      ASSERT_NE(file, nullptr);
    }
    interned = Id::interned_count();  // the second time: after the player's own keys
    EXPECT_NE(player->open(id), Err::OK);
  }
  EXPECT_EQ(Id::interned_count(), interned);
  EXPECT_EQ(player->message(), "无法恢复回播起点");
  EXPECT_FALSE(player->active());
  EXPECT_FALSE(s().replay_mode);
  EXPECT_EQ(session_checksum(), human);
  player->close();  // the exit path after a failed open gives nothing back twice
  EXPECT_EQ(session_checksum(), human);
}

// Recordings holding more than play reaches, an opening run of more
// instances or more frames than a run may hold: each is damaged before
// anything is built, and its read stays within 64 MB. One at both bounds
// opens. The opening is the run after its stone came, as a recording that
// goes on from a save has it.
struct CraftedRecordings : PlaybackRig {
  void SetUp() override {
    // The stone is defined before the base SetUp asks for the session. The step below is set after
    // it, because the base installs its own and would overwrite this one.
    rig.define_stone();
    PlaybackRig::SetUp();
    rig.advance_then = [](GameEngine& engine) {
      fixtures::SessionRig::give_stone(engine);
      ++engine.state.completed_steps;
    };
  }
};

TEST_F(CraftedRecordings, ARecordingHoldingMoreThanPlayReachesIsDamaged) {
  const std::string id = record(2);
  const std::string human = session_checksum();
  const Dict recorded = store.read(id);
  // Writes a recording under the same id, with the given number of instances in its opening and of
  // frames after it. The frames are copies of one, so they serve for opening the recording and not
  // for playing it through.
  auto rewrite = [&](size_t instances, size_t frames) {
    Dict header = recorded.at("header").as_dict();
    Value opening = s().checkpoint();
    Array& list = opening["run"]["instances"].as_array();
    const Value last = list.back();
    while (list.size() < instances) {
      Value copy = last;
      // The uid is built from the list's length, which grows with each copy, so no two copies
      // share one: at length 4 it is "i91000004".
      copy.as_dict().set("uid", "i9" + std::to_string(1000000 + list.size()));
      list.push_back(std::move(copy));
    }
    header.set("checkpoint", std::move(opening));
    Err err = Err::OK;
    std::unique_ptr<StoredValueFile> file = store.create(header, err);
    ASSERT_NE(file, nullptr);
    const Value frame = recorded.at("commands").as_array().back();
    for (size_t i = 0; i < frames; ++i) file->store(frame);
    ASSERT_EQ(file->flush(), Err::OK);
  };
  // Refusal may show in either of two ways: the read reports corruption, or it returns a
  // checkpoint that is out of bounds. This runs under the memory limit, so it covers the read and
  // the bounds check without the player.
  auto read_refused = [&] {
    const Dict read = store.read(id);
    return static_cast<Err>(read.at("error").as_int()) == Err::FILE_CORRUPT ||
           !SaveSchema::within_bounds(read.at("header")["checkpoint"]);
  };
  // Each pair breaks one bound alone: 100,000 instances with two frames, then four instances with
  // one frame too many.
  const std::pair<size_t, size_t> crafted[] = {{100'000, 2}, {4, SaveSchema::MAX_FRAMES + 1}};
  for (const auto& [instances, frames] : crafted) {
    SCOPED_TRACE(std::to_string(instances) + " instances, " + std::to_string(frames) + " frames");
    rewrite(instances, frames);
    EXPECT_EQ(player->open(id), Err::FILE_CORRUPT);
    EXPECT_FALSE(player->active());
    EXPECT_FALSE(s().replay_mode);
    EXPECT_EQ(session_checksum(), human);
    if (MEMORY_LIMIT_AVAILABLE) {
      EXPECT_EQ(run_with_memory_headroom(64 << 20, read_refused), LimitedRun::PASSED);
    }
  }
  // Both bounds are inclusive, so a recording that sits exactly on them must still open and keep
  // all its instances.
  rewrite(SaveSchema::MAX_INSTANCES, SaveSchema::MAX_FRAMES);
  ASSERT_EQ(player->open(id), Err::OK) << player->message();
  EXPECT_EQ(s().checkpoint()["run"]["instances"].as_array().size(), SaveSchema::MAX_INSTANCES);
  player->close();
  EXPECT_EQ(session_checksum(), human);
}

TEST_F(PlaybackRig, CommandLabelsLookNamesUpDefensively) {
  // The one step leaves a round of talents on show and an event open at a door.
  rig.advance_then = [](GameEngine& engine) {
    engine.state.draw.candidates = {Id("talent.iron_skin")};
    auto door = std::make_shared<EventInstance>();
    door->uid = engine.state.next_uid();
    door->definition_id = Id("event.playback_door");
    door->node = Id("start");
    engine.state.events.instances.push_back(door);
    engine.state.events.active_uid = door->uid;
  };
  record(1);
  // Names are looked up in the session's present state, as no replay is opened here. The hero may
  // own nothing; then a uid that matches no item is used and the label is expected without a name.
  const Array owned = s().snapshot()["owned"].as_array();
  const std::string owned_uid = owned.empty() ? std::string("none") : owned[0]["uid"].as_string();
  const std::string owned_name = owned.empty() ? std::string() : owned[0]["name"].as_string();
  struct Case {
    Value command;
    std::string label;
  };
  // An unknown op is shown as it is, and an unknown action id stands in for its name. Arguments of
  // the wrong type, an index outside the candidates (3 or -1) and an unknown choice or uid leave
  // just the verb. A value that is no record gives an empty label.
  const Case cases[] = {
      {GameCommand::make("advance"), "前进"},
      {GameCommand::make("advance", {}, "赶路"), "前进：赶路"},
      {GameCommand::make("start", {"character.hero"}), "start"},
      {GameCommand::make("dance"), "dance"},
      {GameCommand::make("loadout", {Value(Array{"action.slash", "action.guard"})}), "配置转盘：斩击、格挡"},
      {GameCommand::make("loadout", {Value(Array{"action.slash", "no.such"})}), "配置转盘：斩击、no.such"},
      {GameCommand::make("loadout", {"not a list"}), "配置转盘"},
      {GameCommand::make("select", {int64_t{0}}), "选择天赋：铁皮"},
      {GameCommand::make("select", {int64_t{3}}), "选择天赋"},
      {GameCommand::make("select", {int64_t{-1}}), "选择天赋"},
      {GameCommand::make("choice", {"c1"}), "作出选择：推门而入"},
      {GameCommand::make("choice", {"c9"}), "作出选择"},
      {GameCommand::make("use", {owned_uid}), owned_name.empty() ? "使用物品" : "使用物品：" + owned_name},
      {GameCommand::make("sell", {"no-uid"}), "出售物品"},
      {Value("not a record"), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(player->command_label(c.command), c.label);
}

TEST_F(PlaybackRig, CloseGivesTheSuspendedRunBackAndItsRecordingGoesOn) {
  const std::string first = record(4);
  // The second run takes the first one's place, so opening the first recording suspends a run that
  // belongs to another recording.
  const std::string other = record(6);
  const std::string human = session_checksum();
  ASSERT_EQ(player->open(first), Err::OK);
  play_until_paused();
  ASSERT_EQ(player->position(), 4);
  std::vector<std::string> order;
  player->state_changed.connect([&] { order.push_back("state"); });
  player->closed.connect([&] { order.push_back("closed"); });
  player->close();
  EXPECT_EQ(order, (std::vector<std::string>{"state", "closed"}));
  EXPECT_FALSE(player->active());
  EXPECT_FALSE(s().replay_mode);
  EXPECT_EQ(session_checksum(), human);
  // One more command shows that the recorder is attached to the restored run: it becomes the
  // seventh frame of that recording, and the replayed one is not continued.
  command();
  EXPECT_EQ(recorder->current_summary().at("id").as_string(), other);
  const Array frames = frames_of(other);
  ASSERT_EQ(frames.size(), 7u);
  EXPECT_EQ(frames[6]["checksum"].as_string(), session_checksum());
}

TEST_F(PlaybackRig, CloseWithoutASuspendedRunLeavesTheSessionWithout) {
  const std::string id = record(2);
  fixtures::SessionRig bare;
  GameSession& fresh = bare.session();
  ReplayPlayer viewer(fresh, &store, "build-a", &bare.clock);
  ASSERT_EQ(viewer.open(id), Err::OK);
  EXPECT_TRUE(fresh.has_run());
  // Drops the events caused by opening, so that the check at the end sees those of close() alone.
  bare.take_events();
  viewer.close();
  EXPECT_FALSE(fresh.has_run());
  EXPECT_FALSE(fresh.replay_mode);
  EXPECT_TRUE(fresh.snapshot().as_dict().empty());
  EXPECT_EQ(bare.take_events(), (std::vector<std::string>{"log"})) << "no changed";
}

TEST_F(PlaybackRig, OpenRefusalsAndAnEmptyRecording) {
  const std::string id = record(0);
  ASSERT_EQ(s().advance(), Err::OK);  // busy
  int changes = 0;
  player->state_changed.connect([&] { ++changes; });
  EXPECT_EQ(player->open(id), Err::BUSY);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(player->message(), "");
  rig.run_frames();
  // The first recording is no longer empty, since the advance issued above has now settled into
  // it. A new run supplies one without commands.
  const std::string empty = record(0);

  ReplayPlayer stranger(s(), &store, "build-b", &rig.clock);
  EXPECT_EQ(stranger.open(empty), Err::INVALID_DATA);
  EXPECT_EQ(stranger.message(), "这局记录使用了不同的规则或内容版本");
  EXPECT_NE(player->open("2020-01-01T00-00-00-1"), Err::OK);
  EXPECT_EQ(player->message(), "无法打开回播");

  ASSERT_EQ(player->open(empty), Err::OK);
  EXPECT_EQ(player->open(empty), Err::BUSY) << "one recording at a time";
  EXPECT_EQ(player->position(), 0);
  // With no commands, position 0 is both the start and the end, so play, step and previous all
  // have nowhere to go and the player stays paused.
  player->toggle_pause();
  player->step();
  player->previous();
  EXPECT_TRUE(player->paused());
  EXPECT_EQ(player->position(), 0);
  EXPECT_EQ(player->message(), "已暂停");
}

TEST_F(PlaybackRig, ARivalDocumentOpensAtItsLatestWithItsRecentEntriesAsAnchors) {
  const std::string id = record(50);
  Dict read = store.read(id);
  // Checkpoints at 30, 48 and 49 from a side run of the same frames.
  Dict recent;
  {
    // The scout borrows the main session and must close before document_of() is called: that
    // helper takes "latest" from the session, which has to be the human run at 50 again.
    ReplayPlayer scout(s(), &store, "build-a", &rig.clock);
    ASSERT_EQ(scout.open(id), Err::OK);
    for (int64_t count : {30, 48, 49}) {
      scout.seek_to(count);
      for (int i = 0; i < 1000 && scout.is_seeking(); ++i) scout.process(0.0);
      recent.set(count, s().checkpoint());
    }
    scout.close();
  }
  Dict document = document_of(id);
  document.set("recent", recent);
  fixtures::SessionRig watch;
  // The viewer has a session of its own, which must resolve commands exactly as the recording one
  // did, so it gets the same step and the same spin handler.
  watch.advance_then = rig.advance_then;
  GameSession& rival = watch.session();
  watch.table->set_handler(Id("spin"), rig.table->find(Id("spin"))->handler);
  ReplayPlayer viewer(rival, nullptr, "", &watch.clock);
  ASSERT_EQ(viewer.open_rival(Value(document)), Err::OK);
  EXPECT_TRUE(rival.replay_mode);
  EXPECT_TRUE(viewer.active());
  EXPECT_EQ(viewer.position(), 50);
  EXPECT_EQ(viewer.message(), "最新进度");
  std::vector<int64_t> indices;
  for (const auto& [index, checkpoint] : viewer.anchors()) indices.push_back(index);
  // 0 is the opening and 50 the latest; the others come from the document. 48 is a multiple of 24
  // and so counts as permanent, which leaves 30 and 49 as the recent ones.
  EXPECT_EQ(indices, (std::vector<int64_t>{0, 30, 48, 49, 50}));
  EXPECT_EQ(viewer.recent_anchors(), (std::deque<int64_t>{30, 49}));
  viewer.previous();
  EXPECT_FALSE(viewer.is_seeking()) << "49 is an anchor";
  EXPECT_EQ(ReplayCodec::checksum(rival.checkpoint()),
            read.at("commands").as_array()[48]["checksum"].as_string());
  viewer.restart();
  EXPECT_EQ(viewer.position(), 0);
  viewer.seek_latest();
  EXPECT_EQ(viewer.position(), 50);
}

TEST_F(PlaybackRig, ABlockingRivalDrawWaitsLongerAfterAnyCommand) {
  // Every step leaves a round of talents on show, which blocks play.
  rig.advance_then = [](GameEngine& engine) {
    ++engine.state.completed_steps;
    engine.state.draw.candidates = {Id("talent.iron_skin")};
  };
  const std::string id = record(3);
  Dict document = document_of(id);
  ReplayPlayer viewer(s(), nullptr, "", &rig.clock);
  s().replay_mode = false;
  ASSERT_EQ(viewer.open_rival(Value(document)), Err::OK);
  viewer.restart();
  viewer.toggle_pause();
  viewer.process(0.0);
  s().frame();
  ASSERT_EQ(viewer.position(), 1);
  // An open draw stretches the wait from 1.0 s to 2.5 s at normal speed: 2.25 s is not enough, and
  // a further 0.25 s completes it exactly.
  viewer.process(2.25);
  EXPECT_FALSE(s().is_busy());
  viewer.process(0.25);
  EXPECT_TRUE(s().is_busy());
}

}  // namespace
}  // namespace wf
