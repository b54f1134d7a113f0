/*
 * Runs mana recoveries through a real engine and checks the chain of critical links: the chances
 * listed, the random draws taken, the budget spent and the cap on length. A Chain describes one
 * setup; start builds an engine whose scripted talent proposes it, request makes the matching
 * recovery, and recover sends the command and reads the published fact. start must come first,
 * because it creates the fixture and the source that the other steps and the tests use.
 */
#include "battle/critical_roll.h"

#include <gtest/gtest.h>

#include "fixtures/engine_fixture.h"
#include "fixtures/progression_fixture.h"
#include "model/values/numeric.h"
#include "stats/resource_rules.h"
#include "support/checkpoint_check.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using Phase = RuleAdjustment::Phase;

// A mana recovery of 10 whose critical chain comes from the player's own
// RECOVERY proposals; the budgeted guarantee reads the talent's "budget".
struct CriticalChains : ::testing::Test {
  // The chance belongs to the first link. Each later link that is not forced has the chance before
  // it times the largest ratio: 2 with ratios 0.3 and 0.6 gives 2.0 and then 1.2. Without a ratio
  // the chain ends after one link.
  struct Chain {
    double chance = 0;
    std::vector<double> ratios = {};
    bool guarantee = false;
    bool budgeted = false;
    int64_t budget = 0;
    bool can_crit = true;
  };
  GameEngine& start(const Chain& chain) {
    fixture = std::make_unique<EngineFixture>();
    // The chain is captured by value because the handler runs during later commands, after start
    // has returned.
    fixture->scripted("T.chain", {}, {Phase::RECOVERY}).on_before = [chain](Phase, const AdjustmentContext&) {
      RuleAdjustments proposals;
      for (double ratio : chain.ratios) proposals.push_back(RuleAdjustment::critical_chain(ratio));
      if (chain.guarantee) proposals.push_back(RuleAdjustment::guarantee(true));
      if (chain.budgeted) proposals.push_back(RuleAdjustment::budget_crit("budget"));
      return proposals;
    };
    GameEngine& engine = fixture->start(11);
    ActorState& player = engine.state.player();
    // A multiplier of 2 doubles the recovery with each link, and the huge mana maximum leaves room
    // for that growth.
    player.stats.base = {{"hp_max", 100},
                         {"mp_max", Numeric::MAX_FINITE},
                         {"crit_chance", chain.chance},
                         {"crit_multiplier", 2}};
    player.initialized = true;
    source = fixture->own("T.chain");
    source->edit_progress().set("budget", chain.budget);
    engine.rebuild();
    return engine;
  }
  ResourceRequest request(const Chain& chain) const {
    ResourceRequest made(10, "mp");
    made.can_crit = chain.can_crit;
    return made;
  }
  // The recovery's critical chances, with the number of draws it took.
  std::vector<double> recover(const Chain& chain, int64_t& draws) {
    GameEngine& engine = fixture->engine();
    // A copy of the generator from before the command; the draws are counted by comparing it with
    // the generator afterwards.
    const Rng before = engine.rng;
    EXPECT_EQ(fixture->command({RuleEffect::resource_change(request(chain))}), Err::OK);
    EXPECT_EQ(engine.error_message, "");
    draws = fixtures::draws_between(before, engine.rng);
    EXPECT_TRUE(checkpoint_round_trips(engine));  // the spent budgets travel with the run
    for (const FactRef& fact : engine.last_facts()) {
      if (fact->kind != GameFact::RESOURCE_RECOVERED) continue;
      std::vector<double> chances;
      for (const Value& chance : fact->data.at("critical_probabilities").as_array())
        chances.push_back(chance.as_real());
      // Three links give 10 * 8 = 80. The exponent is held at 60 because a shift by 64 or more is
      // undefined, and longer chains skip the comparison below.
      const double factor = static_cast<double>(int64_t{1} << std::min<size_t>(chances.size(), 60));
      if (chances.size() <= 60) {
        EXPECT_DOUBLE_EQ(fact->data.at("resolved").as_real(), 10 * factor);
      }
      return chances;
    }
    // A recovery without criticals returns an empty list as well, so a missing fact has to be
    // reported as a failure of its own.
    ADD_FAILURE() << "no recovery was published";
    return {};
  }
  std::unique_ptr<EngineFixture> fixture;
  InstanceRef source;
};

