// The rival's record is a function of its target: the same host run, caught
// up in slices of any budget, live or inside the settle chain, interrupted by a
// restore, measured by a trace, gives the same commands, checksums and checkpoints; and every
// recorded command replays to its checksum from the opening.
#include "rival/rival_simulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_engine.h"
#include "fixtures/content_fixture.h"
#include "fixtures/fixture_items.h"
#include "fixtures/fixture_whole_run.h"
#include "model/contexts/action_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/records/cost_plan.h"
#include "platform/value_codec.h"
#include "rival/rival_record.h"
#include "run/journey_state.h"
#include "run/run_controller.h"
#include "session/game_command.h"
#include "session/replay_codec.h"
#include "session/save_schema.h"

namespace wf {
namespace {

constexpr int64_t HOST_SEED = 23;
constexpr int64_t UNLIMITED = std::numeric_limits<int64_t>::max() / 4;

const ContentRegistry& pair_content() {
  return fixtures::rival_pair_content();
}

RivalSimulator& simulator_of(GameEngine& host) {
  return *host.rival_simulator;
}

int64_t now_usec() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One idle frame as the session spends it: pumps while the budget lasts.
void idle_frame(GameEngine& host, int64_t budget) {
  const int64_t start = now_usec();
  for (int64_t spent = 0; simulator_of(host).is_behind(host) && spent < budget; spent = now_usec() - start)
    simulator_of(host).pump(host, std::max<int64_t>(1, budget - spent));
}

void catch_up(GameEngine& host) {
  while (simulator_of(host).error() == Err::OK && simulator_of(host).is_behind(host))
    simulator_of(host).pump(host, UNLIMITED);
}

std::string record_checksum(const GameEngine& host) {
  return ReplayCodec::checksum(host.state.rival.value());
}

// How the host's rival is caught up between its commands.
struct Mode {
  const char* name;
  bool live;
  int64_t budget;           // per idle frame
  int frames;               // idle frames after each host command
  int64_t restore_at = -1;  // after this host command, the run goes on in a new engine from its checkpoint
  const char* character = fixtures::WHOLE_PAIR;
  bool traced = false;
};

struct Outcome {
  std::shared_ptr<GameEngine> host;         // caught up at the end
  std::vector<std::string> host_checksums;  // after each host command
  std::vector<std::string> rival_records;   // whole rival record after each host command
  Value record;                             // after the last command, fully caught up
  int64_t completed_steps = 0;
  int64_t first_duel_command = -1;  // the first host command after which a rival duel is under way
  Err error = Err::OK;
  std::shared_ptr<RivalSimulator::Trace> trace;  // when traced
};

std::unique_ptr<GameEngine> new_host(bool live) {
  auto host = std::make_unique<GameEngine>(pair_content(), HOST_SEED);
  host->live = live;
  return host;
}

// A live host whose pair run has just started; null when the start is refused.
std::unique_ptr<GameEngine> started_host() {
  std::unique_ptr<GameEngine> host = new_host(true);
  const Value start = GameCommand::make("start", {fixtures::WHOLE_PAIR});
  if (GameCommand::execute(*host, start, RivalSimulator::command_table()).error != Err::OK) return nullptr;
  while (host->is_busy()) host->pump();
  return host;
}

Outcome play(const Mode& mode) {
  Outcome out;
  const CommandTable& table = RivalSimulator::command_table();
  std::unique_ptr<GameEngine> host = new_host(mode.live);
  if (mode.traced) {
    out.trace = std::make_shared<RivalSimulator::Trace>();
    simulator_of(*host).set_trace(out.trace.get());
  }
  fixtures::WholeRunPlayer player;
  Value command = GameCommand::make("start", {mode.character});
  for (int64_t i = 0; i < 300; ++i) {
    if (GameCommand::execute(*host, command, table).error != Err::OK) break;
    while (host->is_busy()) host->pump();
    // Not live, the command waited in its settle for the rival.
    if (!mode.live) {
      EXPECT_FALSE(simulator_of(*host).is_behind(*host)) << "after command " << i;
    }
    for (int frame = 0; mode.live && frame < mode.frames; ++frame) idle_frame(*host, mode.budget);
    out.host_checksums.push_back(ReplayCodec::checksum(host->capture_checkpoint()));
    out.rival_records.push_back(record_checksum(*host));
    if (out.first_duel_command < 0 && host->state.battle.is_active() &&
        host->state.battle.encounter.rival_duel)
      out.first_duel_command = i;
    if (i == mode.restore_at) {
      const Value checkpoint = host->capture_checkpoint();
      host = new_host(mode.live);
      EXPECT_EQ(host->load_checkpoint(checkpoint), Err::OK) << host->error_message;
    }
    if (RunController::is_finished(*host)) break;
    command = player.next_command(*host);
  }
  catch_up(*host);
  out.record = host->state.rival.value();
  out.completed_steps = host->state.completed_steps;
  out.error = simulator_of(*host).error();
  out.host = std::move(host);
  return out;
}

const Outcome& reference() {
  static const Outcome made = play({"not live", false, 0, 0});
  return made;
}

const Array& commands_of(const Value& record) {
  return record["commands"].as_array();
}

TEST(RivalRecord, TheReferenceRunCatchesTheRivalUpStepByStep) {
  const Outcome& run = reference();
  ASSERT_EQ(run.error, Err::OK);
  ASSERT_GE(run.completed_steps, 4);
  const Value& record = run.record;
  EXPECT_EQ(record["target"], Value(run.completed_steps));
  EXPECT_TRUE(RivalSimulator::has_checkpoint(record.as_dict()));
  EXPECT_EQ(RivalSimulator::checkpoint_character(record.as_dict()), Id(fixtures::WHOLE_WALKER));
  const Array& commands = commands_of(record);
  ASSERT_GE(commands.size(), 8u);
  EXPECT_EQ(record["checkpoint"]["run"]["completed_steps"], Value(run.completed_steps));
  // The last checksum is the latest checkpoint's; recent holds the four before it.
  EXPECT_EQ(commands.back()["checksum"].as_string(), ReplayCodec::checksum(record["checkpoint"]));
  const int64_t n = static_cast<int64_t>(commands.size());
  std::vector<int64_t> recent;
  for (const auto& [index, checkpoint] : record["recent"].as_dict()) {
    recent.push_back(index.as_int());
    EXPECT_EQ(ReplayCodec::checksum(checkpoint), commands[index.as_int() - 1]["checksum"].as_string());
  }
  EXPECT_EQ(recent, (std::vector<int64_t>{n - 4, n - 3, n - 2, n - 1}));
  // The rival's seed is the host generator's at its first settle under way, masked.
  const Value& seed = record["seed"];
  ASSERT_TRUE(seed.is_string());
  EXPECT_FALSE(seed.as_string().empty());
}

TEST(RivalRecord, IsTheSameWhateverTheBudgetsLivenessAndRestores) {
  const Outcome& expected = reference();
  const std::vector<Mode> modes = {
      {"1 us, one frame a command", true, 1, 1},
      {"1000 us, one frame a command", true, 1000, 1},
      {"4000 us, one frame a command", true, 4000, 1},
      {"1000 us, no frames until the end", true, 1000, 0},
      {"unlimited", true, UNLIMITED, 1},
      {"1 us, restored after command 9", true, 1, 3, 9},
      {"not live, restored after command 12", false, 0, 0, 12},
      {"1 us, traced", true, 1, 1, -1, fixtures::WHOLE_PAIR, true},
      {"not live, traced", false, 0, 0, -1, fixtures::WHOLE_PAIR, true},
  };
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    const Outcome got = play(mode);
    EXPECT_EQ(got.error, Err::OK);
    if (got.trace) {
      // One recorded step per recorded command, each with the tasks it ran.
      int64_t recorded = 0;
      int64_t tasks = 0;
      for (const RivalSimulator::Trace::Step& step : got.trace->steps) {
        recorded += step.recorded;
        tasks += step.tasks;
        EXPECT_EQ(step.recorded, step.hash_nsec > 0);
      }
      EXPECT_EQ(recorded, static_cast<int64_t>(commands_of(got.record).size()));
      EXPECT_GT(tasks, recorded);
      EXPECT_GT(got.trace->start.tasks, 0);
    }
    EXPECT_EQ(got.host_checksums, expected.host_checksums);
    EXPECT_EQ(got.completed_steps, expected.completed_steps);
    EXPECT_EQ(ReplayCodec::checksum(got.record), ReplayCodec::checksum(expected.record));
    EXPECT_TRUE(identical(got.record["commands"], expected.record["commands"]));
    EXPECT_TRUE(identical(got.record["checkpoint"], expected.record["checkpoint"]));
  }
  // Caught up after every command, a live engine's record is the settle
  // chain's at each command, volatile keys and all.
  EXPECT_EQ(play({"unlimited", true, UNLIMITED, 1}).rival_records, expected.rival_records);
}

const Outcome& duel_reference() {
  static const Outcome made = play({"not live", false, 0, 0, -1, fixtures::WHOLE_DUELIST});
  return made;
}

bool completed(const GameEngine& host, const char* story) {
  return host.state.events.completed.contains(story);
}

// The duelist reads the clash story, beats the rival in its duel, reads the
// victory story and reaches the final, for which the rival is caught up. The
// rival's own run completed in the final's stage: it meets the final as it
// last stood instead of leaving the host unable to finish.
TEST(RivalDuelRun, AClashStoryQueuesADuelWhoseVictoryStoryFollowsAndTheFinaleWaitsForTheRival) {
  const Outcome& run = duel_reference();
  ASSERT_EQ(run.error, Err::OK);
  const GameEngine& host = *run.host;
  ASSERT_EQ(host.error_message, "");
  EXPECT_GE(run.first_duel_command, 0);
  EXPECT_EQ(run.record["fought_stories"], Value(Array{fixtures::WHOLE_CLASH}));
  EXPECT_FALSE(run.record.as_dict().contains("duel"));
  for (const char* story : {fixtures::WHOLE_CLASH, fixtures::WHOLE_CLASH_WON, fixtures::WHOLE_FINALE}) {
    SCOPED_TRACE(story);
    EXPECT_TRUE(completed(host, story));
  }
  EXPECT_EQ(run.record["final_queued"], Value(true));
  EXPECT_FALSE(run.record.as_dict().contains("final_waiting"));
  const Value& rival_run = run.record["checkpoint"]["run"];
  EXPECT_EQ(rival_run["journey"]["phase"], Value(static_cast<int64_t>(JourneyState::Phase::COMPLETE)));
  EXPECT_FALSE(rival_run.as_dict().contains("rival"));  // never final-ready by its own rules
  EXPECT_TRUE(RivalSimulator::is_final_ready(host, run.record["checkpoint"]));
}

// Every budget, liveness and restore, a seek into the duel among them, gives
// the same host run and the same rival record through the duel.
TEST(RivalDuelRun, IsTheSameWhateverTheBudgetsLivenessAndRestores) {
  const Outcome& expected = duel_reference();
  ASSERT_GE(expected.first_duel_command, 0);
  const int64_t in_duel = expected.first_duel_command;
  const std::vector<Mode> modes = {
      {"1 us, one frame a command", true, 1, 1, -1, fixtures::WHOLE_DUELIST},
      {"4000 us, no frames until the end", true, 4000, 0, -1, fixtures::WHOLE_DUELIST},
      {"unlimited, restored in the duel", true, UNLIMITED, 1, in_duel, fixtures::WHOLE_DUELIST},
      {"not live, restored in the duel", false, 0, 0, in_duel, fixtures::WHOLE_DUELIST},
  };
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    const Outcome got = play(mode);
    EXPECT_EQ(got.error, Err::OK);
    EXPECT_EQ(got.host_checksums, expected.host_checksums);
    EXPECT_EQ(ReplayCodec::checksum(got.record), ReplayCodec::checksum(expected.record));
    EXPECT_TRUE(identical(got.record["commands"], expected.record["commands"]));
  }
}

