#include <gtest/gtest.h>

#include "engine/settle_chain.h"
#include "fixtures/engine_fixture.h"
#include "model/records/ancestry.h"
#include "platform/check.h"
#include "platform/clock.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using fixtures::labelled;
using Kind = RuleEffect::Kind;
using Step = SettleChain::Step;

struct Cycle : ::testing::Test {
  Cycle() { f.log_kind(Kind::ACQUIRE); }
  // The first command of a run announces the builds; tests start after it.
  GameEngine& start() {
    GameEngine& engine = f.start();
    f.command({});
    engine.settled.connect([this] { ++settled; });
    engine.failed.connect([this](const std::string& message) { failures.push_back(message); });
    return engine;
  }
  EngineFixture f;
  int settled = 0;
  std::vector<std::string> failures;
};

TEST_F(Cycle, AnEmptyCommandSettlesInTheFirstPump) {
  GameEngine& engine = start();
  ASSERT_EQ(engine.begin({}), Err::OK);
  EXPECT_TRUE(engine.is_busy());
  engine.pump();
  EXPECT_FALSE(engine.is_busy());
  EXPECT_EQ(settled, 1);
  engine.pump();  // idle: nothing happens
  EXPECT_EQ(settled, 1);
}

TEST_F(Cycle, ListsRunFirstItemFirstAndDepthFirst) {
  start();
  f.command({labelled("A", {labelled("A1"), labelled("A2")}), labelled("B"), labelled("C")});
  EXPECT_EQ(f.log,
            (std::vector<std::string>{"ACQUIRE:A", "ACQUIRE:A1", "ACQUIRE:A2", "ACQUIRE:B", "ACQUIRE:C"}));
}

TEST_F(Cycle, ATaskPushedByARunningTaskRunsBeforeTheOlderOnes) {
  GameEngine& engine = start();
  engine.start_command();
  engine.push_task([&] { f.log.push_back("older"); });
  engine.push_task([&] {
    f.log.push_back("first");
    engine.push_task([&] { f.log.push_back("pushed"); });
  });
  f.run();
  EXPECT_EQ(f.log, (std::vector<std::string>{"first", "pushed", "older"}));
}

TEST_F(Cycle, WorkPushedBeforeTheCommandStartsIsDiscarded) {
  GameEngine& engine = start();
  engine.push_task([&] { f.log.push_back("stale"); });
  engine.pump();
  engine.start_command();
  f.run();
  EXPECT_TRUE(f.log.empty());
}

TEST_F(Cycle, StartingWhileBusyOrFailedIsRefusedAndChangesNothing) {
  GameEngine& engine = start();
  engine.start_command();
  engine.push_task([] {});
  engine.publish(std::make_shared<GameFact>(GameFact::NOTICE));
  engine.pump(1);  // the notice is delivered, the task stays
  EXPECT_EQ(engine.start_command(), Err::BUSY);
  EXPECT_EQ(engine.task_count(), 1u);
  EXPECT_EQ(engine.facts().size(), 1u);
  engine.fail("stop");
  EXPECT_EQ(engine.start_command(), Err::UNAVAILABLE);
  EXPECT_EQ(engine.begin({labelled("X")}), Err::UNAVAILABLE);
}

TEST_F(Cycle, PumpRunsAtMostItsTaskCountAndZeroOnlySettles) {
  GameEngine& engine = start();
  engine.begin({labelled("A"), labelled("B"), labelled("C")});
  engine.pump(2);
  EXPECT_EQ(f.log.size(), 2u);
  engine.pump(0);
  EXPECT_EQ(f.log.size(), 2u);
  EXPECT_TRUE(engine.is_busy());
  engine.pump(1);  // the last task, then the settle in the same call
  EXPECT_FALSE(engine.is_busy());
  EXPECT_EQ(settled, 1);
  engine.begin({});
  engine.pump(0);  // an empty stack goes straight to the settle chain
  EXPECT_FALSE(engine.is_busy());
}

