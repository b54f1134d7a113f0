// Every status of the game, on the player and on the enemy, with parameters
// at their edges (zero, negative, NaN, infinities, the largest numbers),
// applied twice, ticked through spins to its expiry and through the end of
// the battle: no case may fail the engine, and the run must round-trip its
// checkpoint after the application and after the battle.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/check.h"
#include "session/game_command.h"
#include "support/checkpoint_check.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;

// The progress keys that statuses read: those of hooks and budgets, then
// those the guards make terms of.
// clang-format off
const char* const SWEPT_KEYS[] = {"amount", "remaining", "stacks", "loss_log", "limit", "value", "shield", "ratio",
                                  "physical_block_flat", "magical_block_flat", "physical_block_ratio", "armor"};
// clang-format on

struct StatusEdge {
  const char* name;
  Value value;
};

const std::vector<StatusEdge>& status_edges() {
  static const std::vector<StatusEdge> EDGES = {
      {"zero", 0.0},
      {"negative", -5.0},
      {"NaN", std::numeric_limits<double>::quiet_NaN()},
      {"+infinity", std::numeric_limits<double>::infinity()},
      {"-infinity", -std::numeric_limits<double>::infinity()},
      {"huge", 1e300},
      {"largest integer", std::numeric_limits<int64_t>::max()},
  };
  return EDGES;
}

// One battle of the harness, begun once and loaded back for every case.
class StatusSweep {
 public:
  explicit StatusSweep(ContentHarness& harness) : h_(harness), commands_(CommandTable::standard()) {
    h_.loadout = {ContentHarness::STRIKE, ContentHarness::SWING, ContentHarness::BOLT};
    h_.enemy_actions = {ContentHarness::SWING, ContentHarness::DOUBLE, ContentHarness::WAIT};
  }

  void begin() {
    h_.battle();
    h_.engine().log = [](const std::string&) {};  // passed-over requests are what the sweep makes
    start_ = h_.engine().capture_checkpoint();
  }

  // Every problem, one line each naming the status, the bearer and the edge;
  // of one status when it is named.
  std::vector<std::string> run(Id only = Id()) {
    std::vector<std::string> problems;
    for (const ContentDefinition* status : h_.engine().registry.by_kind(ContentDefinition::Kind::STATUS)) {
      if (!only.empty() && status->id != only) continue;
      for (Id bearer : {PLAYER, ENEMY})
        for (const StatusEdge& edge : status_edges()) {
          const std::string problem = run_case(status->id, bearer, edge);
          if (!problem.empty())
            problems.push_back(status->id.str() + " on " + bearer.str() + " / " + edge.name + ": " + problem);
          ++cases_;
        }
    }
    return problems;
  }
  int64_t cases() const { return cases_; }
  int64_t spins() const { return spins_; }

 private:
  std::string run_case(Id status, Id bearer, const StatusEdge& edge) {
    GameEngine& engine = h_.engine();
    if (engine.load_checkpoint(start_) != Err::OK) return "the battle does not load";
    Dict params;
    for (const char* key : SWEPT_KEYS) params.set(key, edge.value);
    params.set("stat", "strength");
    params.set("action_id", ContentHarness::STRIKE.str());
    // From the opponent, then again from the bearer itself, as bosses do.
    for (Id caster : {bearer == PLAYER ? ENEMY : PLAYER, bearer}) {
      EffectRef effect = RuleEffect::status(status, bearer, "sweep", params);
      effect->caster_id = caster;
      effect->source_uid = "sweep";
      if (std::string problem = resolve({effect}); !problem.empty()) return problem;
    }
    if (std::string problem = round_trip("applied"); !problem.empty()) return problem;
    for (int spin = 0; spin < 5 && engine.state.battle.is_active(); ++spin, ++spins_)
      if (std::string problem = command(GameCommand::make("spin")); !problem.empty()) return problem;
    // A revival answers an execution as often as it has lives; it must run out.
    for (int execution = 0; execution < 100 && engine.state.battle.is_active(); ++execution)
      if (std::string problem = resolve({RuleEffect::execute_life(ENEMY)}); !problem.empty()) return problem;
    if (engine.state.battle.is_active()) return "the battle did not end";
    return round_trip("after the battle");
  }

  std::string settle() {
    GameEngine& engine = h_.engine();
    for (int frame = 0; frame < 10000 && engine.is_busy(); ++frame) engine.pump();
    if (engine.is_failed()) return "the engine failed: " + engine.error_message;
    if (engine.is_busy()) return "the engine did not settle";
    return "";
  }

  std::string resolve(const EffectList& effects) {
    GameEngine& engine = h_.engine();
    if (engine.start_command() != Err::OK) return "the engine refuses a command";
    engine.push_task([&engine, effects] { engine.enqueue(effects); });
    return settle();
  }

  // A refused command is no fault: a status may stop the player's spin.
  std::string command(const Value& command) {
    if (GameCommand::execute(h_.engine(), command, *commands_).error != Err::OK) return "";
    return settle();
  }

  std::string round_trip(const char* when) {
    const ::testing::AssertionResult result = checkpoint_round_trips(h_.engine());
    return result ? "" : std::string(when) + ": " + result.message();
  }

  ContentHarness& h_;
  std::shared_ptr<CommandTable> commands_;
  Value start_;
  int64_t cases_ = 0;
  int64_t spins_ = 0;
};

std::string status_listing(const std::vector<std::string>& problems) {
  std::string text;
  for (size_t i = 0; i < problems.size() && i < 100; ++i) text += problems[i] + "\n";
  return text;
}

TEST(StatusSweep, NoStatusOfTheGameFailsTheEngineAtAnyEdge) {
  ContentHarness h;
  StatusSweep sweep(h);
  sweep.begin();
  const std::vector<std::string> problems = sweep.run();
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << status_listing(problems);
  EXPECT_GT(sweep.cases(), 0);
  std::printf("%lld status cases swept, %lld spins\n", static_cast<long long>(sweep.cases()),
              static_cast<long long>(sweep.spins()));
}

// A status that stops the run on an edge is reported with the case.
TEST(StatusSweep, AStatusThatStopsTheRunIsReported) {
  ContentHarness h;
  fixtures::ScriptedStatus& fragile_status = h.fixture().status("test.fragile");
  fragile_status.clock = GameClock::Unit::SPIN;
  fragile_status.duration = 2;
  fragile_status.on_ticked = [](const RuleContext& c) -> EffectList {
    const Value* amount = c.progress().find(Id("amount"));
    WF_CHECK(amount == nullptr || !amount->is_real() || amount->as_real() >= 0,
             "A fragile amount below zero");
    return {};
  };
  StatusSweep sweep(h);
  sweep.begin();
  EXPECT_EQ(sweep.run("test.fragile"),
            (std::vector<std::string>{
                "test.fragile on player / negative: the engine failed: A fragile amount below zero",
                "test.fragile on player / -infinity: the engine failed: A fragile amount below zero",
                "test.fragile on enemy / negative: the engine failed: A fragile amount below zero",
                "test.fragile on enemy / -infinity: the engine failed: A fragile amount below zero"}));
}

}  // namespace
}  // namespace wf