TEST(RivalRecord, EveryRecordedCommandReplaysToItsChecksumFromTheOpening) {
  const Value& record = reference().record;
  const CommandTable& table = RivalSimulator::command_table();
  GameEngine rival(pair_content(), 1);
  ASSERT_EQ(rival.load_checkpoint(record["opening"]), Err::OK) << rival.error_message;
  int64_t index = 0;
  for (const Value& entry : commands_of(record)) {
    ++index;
    ASSERT_EQ(GameCommand::execute(rival, entry["command"], table).error, Err::OK) << index;
    while (rival.is_busy()) rival.pump();
    ASSERT_EQ(ReplayCodec::checksum(rival.capture_checkpoint()), entry["checksum"].as_string()) << index;
  }
  EXPECT_EQ(ReplayCodec::checksum(rival.capture_checkpoint()), ReplayCodec::checksum(record["checkpoint"]));
}

TEST(RivalRecord, TheHostChecksumCoversTheSeedButNotTheCatchUp) {
  std::unique_ptr<GameEngine> host = started_host();
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(host->state.rival.get().contains("seed"));
  const std::string before = ReplayCodec::checksum(host->capture_checkpoint());
  catch_up(*host);
  ASSERT_TRUE(RivalSimulator::has_checkpoint(host->state.rival));
  EXPECT_EQ(ReplayCodec::checksum(host->capture_checkpoint()), before);
  Dict reseeded = host->state.rival;
  reseeded.set("seed", "1");
  host->state.rival = reseeded;
  EXPECT_NE(ReplayCodec::checksum(host->capture_checkpoint()), before);
}