TEST_F(CriticalChains, EachLinkTriedDrawsOnceAndGuaranteesForceLinksWithoutDrawing) {
  struct Case {
    const char* name;
    Chain chain;
    std::vector<double> starts;  // the first entries of the chain
    int64_t unforced;            // links forced without a draw, subtracted from the count
    int64_t budget_after;
  };
  // Each link forced by the budget costs one unit. With a ratio, a budget of 2 forces two links
  // and ends at 0; without one there is no second link to force, so 1 is left.
  const std::vector<Case> cases = {
      {"not permitted, even with a budget",
       {.chance = 1, .budgeted = true, .budget = 2, .can_crit = false},
       {},
       0,
       2},
      {"a chance above 1 always wins its first link", {.chance = 1.6, .ratios = {0.625}}, {1.6, 1.0}, 0, 0},
      {"a forced first link", {.chance = 0.3, .ratios = {0.5}, .guarantee = true}, {1.0}, 1, 0},
      {"a budget of 2 forces two links",
       {.chance = 0.2, .ratios = {0.5}, .budgeted = true, .budget = 2},
       {1.0, 1.0},
       2,
       0},
      {"without a ratio one unit is spent", {.chance = 0.2, .budgeted = true, .budget = 2}, {1.0}, 1, 1},
      {"the largest ratio counts", {.chance = 2, .ratios = {0.3, 0.6}}, {2.0, 1.2}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.chain);
    int64_t draws = 0;
    const std::vector<double> chances = recover(c.chain, draws);
    // Only the first entries are certain. Later links depend on the draws, so the list may be
    // longer than the case states.
    ASSERT_GE(chances.size(), c.starts.size());
    for (size_t i = 0; i < c.starts.size(); ++i) EXPECT_DOUBLE_EQ(chances[i], c.starts[i]);
    // Every link tried draws once unless forced; a chain with a ratio ends on a failed draw.
    const int64_t tried = static_cast<int64_t>(chances.size()) + (c.chain.ratios.empty() ? 0 : 1);
    // A forced first link followed by one won link lists two chances, so three were tried and two
    // drew. A new case without a ratio must win or force its link: a lost one is not listed, and
    // the count would be one short.
    EXPECT_EQ(draws, c.chain.can_crit ? tried - c.unforced : 0);
    EXPECT_EQ(source->progress.at("budget").as_int(), c.budget_after);
  }
}

// A near-certain chain with a ratio close to 1 would run for hundreds of
// millions of links; it stops at the cap.
TEST_F(CriticalChains, AChainThatWouldNotEndStopsAtTheCap) {
  const Chain chain{.chance = 1e300, .ratios = {0.999999}};
  start(chain);
  int64_t draws = 0;
  EXPECT_EQ(static_cast<int64_t>(recover(chain, draws).size()), CriticalRoll::MAX_LINKS);
  // Equal to the number of links, so the chain stops at the cap without trying one more.
  EXPECT_EQ(draws, CriticalRoll::MAX_LINKS);
}

TEST_F(CriticalChains, AnEstimateListsOneForcedCriticalAndSpendsAndDrawsNothing) {
  for (bool budgeted : {true, false}) {
    SCOPED_TRACE(budgeted);
    const Chain chain{.chance = 0.5, .ratios = {0.5}, .budgeted = budgeted, .budget = 3};
    GameEngine& engine = start(chain);
    const Rng before = engine.rng;
    const ResourceResult result = ResourceRules::compute(engine, request(chain), nullptr, true);
    // With a budget of 3 and a ratio the estimate still lists a single forced link, and a mere
    // chance of 0.5 lists none.
    EXPECT_EQ(result.critical_probabilities, budgeted ? std::vector<double>{1.0} : std::vector<double>{});
    EXPECT_EQ(engine.rng, before);
    EXPECT_EQ(source->progress.at("budget").as_int(), 3);
    // Mana still at 0 shows that compute only works out the result and does not pay it.
    EXPECT_EQ(engine.state.player().mp, 0);
  }
}

// A budgeted guarantee whose source is gone offers no budget instead of ending the run.
TEST_F(CriticalChains, ABudgetWhoseSourceIsGoneIsNoBudget) {
  const Chain chain{.chance = 0, .budgeted = true, .budget = 2};
  GameEngine& engine = start(chain);
  RuleAdjustment orphan = RuleAdjustment::budget_crit("budget");
  orphan.source_uid = Id("i99999999");
  // With a chance of 0 only a budget could force a link, so an empty list means that the orphan's
  // budget was not counted. The roll is called directly to hand it a source uid of the test's
  // choosing.
  EXPECT_EQ(CriticalRoll::roll(engine, 0.0, true, false, {orphan}), std::vector<double>{});
  EXPECT_EQ(engine.error_message, "");
}

}  // namespace
}  // namespace wf
