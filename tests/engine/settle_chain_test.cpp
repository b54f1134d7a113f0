#include "engine/settle_chain.h"

#include <gtest/gtest.h>

#include "fixtures/engine_fixture.h"
#include "model/definitions/action_definition.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using Step = SettleChain::Step;

struct Settle : ::testing::Test {
  // Every step logs that it was asked; the ones given work say so once.
  void watch(std::vector<Step> with_work = {}) {
    for (int i = 0; i < SettleChain::STEP_COUNT; ++i) {
      const auto step = static_cast<Step>(i);
      if (step == Step::PUBLISH_BUILD_CHANGES) continue;
      const bool works = std::find(with_work.begin(), with_work.end(), step) != with_work.end();
      f.rules->settle_chain.set(step, [this, i, works, done = false](GameEngine&) mutable {
        asked.push_back(i);
        if (!works || done) return false;
        done = true;
        return true;
      });
    }
  }
  EngineFixture f;
  std::vector<int> asked;
};

TEST_F(Settle, AFirstCommandAnnouncesEveryBuildBeforeItSettles) {
  f.content.define<ActionDefinition>("A1");
  f.content.define<ActionDefinition>("A2");
  GameEngine& engine = f.start();
  f.add_enemy();
  engine.rebuild();
  std::vector<std::string> events;
  engine.fact_published.connect([&](const FactRef& fact) {
    events.push_back(fact->kind.str() + ":" + fact->data.at("actor_id").as_string());
  });
  engine.settled.connect([&] { events.push_back("settled"); });
  f.command({});
  EXPECT_EQ(events, (std::vector<std::string>{"build_changed:player", "build_changed:enemy", "settled"}));
  events.clear();
  f.command({});
  EXPECT_EQ(events, std::vector<std::string>{"settled"});
  engine.state.loadout = {"A1", "A2"};
  engine.rebuild();
  f.command({});
  engine.state.loadout = {"A2", "A1"};  // the same actions in another order
  engine.rebuild();
  events.clear();
  f.command({});
  EXPECT_EQ(events, (std::vector<std::string>{"build_changed:player", "settled"}));
}

TEST_F(Settle, StepsAreAskedInOrderFromTheFirstAfterEachStepsWork) {
  watch({Step::JOURNEY, Step::EVENT});
  GameEngine& engine = f.start();
  f.command({});
  // The battle step is asked only in battle, the rival's run only when not live.
  EXPECT_EQ(asked, (std::vector<int>{0,                           // the builds are announced
                                     0, 2, 4, 5,                  // the event has work
                                     0, 2, 4, 5, 6, 7, 8, 9, 10,  // the journey has work
                                     0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  asked.clear();
  f.start_battle();
  engine.live = true;
  f.command({});
  EXPECT_EQ(asked, (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15}));
}

TEST_F(Settle, ABattleThatEndsIsSettledBeforeAnythingElse) {
  GameEngine& engine = f.start();
  f.command({});
  f.start_battle();
  f.rules->settle_chain.set(Step::FINISH_BATTLE, [&](GameEngine& e) {
    e.state.battle.phase = BattleState::Phase::ENDED;
    f.log.push_back("battle ended");
    return true;
  });
  f.rules->settle_chain.set(Step::POSSESSION, [&](GameEngine&) {
    f.log.push_back(engine.state.battle.is_active() ? "possession in battle" : "possession after");
    return false;
  });
  f.command({});
  EXPECT_EQ(f.log, (std::vector<std::string>{"battle ended", "possession after"}));
}

TEST_F(Settle, AReplayingEngineWaitsForTheRivalToCatchUp) {
  int behind = 3;
  int prepared = 0;
  f.rules->settle_chain.set(Step::PREPARE_RIVAL, [&](GameEngine&) {
    ++prepared;
    return true;  // never counts as work
  });
  f.rules->settle_chain.set(Step::ADVANCE_RIVAL, [&](GameEngine&) { return behind-- > 0; });
  GameEngine& engine = f.start();
  engine.begin({});
  int pumps = 0;
  while (engine.is_busy()) {
    engine.pump();
    ++pumps;
  }
  EXPECT_EQ(pumps, 5);     // the build announcement, three rival advances, the settle
  EXPECT_EQ(prepared, 4);  // asked in every call that reaches it, and the chain goes on
}

}  // namespace
}  // namespace wf
