// Whole fixture runs played by commands through the session's command table,
// pumped frame by frame: one walks both regions to completion, one loses to
// the first boss. A small policy picks each command from what the run shows;
// the commands it played are then replayed and resumed from every checkpoint.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_whole_run.h"
#include "platform/digest.h"
#include "platform/value_codec.h"
#include "run/run_controller.h"
#include "session/game_command.h"

namespace wf {
namespace {

constexpr int64_t WHOLE_RUN_SEED = 23;

std::string whole_run_checksum(const GameEngine& engine) {
  Bytes bytes;
  engine.encode_checkpoint(bytes);
  return sha256_hex(bytes);
}

void whole_run_pump(GameEngine& engine) {
  for (int frame = 0; frame < 10000 && engine.is_busy(); ++frame) engine.pump();
}

struct WholeRun : ::testing::Test {
  WholeRun() { fixtures::add_whole_run_fixtures(f.content); }

  // Plays the character's run to its end: every command must be accepted
  // (a refusal means the run sat where the policy could not move it on).
  void play(const char* character) {
    GameEngine& engine = f.start(WHOLE_RUN_SEED);
    Value command = GameCommand::make("start", {character});
    for (int i = 0; i < 300; ++i) {
      const CommandResult result = GameCommand::execute(engine, command, *table);
      ASSERT_EQ(result.error, Err::OK)
          << "command " << i << ": " << command.debug_text() << " " << result.details;
      whole_run_pump(engine);
      ASSERT_EQ(engine.error_message, "") << command.debug_text();
      ASSERT_FALSE(engine.is_busy());
      played.push_back(command);
      Bytes bytes;
      engine.encode_checkpoint(bytes);
      checksums.push_back(sha256_hex(bytes));
      checkpoints.push_back(std::move(bytes));
      ops.push_back(GameCommand::op_of(command));
      if (RunController::is_finished(engine)) return;
      command = player.next_command(engine);
    }
    FAIL() << "the run did not finish in 300 commands";
  }

  // The same seed and commands give the same checksum after every command,
  // and a run loaded from the checkpoint after any command goes on to the
  // same checksums.
  void expect_deterministic() {
    GameEngine replayed(f.content.registry(), WHOLE_RUN_SEED, f.rules);
    for (size_t i = 0; i < played.size(); ++i) {
      ASSERT_EQ(GameCommand::execute(replayed, played[i], *table).error, Err::OK) << i;
      whole_run_pump(replayed);
      ASSERT_EQ(whole_run_checksum(replayed), checksums[i]) << "replayed command " << i;
    }
    for (size_t k = 0; k + 1 < played.size(); ++k) {
      Value decoded;
      ASSERT_EQ(decode_value(checkpoints[k], decoded), Err::OK);
      GameEngine resumed(f.content.registry(), 1, f.rules);
      ASSERT_EQ(resumed.load_checkpoint(decoded), Err::OK) << resumed.error_message;
      ASSERT_EQ(whole_run_checksum(resumed), checksums[k]) << "loaded after command " << k;
      for (size_t i = k + 1; i < played.size(); ++i) {
        ASSERT_EQ(GameCommand::execute(resumed, played[i], *table).error, Err::OK) << k << " " << i;
        whole_run_pump(resumed);
        ASSERT_EQ(whole_run_checksum(resumed), checksums[i]) << "loaded after " << k << ", command " << i;
      }
    }
  }
  size_t count(const char* op) const { return static_cast<size_t>(std::count(ops.begin(), ops.end(), op)); }
  int64_t completed(const char* event) {
    const Value* count = f.engine().state.events.completed.find(Id(event));
    return count ? count->as_int() : 0;
  }

  fixtures::EngineFixture f;
  std::shared_ptr<CommandTable> table = CommandTable::standard();
  std::vector<Value> played;
  std::vector<std::string> ops;
  std::vector<std::string> checksums;
  std::vector<Bytes> checkpoints;
  fixtures::WholeRunPlayer player;
};

TEST_F(WholeRun, TheWalkerCompletesBothRegionsThroughEveryEvent) {
  play(fixtures::WHOLE_WALKER);
  ASSERT_FALSE(HasFailure());
  GameEngine& engine = f.engine();
  std::string script;
  for (const Value& command : played) script += command.debug_text() + "\n";
  SCOPED_TRACE(script);
  EXPECT_EQ(engine.state.journey.phase, JourneyState::Phase::COMPLETE);
  EXPECT_EQ(engine.state.journey.clears(), 2);
  for (const char* event : {"event.fixture.well", "event.fixture.story", "event.fixture.roadside"})
    EXPECT_GE(completed(event), 1) << event;
  EXPECT_TRUE(engine.state.events.experienced.find(Id(fixtures::WHOLE_MARKET)));
  // One talent from the chance at the start, one search source from the well's wish.
  EXPECT_EQ(engine.state.history.selected_talents.size(), 2u);
  for (const char* op : {"buy", "sell", "restock", "draw", "select", "confirm", "spin", "choice"})
    EXPECT_GE(count(op), 1u) << op;
  expect_deterministic();
}

TEST_F(WholeRun, TheNoviceFallsToTheFirstBoss) {
  play(fixtures::WHOLE_NOVICE);
  ASSERT_FALSE(HasFailure());
  GameEngine& engine = f.engine();
  EXPECT_EQ(engine.state.journey.phase, JourneyState::Phase::DEFEATED);
  EXPECT_EQ(engine.state.journey.region_id, Id(fixtures::WHOLE_FIRST));
  EXPECT_FALSE(engine.state.player().alive);
  EXPECT_EQ(GameCommand::execute(engine, GameCommand::make("advance"), *table).error, Err::UNAVAILABLE);
  expect_deterministic();
}

}  // namespace
}  // namespace wf