TEST_F(Cycle, ABudgetIsCheckedOnlyAfterEachTask) {
  GameEngine& engine = start();
  ManualClock clock(0, 5);  // every read moves the clock by 5 us
  engine.set_clock(clock);
  engine.begin({labelled("A"), labelled("B")});
  engine.pump(128, 1);
  EXPECT_EQ(f.log.size(), 1u);
  engine.pump(128, 1);
  EXPECT_EQ(f.log.size(), 2u);
  EXPECT_TRUE(engine.is_busy());  // the last task used the budget up
  engine.pump(128, 1);
  EXPECT_FALSE(engine.is_busy());
  engine.begin({labelled("C"), labelled("D")});
  engine.pump(128, 0);  // no limit
  EXPECT_FALSE(engine.is_busy());
}

TEST_F(Cycle, ACommandRunsFrameByFrameUnderABudgetAndEndsAsInOneGo) {
  auto command = [] {
    EffectList effects;
    for (int i = 0; i < 5; ++i)
      effects.push_back(labelled(wf::printf_format("E%d", i), {labelled("a"), labelled("b")}));
    return effects;
  };
  GameEngine& engine = start();
  f.command(command());
  const std::vector<std::string> in_one_go = f.log;
  f.log.clear();
  ManualClock clock(0, 300);  // each read: 300 us later
  engine.set_clock(clock);
  engine.begin(command());
  int frames = 0;
  while (engine.is_busy()) {
    engine.pump(4, 700);
    ++frames;
  }
  EXPECT_EQ(f.log, in_one_go);
  EXPECT_EQ(frames, 6);  // 15 tasks three at a time (the budget ends each frame), then the settle
  EXPECT_EQ(settled, 2);
}

TEST_F(Cycle, ASettleStepWithWorkKeepsTheCycleOpenUntilNoStepHasAny) {
  GameEngine& engine = start();
  int asked = 0;
  f.rules->settle_chain.set(Step::DRAW, [&](GameEngine& engine) {
    ++asked;
    if (asked == 2) engine.push_task([&] { f.log.push_back("drawn"); });
    return asked <= 2;
  });
  engine.begin({});
  engine.pump();  // step has work but pushes nothing
  EXPECT_TRUE(engine.is_busy());
  engine.pump();  // straight back to the chain: pushes a task
  EXPECT_TRUE(engine.is_busy());
  engine.pump();  // runs it, then the chain has nothing
  EXPECT_FALSE(engine.is_busy());
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(f.log, std::vector<std::string>{"drawn"});
}

TEST_F(Cycle, AssignOriginStampsOnlyWhatIsEmpty) {
  EffectRef fresh = labelled("A");
  fresh->resource_request = std::make_shared<ResourceRequest>(5.0);
  EffectRef named = labelled("B");
  named->caster_id = "enemy";
  named->actor_id = "enemy";
  GameEngine::assign_origin({fresh, named}, "", "player", {"i00000001"});
  EXPECT_EQ(fresh->source_uid, "");
  EXPECT_EQ(fresh->ancestry, std::vector<std::string>{"i00000001"});
  EXPECT_EQ(fresh->caster_id, Id("player"));
  EXPECT_EQ(fresh->resource_request->actor_id, Id("player"));
  EXPECT_EQ(named->caster_id, Id("enemy"));
  EXPECT_EQ(named->actor_id, Id("enemy"));
  GameEngine::assign_origin({fresh}, "i00000002", "player", {"i00000002"});
  EXPECT_EQ(fresh->source_uid, "i00000002");
  EXPECT_EQ(fresh->ancestry, (std::vector<std::string>{"i00000002", "i00000002"}));
}

// Stamped effects share one chain; a write to one of them (an action's own
// cause extends its chain in place) reaches neither the others nor the cause.
TEST_F(Cycle, StampedChainsAreSharedUntilOneIsWritten) {
  EffectRef cause = labelled("cause");
  cause->ancestry = {"i00000001"};
  EffectRef a = labelled("A"), b = labelled("B");
  GameEngine::assign_origin({a, b}, "i00000003", "player", cause->ancestry);
  EXPECT_TRUE(a->ancestry.shares(b->ancestry));
  a->ancestry.push_back("i00000004");
  EXPECT_EQ(a->ancestry, (std::vector<std::string>{"i00000001", "i00000003", "i00000004"}));
  EXPECT_EQ(b->ancestry, (std::vector<std::string>{"i00000001", "i00000003"}));
  EXPECT_EQ(cause->ancestry, std::vector<std::string>{"i00000001"});
  Ancestry held = b->ancestry;
  b->ancestry.clear();
  b->ancestry.push_back("i00000005");
  EXPECT_EQ(held, (std::vector<std::string>{"i00000001", "i00000003"}));
  EXPECT_EQ(b->ancestry, std::vector<std::string>{"i00000005"});
}

