// Whole fixture runs played by commands through the session's command table,
// pumped frame by frame: one walks both regions to completion, one loses to
// the first boss. A small policy picks each command from what the run shows;
// the commands it played are then replayed and resumed from every checkpoint.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/engine_fixture.h"
#include "fixtures/fixture_items.h"
#include "fixtures/fixture_whole_run.h"
#include "platform/digest.h"
#include "platform/value_codec.h"
#include "run/event_offers.h"
#include "run/journey_controller.h"
#include "run/merchant_controller.h"
#include "run/reward_controller.h"
#include "run/run_controller.h"
#include "session/game_command.h"
#include "support/checkpoint_check.h"

namespace wf {
namespace {

constexpr int64_t WHOLE_RUN_SEED = 23;

// The choices the walker prefers, in order, wherever they are offered.
const std::vector<Id> WHOLE_RUN_PREFERRED = {"coin", "wish", "force", "left", "done"};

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

  // The next command of the policy: whatever blocks play first, then the
  // open event (with one buy, one sale and one restock at a merchant), then
  // an offered entry, else the next step.
  Value next_command() {
    GameEngine& engine = f.engine();
    const GameState& state = engine.state;
    if (state.draw.blocks_play()) return GameCommand::make("select", {0, ""});
    if (!state.pending_battle.empty()) return GameCommand::make("confirm");
    if (state.battle.is_active()) return GameCommand::make("spin");
    if (!state.battle.pending_rewards.empty()) return GameCommand::make("claim_battle");
    if (RewardController::has_pending(engine)) return GameCommand::make("claim_all");
    if (!state.events.active_uid.empty()) {
      if (MerchantInstance* merchant = MerchantController::current(engine)) {
        if (!bought) {
          bought = true;
          return GameCommand::make("buy", {merchant->uid, "offer.whole.potion"});
        }
        if (!sold) {
          sold = true;
          return GameCommand::make("sell", {owned_uid(fixtures::WHOLE_HERB)});
        }
        if (!restocked) {
          restocked = true;
          return GameCommand::make("restock", {merchant->uid});
        }
        return GameCommand::make("leave");
      }
      const Value current = EventOffers::view(engine)["current"];
      std::vector<Id> available;
      for (const Value& choice : current["choices"].as_array())
        if (choice["available"].as_bool()) available.push_back(Id(choice["id"].as_string()));
      for (Id preferred : WHOLE_RUN_PREFERRED)
        if (std::find(available.begin(), available.end(), preferred) != available.end())
          return GameCommand::make("choice", {preferred.str()});
      if (!available.empty()) return GameCommand::make("choice", {available.front().str()});
      return GameCommand::make("leave");
    }
    if (state.draw.chances > 0 && state.events.active_uid.empty()) return GameCommand::make("draw");
    if (EventOffers::entry_pending(engine)) {
      // An event not met yet comes first.
      std::string entry;
      for (const std::string& uid : state.events.slots) {
        if (uid.empty() || uid == EventState::BOSS_ENTRY) continue;
        const Id event = state.events.find(uid)->definition_id;
        if (entry.empty() || !state.events.experienced.find(event)) entry = uid;
        if (!state.events.experienced.find(event)) break;
      }
      return GameCommand::make("event", {entry});
    }
    return GameCommand::make("advance");
  }
  std::string owned_uid(Id item) {
    for (const InstanceRef& instance : f.engine().state.instances)
      if (instance->definition_id == item && instance->location == ContentInstance::Location::OWNED)
        return instance->uid;
    return "";
  }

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
      checksums.push_back(whole_run_checksum(engine));
      Bytes bytes;
      engine.encode_checkpoint(bytes);
      checkpoints.push_back(std::move(bytes));
      ops.push_back(GameCommand::op_of(command));
      if (RunController::is_finished(engine)) return;
      command = next_command();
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
  bool bought = false;
  bool sold = false;
  bool restocked = false;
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