TEST(RivalRecord, TheFirstLegHasTargetZeroAndEachLegOneMore) {
  std::unique_ptr<GameEngine> host = started_host();
  ASSERT_NE(host, nullptr);
  RivalSimulator& simulator = simulator_of(*host);
  EXPECT_TRUE(simulator.is_behind(*host));
  EXPECT_EQ(simulator.opponent(), nullptr);
  catch_up(*host);
  const Dict& record = host->state.rival;
  EXPECT_EQ(record.at("target"), Value(0));
  ASSERT_NE(simulator.opponent(), nullptr);
  EXPECT_EQ(simulator.opponent()->state.completed_steps, 0);
  EXPECT_TRUE(simulator.opponent()->state.rival_simulation);
  // The first leg played the opening: the start's own checkpoint is the opening.
  EXPECT_EQ(record.at("opening")["run"]["completed_steps"], Value(0));
  // The in-memory window: every command of the leg, by index.
  const int64_t n = RivalSimulator::committed_count(record);
  EXPECT_EQ(static_cast<int64_t>(simulator.checkpoints().size()), std::min<int64_t>(n, 24));
  if (n > 0) {
    EXPECT_TRUE(identical(simulator.checkpoints().at(n), record.at("checkpoint")));
  }
  // The journey waits for the player: nothing to do until a step is completed.
  EXPECT_FALSE(simulator.is_behind(*host));
}

