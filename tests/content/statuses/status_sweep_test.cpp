// Every status of the game, on the player and on the enemy, with parameters
// at their edges (zero, negative, NaN, infinities, the largest numbers),
// applied twice, ticked through spins to its expiry and through the end of
// the battle: no case may fail the engine, and the run must round-trip its
// checkpoint after the application and after the battle.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/check.h"
#include "session/game_command.h"
#include "support/content_harness.h"
#include "support/sweep_driver.h"

namespace wf {
namespace {

using namespace fixtures::harness;

// The progress keys that statuses read: those of hooks and budgets, then
// those the guards make terms of.
// clang-format off
const char* const SWEPT_KEYS[] = {"amount", "remaining", "stacks", "loss_log", "limit", "value", "shield", "ratio",
                                  "physical_block_flat", "magical_block_flat", "physical_block_ratio", "armor"};
// clang-format on

// One battle of the harness, begun once and loaded back for every case.
class StatusSweep {
 public:
  explicit StatusSweep(ContentHarness& harness) : h_(harness), drive_(harness) {}

  void begin() { start_ = drive_.begin_battle(); }

  // Every problem, one line each naming the status, the bearer and the edge;
  // of one status when it is named.
  std::vector<std::string> run(Id only = Id()) {
    std::vector<std::string> problems;
    for (const ContentDefinition* status : h_.engine().registry.by_kind(ContentDefinition::Kind::STATUS)) {
      if (!only.empty() && status->id != only) continue;
      for (Id bearer : {PLAYER, ENEMY})
        for (const SweepValue& edge : SweepDriver::value_edges()) {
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
  std::string run_case(Id status, Id bearer, const SweepValue& edge) {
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
      if (std::string problem = drive_.resolve({effect}); !problem.empty()) return problem;
    }
    if (std::string problem = drive_.round_trip("applied"); !problem.empty()) return problem;
    for (int spin = 0; spin < 5 && engine.state.battle.is_active(); ++spin, ++spins_)
      if (std::string problem = drive_.command(GameCommand::make("spin")); !problem.empty()) return problem;
    if (std::string problem = drive_.end_battle(); !problem.empty()) return problem;
    return drive_.round_trip("after the battle");
  }

  ContentHarness& h_;
  SweepDriver drive_;
  Value start_;
  int64_t cases_ = 0;
  int64_t spins_ = 0;
};

TEST(StatusSweep, NoStatusOfTheGameFailsTheEngineAtAnyEdge) {
  ContentHarness h;
  StatusSweep sweep(h);
  sweep.begin();
  const std::vector<std::string> problems = sweep.run();
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << problem_listing(problems);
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
