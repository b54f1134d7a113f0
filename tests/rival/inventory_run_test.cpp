// The inventory planner on the shipped catalog: every command it answers on
// the rival's road is one the run accepts, and a rival resumed from its
// record's checkpoint at any commit chooses what the rival that ran on chose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "engine/game_engine.h"
#include "fixtures/shipped_catalog.h"
#include "platform/value.h"
#include "rival/inventory_planner.h"
#include "rival/rival_autopilot.h"
#include "rival/rival_simulator.h"
#include "run/run_controller.h"
#include "session/game_command.h"

namespace wf {
namespace {

// The one character of the catalog that races a rival, who plays it too.
constexpr const char* RIVAL_TRAVELER = "character.rival_traveler";
constexpr int64_t UNLIMITED = std::numeric_limits<int64_t>::max() / 4;

bool filled(const Value& command) {
  return command.is_dict() && !command.as_dict().empty();
}

// On the rival's road every answer is pure and a command the run accepts.
TEST(InventoryPlannerShipped, EveryAnswerIsAPureCommandTheRunAccepts) {
  int64_t asked = 0;
  Dict ops;
  for (const char* character : {"character.ranger", RIVAL_TRAVELER}) {
    SCOPED_TRACE(character);
    GameEngine engine(fixtures::sturdy_shipped_catalog(), 11);
    engine.state.rival_simulation = true;
    const CommandTable& table = RivalSimulator::command_table();
    Value next = GameCommand::make("start", {character});
    bool from_planner = false;
    for (int i = 0; i < 600 && filled(next); ++i) {
      const CommandResult result = GameCommand::execute(engine, next, table);
      ASSERT_TRUE(!from_planner || result.error == Err::OK) << next.debug_text() << " " << result.details;
      if (result.error != Err::OK) break;
      while (engine.is_busy()) engine.pump();
      ASSERT_FALSE(engine.is_failed()) << engine.error_message;
      if (RunController::is_finished(engine)) break;
      // Asking changes nothing of the run, and asking again gives the same.
      Bytes before, after;
      engine.encode_checkpoint(before);
      const Value view = engine.view();
      const Value answer = InventoryPlanner::next_command(engine, view);
      ASSERT_EQ(InventoryPlanner::next_command(engine, view), answer);
      engine.encode_checkpoint(after);
      ASSERT_EQ(before, after);
      next = RivalAutopilot::next_command(engine, 1000);
      from_planner = filled(answer) && next == answer;
      if (from_planner) {
        ++asked;
        const std::string op = GameCommand::op_of(answer);
        ops.set(op, true);
      }
    }
  }
  EXPECT_GT(asked, 100);
  // The road uses, claims, wears, buys and sells.
  for (const char* op : {"use", "claim", "equip", "buy", "sell"}) EXPECT_NE(ops.find(op), nullptr) << op;
}

// A live host whose journey is moved on by hand, one completed step a leg,
// so that its rival plays leg after leg on the shipped catalog.
struct Host {
  explicit Host(const char* character) : engine(std::make_unique<GameEngine>(fixtures::shipped_catalog(), 31)) {
    engine->live = true;
    const Value start = GameCommand::make("start", {character});
    ok = GameCommand::execute(*engine, start, RivalSimulator::command_table()).error == Err::OK;
    while (engine->is_busy()) engine->pump();
  }
  explicit Host(const Value& checkpoint) : engine(std::make_unique<GameEngine>(fixtures::shipped_catalog(), 31)) {
    engine->live = true;
    ok = engine->load_checkpoint(checkpoint) == Err::OK;
  }
  // The rival's next leg, played to its commit; the commands it recorded.
  Array leg() {
    RivalSimulator& rival = *engine->rival_simulator;
    const size_t before = commands().size();
    while (rival.error() == Err::OK && rival.is_behind(*engine)) rival.pump(*engine, UNLIMITED);
    const Array& all = commands();
    return Array(all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end());
  }
  const Array& commands() const {
    static const Array NONE;
    const Dict& record = engine->state.rival;
    const Value* found = record.find("commands");
    return found && found->is_array() ? found->as_array() : NONE;
  }
  std::unique_ptr<GameEngine> engine;
  bool ok = false;
};

// What no checkpoint holds (the facts of the rival's last command among them)
// must not steer the rival: resumed at every commit from the host's
// checkpoint, a new simulator records the same next leg, command by command
// and checksum by checksum, as the one that ran on.
TEST(InventoryPlannerShipped, ARivalResumedAtEveryCommitChoosesAsTheOneThatRanOn) {
  int64_t compared = 0;
  {
    Host ran_on(RIVAL_TRAVELER);
    ASSERT_TRUE(ran_on.ok);
    for (int64_t step = 0; step < 60; ++step) {
      SCOPED_TRACE(step);
      ran_on.engine->state.completed_steps = step;
      Host resumed(ran_on.engine->capture_checkpoint());
      ASSERT_TRUE(resumed.ok) << resumed.engine->error_message;
      const Array expected = ran_on.leg();
      const Array got = resumed.leg();
      ASSERT_EQ(ran_on.engine->rival_simulator->error(), Err::OK);
      EXPECT_EQ(Value(got), Value(expected));
      compared += static_cast<int64_t>(expected.size());
      // A resumed rival starts from a checkpoint, which holds no facts: the
      // one that ran on holds none after its commit either.
      const GameEngine* rival = ran_on.engine->rival_simulator->opponent();
      ASSERT_NE(rival, nullptr);
      EXPECT_TRUE(rival->facts().empty());
      if (RunController::is_finished(*rival)) break;
    }
  }
  EXPECT_GT(compared, 40);
}

}  // namespace
}  // namespace wf