TEST(RivalRecord, ARunWithoutARivalKeepsItsRecordEmptyAndMakesNoRivalEngine) {
  auto host = std::make_unique<GameEngine>(pair_content(), HOST_SEED);
  host->live = false;
  const CommandTable& table = RivalSimulator::command_table();
  fixtures::WholeRunPlayer player;
  Value command = GameCommand::make("start", {fixtures::WHOLE_WALKER});
  for (int i = 0; i < 40 && GameCommand::execute(*host, command, table).error == Err::OK; ++i) {
    while (host->is_busy()) host->pump();
    if (RunController::is_finished(*host)) break;
    command = player.next_command(*host);
  }
  EXPECT_GT(host->state.completed_steps, 0);
  EXPECT_TRUE(host->state.rival.empty());
  EXPECT_FALSE(host->capture_checkpoint()["run"].as_dict().contains("rival"));
  EXPECT_FALSE(simulator_of(*host).is_behind(*host));
  EXPECT_EQ(simulator_of(*host).opponent(), nullptr);
  EXPECT_FALSE(host->view()["rival_available"].as_bool());
}

// A caught-up host's checkpoint in a fresh engine, its rival record changed.
struct Damaged {
  const char* what;
  std::function<void(Dict&)> change;
  const char* message;
};

TEST(RivalRecord, ADamagedTooLargeOrOtherVersionRecordIsRefusedAndTheRunStaysAsItWas) {
  const Value good = reference().host->capture_checkpoint();
  const std::string checksum = ReplayCodec::checksum(good["run"]["rival"]["checkpoint"]);
  const std::vector<Damaged> cases = {
      {"seed not a number", [](Dict& r) { r.set("seed", "12a"); }, "Malformed rival record: seed"},
      {"negative target", [](Dict& r) { r.set("target", -3); }, "Malformed rival record: target"},
      {"checkpoint of another schema", [](Dict& r) { r["checkpoint"].as_dict().set("schema_version", 1); },
       "Unsupported rival record version in checkpoint; migration required"},
      {"opening not a record", [](Dict& r) { r.set("opening", "x"); }, "Malformed rival record: opening"},
      {"a checksum cut short",
       [](Dict& r) { r["commands"].as_array().front().as_dict().set("checksum", "ab"); },
       "Malformed rival record: commands"},
      {"too many commands",
       [](Dict& r) {
         Array& commands = r["commands"].as_array();
         const Value first = commands.front();
         commands.resize(RivalRecord::MAX_COMMANDS + 1, first);
       },
       "Rival record too large: 65537 commands, at most 65536"},
      {"recent past the last command",
       [](Dict& r) {
         Dict& recent = r["recent"].as_dict();
         const Value kept = recent.begin()->second;
         recent.clear();
         recent.set(Key(int64_t{9999}), kept);
       },
       "Malformed rival record: recent"},
      {"a rival inside the rival",
       [](Dict& r) {
         Value nested = r.at("checkpoint");
         nested["run"].as_dict().set("rival", Dict{{"commands", Array()}});
         r.set("checkpoint", nested);
       },
       "Malformed rival record: checkpoint holds a rival"},
      {"rival run of a forged size",
       [](Dict& r) {
         Array& instances = r["checkpoint"]["run"]["instances"].as_array();
         instances.resize(SaveSchema::MAX_INSTANCES + 1, instances.front());
       },
       "Rival record too large: checkpoint"},
      {"flag not a bool", [](Dict& r) { r.set("final_waiting", 1); },
       "Malformed rival record: final_waiting"},
  };
  for (const Damaged& damaged : cases) {
    SCOPED_TRACE(damaged.what);
    Value checkpoint = good;
    damaged.change(checkpoint["run"]["rival"].as_dict());
    std::unique_ptr<GameEngine> host = new_host(true);
    const std::string before = ReplayCodec::checksum(host->capture_checkpoint());
    EXPECT_EQ(host->load_checkpoint(checkpoint), Err::INVALID_DATA);
    EXPECT_EQ(host->error_message, damaged.message);
    EXPECT_EQ(ReplayCodec::checksum(host->capture_checkpoint()), before);
  }
  std::unique_ptr<GameEngine> host = new_host(true);
  ASSERT_EQ(host->load_checkpoint(good), Err::OK) << host->error_message;
  EXPECT_EQ(ReplayCodec::checksum(host->state.rival.get().at("checkpoint")), checksum);
}