TEST_F(Cycle, AFailureDropsTheRestAndNeverSettles) {
  GameEngine& engine = start();
  f.rules->dispatch.set(Kind::REMOVE,
                        [](GameEngine& engine, const EffectRef&) { engine.fail("content broke"); });
  f.command({labelled("A"), RuleEffect::remove("i1"), labelled("B")});
  EXPECT_EQ(f.log, std::vector<std::string>{"ACQUIRE:A"});
  EXPECT_FALSE(engine.is_busy());
  EXPECT_EQ(engine.task_count(), 0u);
  engine.pump();
  EXPECT_EQ(f.log, std::vector<std::string>{"ACQUIRE:A"});
  EXPECT_EQ(settled, 0);
  EXPECT_EQ(failures, std::vector<std::string>{"content broke"});
  EXPECT_EQ(engine.error_message, "content broke");
}

TEST_F(Cycle, ACheckFailingInsideResolutionFailsTheEngineWithItsMessage) {
  GameEngine& engine = start();
  f.rules->dispatch.set(Kind::REMOVE, [](GameEngine&, const EffectRef& effect) {
    WF_CHECK(!effect->target_uid.empty(), "Removal without a uid: %s", "here");
  });
  f.command({RuleEffect::remove(""), labelled("B")});
  EXPECT_EQ(engine.error_message, "Removal without a uid: here");
  EXPECT_TRUE(f.log.empty());
  EXPECT_EQ(engine.start_command(), Err::UNAVAILABLE);
}

TEST_F(Cycle, AKindWithoutHandlerFailsNamingIt) {
  f.rules->dispatch.set(Kind::TRADE_GIFT, nullptr);  // every kind gets a handler in the end
  GameEngine& engine = start();
  f.command({RuleEffect::trade_gift("i00000009", 10)});
  EXPECT_EQ(engine.error_message, "No handler for effect operation: TRADE_GIFT");
}

TEST_F(Cycle, AKindOutsideTheKindsFailsWithItsNumber) {
  GameEngine& engine = start();
  EffectRef strange = labelled("X");
  strange->kind = static_cast<Kind>(200);
  f.command({strange});
  EXPECT_EQ(engine.error_message, "Unsupported effect operation: 200");
}

// Two sources that answer each other's facts would keep the command busy
// for ever; past the cycle's task limit, or once the chain of reactions is
// far longer than content makes, the engine fails and says where.
struct ReactionLoop : Cycle {
  std::string run_loop(int64_t max_tasks) {
    auto answer = [](const char* kind) {
      return [kind](const GameFact&, const RuleContext&) {
        return EffectList{RuleEffect::publish(std::make_shared<GameFact>(Id(kind)))};
      };
    };
    f.scripted("T.ping", {"pong"}).on_react = answer("ping");
    f.scripted("T.pong", {"ping"}).on_react = answer("pong");
    f.rules->max_cycle_tasks = max_tasks;
    GameEngine& engine = start();
    f.own("T.ping");
    f.own("T.pong");
    engine.rebuild();
    EXPECT_EQ(engine.begin({RuleEffect::publish(std::make_shared<GameFact>(Id("ping")))}, Id("echo")),
              Err::OK);
    for (int frames = 0; engine.is_busy() && frames < 10'000; ++frames) engine.pump();
    EXPECT_EQ(settled, 0);
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_TRUE(engine.is_failed());
    EXPECT_EQ(engine.start_command(), Err::UNAVAILABLE);
    return engine.error_message;
  }
};

TEST_F(ReactionLoop, FailsAtTheTaskLimit) {
  EXPECT_EQ(run_loop(1'000), "Runaway command echo: more than 1000 tasks; top tasks: APPLY PUBLISH (T.pong)");
}

// Under the standard limits the chain ends the loop long before the task
// count, while the loop's ancestry lists still cost little.
TEST_F(ReactionLoop, FailsAtTheChainLimitUnderTheStandardLimits) {
  EXPECT_EQ(run_loop(EngineRules::MAX_CYCLE_TASKS),
            "Runaway command echo: a reaction chain through more than 3000 sources; top tasks: "
            "APPLY PUBLISH (T.ping)");
}

}  // namespace
}  // namespace wf