TEST(RivalDuelResult, IsRecordedAsOneMoreCommandWithoutAdvancingTheTarget) {
  const Value before = reference().host->capture_checkpoint();
  const Dict& record = before["run"]["rival"].as_dict();
  const int64_t n = RivalSimulator::committed_count(record);
  const Dict result{{"gold", 777.0}};

  // Once in the engine that caught the rival up, once after a restore.
  std::vector<std::string> records;
  for (bool restored : {false, true}) {
    SCOPED_TRACE(restored ? "restored" : "in place");
    std::shared_ptr<GameEngine> host;
    if (restored) {
      host = new_host(true);
      ASSERT_EQ(host->load_checkpoint(before), Err::OK);
    } else {
      host = play({"not live", false, 0, 0}).host;
    }
    simulator_of(*host).apply_duel_result(*host, result);
    ASSERT_FALSE(host->is_failed()) << host->error_message;
    const Dict& after = host->state.rival;
    EXPECT_EQ(after.at("target"), record.at("target"));
    ASSERT_EQ(RivalSimulator::committed_count(after), n + 1);
    const Value& entry = after.at("commands").as_array().back();
    EXPECT_EQ(entry["command"], GameCommand::make("rival_duel_result", {result}));
    EXPECT_EQ(entry["checksum"].as_string(), ReplayCodec::checksum(after.at("checkpoint")));
    EXPECT_EQ(simulator_of(*host).opponent()->state.gold(), 777.0);
    const Dict window = simulator_of(*host).checkpoints();
    EXPECT_TRUE(identical(window.at(n), record.at("checkpoint")));
    EXPECT_TRUE(identical(window.at(n + 1), after.at("checkpoint")));
    records.push_back(ReplayCodec::checksum(host->state.rival.value()));
  }
  EXPECT_EQ(records[0], records[1]);
}

TEST(RivalDuelResult, AResultInTheMiddleOfALegDropsTheLegAndItsCheckpoints) {
  // Caught up to two steps, then left behind.
  std::unique_ptr<GameEngine> host = new_host(true);
  const CommandTable& table = RivalSimulator::command_table();
  fixtures::WholeRunPlayer player;
  Value command = GameCommand::make("start", {fixtures::WHOLE_PAIR});
  for (int i = 0; i < 300 && GameCommand::execute(*host, command, table).error == Err::OK; ++i) {
    while (host->is_busy()) host->pump();
    if (host->state.completed_steps <= 2) catch_up(*host);
    if (RunController::is_finished(*host)) break;
    command = player.next_command(*host);
  }
  const Value behind = host->capture_checkpoint();
  const int64_t n = RivalSimulator::committed_count(host->state.rival);
  const Dict result{{"gold", 5.0}};
  // As a host restored at the commit gets it.
  std::unique_ptr<GameEngine> restored = new_host(true);
  ASSERT_EQ(restored->load_checkpoint(behind), Err::OK);
  simulator_of(*restored).apply_duel_result(*restored, result);
  ASSERT_FALSE(restored->is_failed()) << restored->error_message;

  // The rival pumped into its next leg: a command just executed, one settled
  // but not yet entered, and several entered.
  for (int pumps : {1, 2, 3, 12}) {
    SCOPED_TRACE(std::to_string(pumps) + " pumps");
    std::unique_ptr<GameEngine> leg = new_host(true);
    ASSERT_EQ(leg->load_checkpoint(behind), Err::OK);
    RivalSimulator& fresh = simulator_of(*leg);
    for (int i = 0; i < pumps; ++i) fresh.pump(*leg, UNLIMITED);
    ASSERT_EQ(RivalSimulator::committed_count(leg->state.rival), n) << "the leg was committed";
    fresh.apply_duel_result(*leg, result);
    ASSERT_FALSE(leg->is_failed()) << leg->error_message;
    for (const auto& [index, checkpoint] : fresh.checkpoints()) EXPECT_LE(index.as_int(), n + 1);
    EXPECT_TRUE(identical(fresh.checkpoints().at(n + 1), leg->state.rival.get().at("checkpoint")));
    EXPECT_EQ(record_checksum(*leg), record_checksum(*restored));
  }
}

TEST(RivalDuelResult, DefeatsTheRivalForGoodAndRemovesWhatItLost) {
  std::shared_ptr<GameEngine> host = play({"not live", false, 0, 0}).host;
  const GameEngine& rival = *simulator_of(*host).opponent();
  std::string herb;
  for (const InstanceRef& instance : rival.state.instances)
    if (instance->definition_id == Id(fixtures::WHOLE_HERB)) herb = instance->uid;
  ASSERT_FALSE(herb.empty());
  simulator_of(*host).apply_duel_result(*host,
                                        Dict{{"permanent_defeat", true}, {"sources", Dict{{herb, Value()}}}});
  ASSERT_FALSE(host->is_failed()) << host->error_message;
  const GameState& state = simulator_of(*host).opponent()->state;
  EXPECT_EQ(state.journey.phase, JourneyState::Phase::DEFEATED);
  EXPECT_FALSE(state.player().alive);
  EXPECT_EQ(state.find_instance(herb), nullptr);
}

TEST(RivalDuelResult, ARivalThatCannotBeRestoredFailsTheHost) {
  Value checkpoint = reference().host->capture_checkpoint();
  checkpoint["run"]["rival"]["checkpoint"]["run"].as_dict().set("level", "high");
  std::unique_ptr<GameEngine> host = new_host(true);
  ASSERT_EQ(host->load_checkpoint(checkpoint), Err::OK) << host->error_message;
  simulator_of(*host).apply_duel_result(*host, Dict{{"gold", 1.0}});
  EXPECT_TRUE(host->is_failed());
  EXPECT_EQ(host->error_message, "无法恢复对手旅途以结算对决");
  EXPECT_NE(simulator_of(*host).error(), Err::OK);
}

TEST(RivalRecord, ARivalCheckpointThatDoesNotLoadStopsTheRivalAndFailsTheSynchronousCatchUp) {
  Value checkpoint = reference().host->capture_checkpoint();
  Dict& record = checkpoint["run"]["rival"].as_dict();
  record["checkpoint"]["run"].as_dict().set("level", "high");
  record.set("target", 0);  // behind the player again
  std::unique_ptr<GameEngine> host = new_host(false);
  ASSERT_EQ(host->load_checkpoint(checkpoint), Err::OK) << host->error_message;
  EXPECT_TRUE(simulator_of(*host).settle(*host));
  EXPECT_EQ(simulator_of(*host).error(), Err::INVALID_DATA);
  EXPECT_TRUE(host->is_failed());
  EXPECT_EQ(host->error_message, "无法同步对手旅途");
}

TEST(RivalNews, TheInfinityNoticeComesOncePerRunAndNotForARivalLoadedInfinite) {
  std::shared_ptr<GameEngine> host = play({"not live", false, 0, 0}).host;
  RivalSimulator& simulator = simulator_of(*host);
  const double inf = std::numeric_limits<double>::infinity();
  simulator.apply_duel_result(*host, Dict{{"stats", Dict{{"permanent", Dict{{"strength", inf}}}}}});
  ASSERT_FALSE(host->is_failed()) << host->error_message;
  EXPECT_EQ(simulator.take_news(), (Array{Dict{{"kind", "infinity"}}}));
  EXPECT_EQ(host->state.rival.get().at("infinity_notice"), Value(true));
  simulator.apply_duel_result(*host, Dict{{"gold", 1.0}});
  EXPECT_EQ(simulator.take_news(), Array());

  // The same infinite rival, its flag lost, loaded behind the player.
  Value checkpoint = host->capture_checkpoint();
  Dict& record = checkpoint["run"]["rival"].as_dict();
  record.erase("infinity_notice");
  record.set("target", record.at("target").as_int() - 1);
  std::unique_ptr<GameEngine> loaded = new_host(true);
  ASSERT_EQ(loaded->load_checkpoint(checkpoint), Err::OK) << loaded->error_message;
  catch_up(*loaded);
  EXPECT_EQ(simulator_of(*loaded).error(), Err::OK);
  EXPECT_EQ(simulator_of(*loaded).take_news(), Array());
  EXPECT_EQ(loaded->state.rival.get().at("infinity_notice"), Value(true));
}

TEST(RivalRecord, ARivalOfAnotherCharacterStartsOverOnceNoDuelNeedsIt) {
  const Value good = reference().host->capture_checkpoint();
  for (bool duel_pending : {false, true}) {
    SCOPED_TRACE(duel_pending ? "duel pending" : "no duel");
    Value checkpoint = good;
    Dict& record = checkpoint["run"]["rival"].as_dict();
    record["checkpoint"]["run"].as_dict().set("character_id", fixtures::WHOLE_NOVICE);
    record.set("fought_stories", Array{"event.fixture.story"});
    std::unique_ptr<GameEngine> host = new_host(true);
    ASSERT_EQ(host->load_checkpoint(checkpoint), Err::OK) << host->error_message;
    host->state.pending_encounter.rival_duel = duel_pending;
    simulator_of(*host).prepare(*host);
    const Dict& prepared = host->state.rival;
    EXPECT_EQ(prepared.at("seed"), record.at("seed"));
    EXPECT_EQ(prepared.at("fought_stories"), record.at("fought_stories"));
    for (const char* key : {"target", "opening", "checkpoint", "commands", "recent"})
      EXPECT_EQ(prepared.contains(key), duel_pending) << key;
    if (duel_pending) continue;
    // Seeded and without a checkpoint: the rival is shown and plays again from its start.
    EXPECT_TRUE(RivalSimulator::is_revealed(*host));
    EXPECT_TRUE(simulator_of(*host).is_behind(*host));
    catch_up(*host);
    EXPECT_TRUE(identical(host->state.rival.get().at("commands"), good["run"]["rival"]["commands"]));
  }
}

// The player's final never waits on a rival that cannot reach its own: one
// whose run is over meets the player as it last stood, and so does one still
// on its way that can go no further (held for the final in the host's record,
// with a line in the log).
TEST(RivalRecord, AFinalDuelNeverWaitsOnARivalThatCannotReachIt) {
  struct Case {
    const char* name;
    std::function<void(Dict& rival_run)> edit;
    bool held;
  };
  const Case cases[] = {
      {"run over", [](Dict&) {}, false},
      {"killed on the way",
       [](Dict& run) {
         run["journey"].as_dict().set("phase", static_cast<int64_t>(JourneyState::Phase::TRAVEL));
         for (Value& actor : run["actors"].as_array())
           if (actor["id"] == Value("player")) actor.as_dict().set("alive", false);
       },
       false},
      {"stuck on the way",
       [](Dict& run) {
         run["journey"].as_dict().set("phase", static_cast<int64_t>(JourneyState::Phase::NARRATIVE));
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value checkpoint = reference().host->capture_checkpoint();
    Dict& record = checkpoint["run"]["rival"].as_dict();
    record.set("final_waiting", true);
    c.edit(record["checkpoint"]["run"].as_dict());
    std::unique_ptr<GameEngine> host = new_host(false);
    ASSERT_EQ(host->load_checkpoint(checkpoint), Err::OK) << host->error_message;
    for (int step = 0; step < 10000 && simulator_of(*host).settle(*host) && !host->is_failed(); ++step) {
    }
    EXPECT_EQ(simulator_of(*host).error(), Err::OK);
    EXPECT_EQ(host->error_message, "");
    EXPECT_FALSE(simulator_of(*host).is_behind(*host));
    const Value* held = host->state.rival.get().find(RivalSimulator::FINAL_READY);
    EXPECT_EQ(held && held->is_bool() && held->as_bool(), c.held);
  }
}

TEST(RivalRecord, ALegEndsAfter192CommandsAndTheNextTargetsOneStepMore) {
  auto host = std::make_unique<GameEngine>(pair_content(), HOST_SEED);
  host->live = false;
  const CommandTable& table = RivalSimulator::command_table();
  fixtures::WholeRunPlayer player;
  std::vector<int64_t> commands_at_target;  // committed commands, by the record's target
  Value command = GameCommand::make("start", {fixtures::WHOLE_LAGGARD_PAIR});
  for (int i = 0; i < 300 && GameCommand::execute(*host, command, table).error == Err::OK; ++i) {
    while (host->is_busy()) host->pump();
    ASSERT_FALSE(host->is_failed()) << host->error_message;
    const Dict& record = host->state.rival;
    const int64_t target = record.at("target").as_int();
    commands_at_target.resize(static_cast<size_t>(target) + 1, -1);
    commands_at_target[static_cast<size_t>(target)] = RivalSimulator::committed_count(record);
    if (RunController::is_finished(*host)) break;
    command = player.next_command(*host);
  }
  ASSERT_EQ(static_cast<int64_t>(commands_at_target.size()), host->state.completed_steps + 1);
  // Its first step ends with a boss and the next region opens with an ambush:
  // the two legs that take them spend their whole allowance, the third ends
  // the journey, and a finished rival commits every later leg at once.
  auto spent = [&](size_t target) { return commands_at_target[target] - commands_at_target[target - 1]; };
  EXPECT_EQ(commands_at_target[0], 0);
  EXPECT_EQ(spent(1), RivalSimulator::LEG_COMMANDS);
  EXPECT_EQ(spent(2), RivalSimulator::LEG_COMMANDS);
  EXPECT_GT(spent(3), 0);
  EXPECT_LT(spent(3), RivalSimulator::LEG_COMMANDS);
  for (size_t target = 4; target < commands_at_target.size(); ++target) EXPECT_EQ(spent(target), 0) << target;
  const GameEngine& rival = *simulator_of(*host).opponent();
  EXPECT_EQ(rival.state.journey.phase, JourneyState::Phase::COMPLETE);
  EXPECT_EQ(static_cast<int64_t>(simulator_of(*host).checkpoints().size()),
            RivalSimulator::CHECKPOINT_WINDOW);
  EXPECT_EQ(host->state.rival.get().at("recent").as_dict().size(), 4u);
}

// An action whose price content cannot give: its cost plan raises the check
// of a negative cost wherever it is priced, the rival's own planning included.
class MispricedAction final : public ActionDefinition {
 public:
  CostPlan costs(const ActionContext&) const override { return CostPlan().add(Id("mp"), -1); }
};

constexpr const char* MISPRICED = "character.whole.mispriced";
constexpr const char* MISPRICED_PAIR = "character.whole.mispriced_pair";

// The pair content, and a walker whose rival strikes with the mispriced action.
const ContentRegistry& mispriced_content() {
  static fixtures::ContentFixture* content = [] {
    auto* made = new fixtures::ContentFixture();
    fixtures::add_whole_run_fixtures(*made);
    fixtures::add_rival_pair_fixture(*made);
    made->define<MispricedAction>(Id("action.whole.mispriced"));
    for (const char* id : {MISPRICED, MISPRICED_PAIR}) {
      const Id action(id == std::string(MISPRICED) ? "action.whole.mispriced" : "action.whole.strike");
      auto& character = made->define<CharacterDefinition>(Id(id));
      character.base_stats = {
          {"hp_max", 100}, {"mp_max", 20}, {"roulette_capacity", 10}, {"merchant_refresh_limit", 1}};
      character.starting_gold = 80;
      character.starting_items = {StartingItem(fixtures::POTION, 2), StartingItem(fixtures::TONIC, 1),
                                  StartingItem(fixtures::WHOLE_HERB, 2)};
      character.starting_region = Id(fixtures::WHOLE_FIRST);
      character.starting_actions = {action};
      character.starting_loadout = {action};
      if (action == Id("action.whole.strike")) character.rival_character = Id(MISPRICED);
    }
    return made;
  }();
  return content->registry();
}

// A check raised in the rival's catch-up, outside its engine's tasks, ends the
// rival's run as a failure inside one does: the rival stops with its error and
// the player's live run goes on without it.
TEST(RivalRecord, ACheckRaisedInTheRivalsCatchUpStopsTheRivalAndNotThePlayer) {
  auto host = std::make_unique<GameEngine>(mispriced_content(), HOST_SEED);
  host->live = true;
  const CommandTable& table = RivalSimulator::command_table();
  fixtures::WholeRunPlayer player;
  Value command = GameCommand::make("start", {MISPRICED_PAIR});
  int64_t commands = 0;
  for (; commands < 300; ++commands) {
    ASSERT_EQ(GameCommand::execute(*host, command, table).error, Err::OK) << command.debug_text();
    while (host->is_busy()) host->pump();
    catch_up(*host);  // as the session's idle frames do, until the rival is caught up or stopped
    if (RunController::is_finished(*host)) break;
    command = player.next_command(*host);
  }
  EXPECT_EQ(simulator_of(*host).error(), Err::INVALID_DATA);
  ASSERT_NE(simulator_of(*host).opponent(), nullptr);
  EXPECT_TRUE(simulator_of(*host).opponent()->is_failed());
  EXPECT_NE(simulator_of(*host).opponent()->error_message.find("Negative cost of mp"), std::string::npos)
      << simulator_of(*host).opponent()->error_message;
  EXPECT_FALSE(host->is_failed()) << host->error_message;
  EXPECT_TRUE(RunController::is_finished(*host)) << "after " << commands << " commands";
}

}  // namespace
}  // namespace wf
