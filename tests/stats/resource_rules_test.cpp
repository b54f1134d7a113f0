/*
 * Runs recoveries, losses, drains, payments, gold gains and exchanges through a whole game engine
 * and checks balances and published facts. A test starts the engine, may add scripted content and
 * rebuild, then calls act(), which stamps an effect with its source and actor, queues it and runs
 * the engine; the facts of that run are read afterwards. All state sits in one fixture object,
 * which table-driven tests replace before each case so that each begins from the same balances.
 * The projected drain goes another way: it calls the rules directly and leaves neither facts nor
 * tasks behind.
 */
#include "stats/resource_rules.h"

#include <gtest/gtest.h>

#include <cmath>

#include "battle/action_execution.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/progression_fixture.h"
#include "model/contexts/action_context.h"
#include "model/contexts/modifier_context.h"
#include "model/records/cost_plan.h"
#include "model/records/payment_record.h"
#include "model/records/value_modifier.h"
#include "model/values/numeric.h"
#include "support/checkpoint_check.h"
#include "support/holdings_check.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using Phase = RuleAdjustment::Phase;
using RequestOp = ResourceRequest::Operation;

// A player at 950 of 1000 hit points and 30 of 100 mana, an enemy at 500 of
// 500 and 20 of 50; setup() edits the stats and balances before the rebuild.
struct ResourceChanges : ::testing::Test {
  // The callback runs after the default balances are set, so it can override them. Tests that add
  // content after this returns call rebuild() again themselves. The returned engine belongs to the
  // current fixture, so the reference is dead after reset().
  GameEngine& start(const std::function<void(GameEngine&)>& setup = {}) {
    GameEngine& engine = f().start(7);
    ActorState& player = engine.state.player();
    player.stats.base = {{"hp_max", 1000}, {"mp_max", 100}};
    player.hp = 950;
    player.mp = 30;
    player.initialized = true;
    ActorState& enemy = f().add_enemy();
    enemy.stats.base = {{"hp_max", 500}, {"mp_max", 50}};
    enemy.hp = 500;
    enemy.mp = 20;
    enemy.initialized = true;
    if (setup) setup(engine);
    engine.rebuild();
    return engine;
  }
  // Runs the effect as the source's own, stamped with that source and actor.
  void act(const EffectRef& effect, const std::string& source = "", Id actor = "player") {
    GameEngine& engine = f().engine();
    // A failed ASSERT leaves only this method; the calling test goes on with its own checks.
    ASSERT_EQ(engine.start_command(), Err::OK);
    GameEngine::assign_origin({effect}, source, actor, {});
    // The effect is enqueued from inside a task, so it is handled when run() works off the queue,
    // not at this line.
    engine.push_task([&engine, effect] { engine.enqueue({effect}); });
    f().run();
    // An engine error fails any test that uses act(). A payment that cannot be made must therefore
    // end quietly here, while the resolver's own pay() raises an error for it.
    ASSERT_EQ(engine.error_message, "");
    // Beyond a test's own checks, each effect played has to leave a state that survives a
    // checkpoint round trip.
    EXPECT_TRUE(checkpoint_round_trips(f().engine()));
  }
  // Keeps the order of last_facts(), so a test can tell the first recovery from the second by
  // index.
  std::vector<FactRef> facts(Id kind) {
    std::vector<FactRef> found;
    for (const FactRef& fact : f().engine().last_facts())
      if (fact->kind == kind) found.push_back(fact);
    return found;
  }
  // Every facts' kind and target in order, build changes left out.
  std::vector<std::string> resource_log() {
    std::vector<std::string> lines;
    for (const FactRef& fact : f().engine().last_facts()) {
      if (fact->kind == GameFact::BUILD_CHANGED) continue;
      // Target and amount are optional in a line: a drain gives "resource_lost enemy 20", while a
      // luck check or a gold gain gives its kind alone.
      const Value* target = fact->data.find("target_id");
      const Value* actual = fact->data.find("actual");
      std::string line = fact->kind.str();
      if (target) line += " " + target->as_string();
      // Rounded to the nearest whole number, so a change of 54.545 reads as 55. Tests that need
      // the exact figure look at the balance or the fact.
      if (actual) line += " " + std::to_string(static_cast<int64_t>(std::llround(actual->as_real())));
      lines.push_back(line);
    }
    return lines;
  }
  int64_t draws(const std::function<void()>& work) { return fixtures::draws_during(f().engine(), work); }
  EngineFixture& f() { return *fixture; }
  // Destroys the old engine along with the content scripted and owned in it, so both have to be
  // set up again for the next case.
  void reset() { fixture = std::make_unique<EngineFixture>(); }
  std::unique_ptr<EngineFixture> fixture = std::make_unique<EngineFixture>();
};

// A plain request recovers, so a loss or a drain is made by overwriting its operation. The actor
// is not set here; the projection test, which does not use act(), sets it by hand.
ResourceRequest loss(double amount, Id resource, Id target, RequestOp operation = RequestOp::LOSE) {
  ResourceRequest request(amount, resource, target);
  request.operation = operation;
  return request;
}

TEST_F(ResourceChanges, AChangeIsWorkedOutAppliedAndPublished) {
  struct Case {
    const char* name;
    std::function<void(GameEngine&)> setup;
    ResourceRequest request;
    Id fact;
    // Disabled healing shows in resolved, which falls to 0 while requested stays 100. The maximum
    // shows in actual only, with the rest as overflow: 100 on top of 950 of 1000 gives 50 and 50.
    double requested, resolved, actual, overflow, balance_after;
  };
  const Id RECOVERED = GameFact::RESOURCE_RECOVERED;
  const Id LOST = GameFact::RESOURCE_LOST;
  const double INF = Numeric::INF;
  // A request fed from a balance takes its share of the giver's current one: 0.1 of the enemy's
  // 500 hit points is 50, and the player's mana goes from 30 to 80. Half of an unlimited balance
  // would be infinite, so the request becomes what the receiver lacks, 100 - 30 = 70. Losses stop
  // at 0 and report no overflow: 30 from a balance of 20 takes 20.
  const std::vector<Case> cases = {
      {"recovery over the maximum", {}, ResourceRequest(100, "hp"), RECOVERED, 100, 100, 50, 50, 1000},
      {"full recovery of mana", {}, ResourceRequest::fill("mp"), RECOVERED, 70, 70, 70, 0, 100},
      {"fed from unlimited mana",
       [](GameEngine& e) { e.state.actor("enemy").stats.base.set("unlimited_mp", 1); },
       ResourceRequest::from_balance("enemy", "mp", 0.5, "mp", "player"), RECOVERED, 70, 70, 70, 0, 100},
      {"fed from a balance",
       {},
       ResourceRequest::from_balance("enemy", "hp", 0.1, "mp", "player"),
       RECOVERED,
       50,
       50,
       50,
       0,
       80},
      {"healing disabled", [](GameEngine& e) { e.state.player().stats.base.set("healing_disabled", 1); },
       ResourceRequest(100, "hp"), RECOVERED, 100, 0, 0, 0, 950},
      {"unlimited mana gains nothing",
       [](GameEngine& e) { e.state.player().stats.base.set("unlimited_mp", 1); }, ResourceRequest(40, "mp"),
       RECOVERED, 40, 40, 0, 40, INF},
      {"mana loss beyond the balance", [](GameEngine& e) { e.state.player().mp = 20; },
       loss(30, "mp", "player"), LOST, 30, 30, 20, 0, 0},
      {"gold loss", [](GameEngine& e) { e.state.player().gold = 50; }, loss(30, "gold", "player"), LOST, 30,
       30, 30, 0, 20},
      {"hit-point loss capped at the hit points", [](GameEngine& e) { e.state.player().hp = 20; },
       loss(30, "hp", "player"), LOST, 30, 30, 20, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    start(c.setup);
    act(RuleEffect::resource_change(c.request));
    // One fact is published even when the balance does not move, as with disabled healing or
    // unlimited mana.
    const std::vector<FactRef> published = facts(c.fact);
    ASSERT_EQ(published.size(), 1u);
    const Dict& data = published[0]->data;
    EXPECT_DOUBLE_EQ(data.at("requested").as_real(), c.requested);
    EXPECT_DOUBLE_EQ(data.at("resolved").as_real(), c.resolved);
    EXPECT_DOUBLE_EQ(data.at("actual").as_real(), c.actual);
    EXPECT_DOUBLE_EQ(data.at("overflow").as_real(), c.overflow);
    EXPECT_EQ(data.at("balance_after").as_real(), c.balance_after);
    // None of these requests sets a reason, so the losses carry the default one as well.
    EXPECT_EQ(data.at("reason").as_string(), "recovery");
    // Gold has no maximum, so its facts must leave the entry out.
    EXPECT_EQ(data.contains("resource_max"), c.request.resource != Id("gold"));
  }
}

// A change reads its target's balance and maximum once, for its computation,
// its commit and its fact; its fact tells the maximum as the change's own
// rebuild left it. Here the hit points given raise their own maximum, while
// nothing reads mana. Trusted and checked alike.
TEST_F(ResourceChanges, AChangesFactTellsTheMaximumItsRebuildLeft) {
  struct Case {
    const char* name;
    ResourceRequest request;
    double balance_after, resource_max;
  };
  const Case cases[] = {
      {"hit points past the rise", ResourceRequest(20, "hp"), 970, 1100},
      {"hit points short of it", ResourceRequest(5, "hp"), 955, 1000},
      {"mana", ResourceRequest(10, "mp"), 40, 100},
      {"mana lost", loss(10, "mp", "player"), 20, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto play = [&] {
      reset();
      f().scripted("T.rising").on_modifiers = [](const ModifierContext& context) {
        // The modifier depends on the balance at the time of the rebuild: 950 + 20 = 970 is above
        // 960 and lifts the maximum to 1100, while 950 + 5 = 955 is not and leaves it at 1000.
        return std::vector<ValueModifier>{ValueModifier::flat("hp_max", context.hp() > 960 ? 100 : 0)};
      };
      GameEngine& engine = start();
      f().own("T.rising");
      engine.rebuild();
      act(RuleEffect::resource_change(c.request));
      const Id kind =
          c.request.operation == RequestOp::RECOVER ? GameFact::RESOURCE_RECOVERED : GameFact::RESOURCE_LOST;
      const std::vector<FactRef> published = facts(kind);
      // ASSERT cannot be used in a lambda that returns a value, so the return below guards the
      // empty list itself and hands back an empty Dict.
      EXPECT_EQ(published.size(), 1u);
      return published.empty() ? Dict() : published[0]->data;
    };
    const Dict checked = play();
    EXPECT_EQ(checked.at("balance_after").as_real(), c.balance_after);
    EXPECT_EQ(checked.at("resource_max").as_real(), c.resource_max);
    // Stays in force until the end of this pass, so only the second play() runs under it. The
    // first has to come before this line, or both runs would be of the same sort.
    testing_support::UncheckedHoldings unchecked;
    EXPECT_TRUE(same_bits(play(), checked));
  }
}

TEST_F(ResourceChanges, ADrainGivesWhatItTookToTheCasterAfterTheLossAndItsReactions) {
  start();
  // The enemy holds only 20 of the 30 asked for. The player receives the 20 really taken, not the
  // 30 requested, and rises from 30 to 50.
  act(RuleEffect::resource_change(loss(30, "mp", "enemy", RequestOp::DRAIN)));
  EXPECT_EQ(resource_log(),
            (std::vector<std::string>{"resource_lost enemy 20", "resource_recovered player 20"}));
  EXPECT_EQ(facts(GameFact::RESOURCE_RECOVERED)[0]->data.at("reason").as_string(), "drain");
  EXPECT_EQ(f().engine().state.player().mp, 50);
  EXPECT_EQ(f().engine().state.actor("enemy").mp, 0);
}

TEST_F(ResourceChanges, ObserversTakeTheirShareOfARecoveryOnce) {
  for (int observers : {1, 2}) {
    SCOPED_TRACE(observers);
    reset();
    for (Id id : {Id("T.leech1"), Id("T.leech2")}) {
      auto& leech = f().scripted(id, {}, {Phase::RECOVERY});
      leech.observed_phases = {Phase::RECOVERY};
      leech.on_before = [](Phase, const AdjustmentContext&) {
        // Each share is half of the original 200, not of what another observer left: two of them
        // take 100 + 100 and nothing remains, where halving in turn would leave 50.
        return RuleAdjustments{RuleAdjustment::redirect_recovery(0.5, "player")};
      };
    }
    GameEngine& engine = start([](GameEngine& e) {
      // Both balances are low enough that no maximum interferes: the enemy can reach 300 + 200 =
      // 500 of 500, the player 500 + 200 = 700 of 1000.
      e.state.player().hp = 500;
      e.state.actor("enemy").hp = 300;
    });
    f().own("T.leech1");
    if (observers == 2) f().own("T.leech2");
    f().start_battle();
    engine.rebuild();
    act(RuleEffect::resource_change(ResourceRequest(200, "hp", "enemy")), "", "enemy");
    const double left = observers == 1 ? 100 : 0;
    EXPECT_EQ(engine.state.actor("enemy").hp, 300 + left);
    EXPECT_EQ(engine.state.player().hp, 500 + 200 - left);
    // Both shares go to the same receiver: one recovery of their sum.
    const std::vector<FactRef> recovered = facts(GameFact::RESOURCE_RECOVERED);
    // There are two facts in either case, since the enemy's own recovery is published even when
    // the shares leave it 0.
    ASSERT_EQ(recovered.size(), 2u);
    EXPECT_EQ(recovered[1]->data.at("reason").as_string(), "redirected_recovery");
    EXPECT_EQ(recovered[1]->data.at("actual").as_real(), 200 - left);
  }
}

TEST_F(ResourceChanges, ManaOverflowDuringASpinIsKeptForTheBattle) {
  GameEngine& engine = start([](GameEngine& e) { e.state.player().mp = 90; });
  f().start_battle();
  // 90 + 25 is 15 over the maximum of 100. With this flag set during a battle, the excess is
  // stored in overflow_mp besides being cut from the balance.
  engine.state.battle.player_spinning = true;
  act(RuleEffect::resource_change(ResourceRequest(25, "mp")));
  EXPECT_EQ(engine.state.battle.overflow_mp, 15);
  EXPECT_EQ(engine.state.player().mp, 100);
}

// A continuation runs after the change's facts and their reactions, also when
// a reaction removed its source instance, and then from the copy of the source.
TEST_F(ResourceChanges, ContinuationsRunAfterTheFactsEvenWhenTheirSourceIsGone) {
  struct Case {
    const char* name;
    bool paid;
    bool remove_source;
    double gold;
    double gold_after;  // the continuation grants what was paid, or 7 after a recovery
  };
  for (const Case& c :
       {Case{"recovery", false, false, 0, 7}, Case{"recovery, source gone", false, true, 0, 7},
        Case{"payment", true, false, 30, 30}, Case{"payment, source gone", true, true, 30, 30},
        Case{"payment that cannot be made", true, false, 15, 15}}) {
    SCOPED_TRACE(c.name);
    reset();
    f().content.talent({.id = "T.src"});
    // Known only once the instance is owned. The reaction scripted below captures it by reference
    // and reads it when it runs, by which time it is set.
    std::string source_uid;
    Id seen_owner;
    // Reacts to the fact of the change itself, so the removal falls between the change and its
    // continuation. The continuation's gold gain is a fact of another kind and does not set it off
    // again.
    f().scripted("T.sweeper", {GameFact::RESOURCE_RECOVERED, GameFact::COST_PAID}).on_react =
        [&](const GameFact&, const RuleContext&) {
          return c.remove_source ? EffectList{RuleEffect::remove(source_uid)} : EffectList{};
        };
    GameEngine& engine = start([&](GameEngine& e) { e.state.player().gold = c.gold; });
    source_uid = f().own("T.src")->uid;
    f().own("T.sweeper");
    engine.rebuild();
    EffectRef effect;
    if (c.paid) {
      auto plan = std::make_shared<CostPlan>();
      plan->add("gold", 20);
      // Pays 20 out of 30 and grants the recorded 20 back, which ends at 30 again. With 15 gold
      // the payment cannot be made: the continuation does not run, no COST_PAID fact appears and
      // the gold stays at 15.
      effect = RuleEffect::pay_then(plan, [&](RuleContext& context, const PaymentRecord& record) {
        seen_owner = context.actor_id;
        // If the sweeper is to remove the source, it must be gone by now, which shows that
        // reactions come before the continuation.
        EXPECT_TRUE(engine.state.find_instance(source_uid) == nullptr || !c.remove_source);
        return EffectList{RuleEffect::gold(record.amounts.at("gold").as_real(), false)};
      });
    } else {
      effect = RuleEffect::resource_then(ResourceRequest(10, "mp"),
                                         [&](RuleContext& context, const ResourceResult& result) {
                                           seen_owner = context.actor_id;
                                           EXPECT_EQ(result.actual, 10);
                                           return EffectList{RuleEffect::gold(7, false)};
                                         });
    }
    act(effect, source_uid);
    EXPECT_EQ(engine.state.player().gold, c.gold_after);
    EXPECT_EQ(engine.state.find_instance(source_uid) == nullptr, c.remove_source);
    // Only the unpayable case starts with 15 gold, so that amount marks it. A payable case with
    // the same amount would need another mark.
    const bool ran = c.gold != 15;
    EXPECT_EQ(seen_owner, ran ? Id("player") : Id());
    EXPECT_EQ(facts(GameFact::COST_PAID).size(), c.paid && ran ? 1u : 0u);
  }
}

// Luck checks that the adjustments make are delivered before the change is
// applied; the continuation sees the applied result.
TEST_F(ResourceChanges, AChangeWaitsForTheLuckChecksOfItsAdjustments) {
  f().scripted("T.lucky", {}, {Phase::RECOVERY}).on_before = [](Phase, const AdjustmentContext& context) {
    context.luck_check(50, "lucky");
    return RuleAdjustments{};
  };
  GameEngine& engine = start();
  f().own("T.lucky");
  engine.rebuild();
  // Stays at -1 if the continuation never runs, which no amount recovered here could be mistaken
  // for.
  double seen = -1;
  act(RuleEffect::resource_then(ResourceRequest(10, "mp"), [&](RuleContext&, const ResourceResult& result) {
    seen = result.actual;
    return EffectList{RuleEffect::gold(3, false)};
  }));
  EXPECT_EQ(resource_log(),
            (std::vector<std::string>{"luck_checked", "resource_recovered player 10", "gold_gained"}));
  EXPECT_EQ(seen, 10);
}

// A projection on a copy applies both sides of a drain and publishes nothing.
TEST_F(ResourceChanges, AProjectedDrainChangesBothBalancesSilently) {
  GameEngine& engine = start();
  auto preview = std::make_shared<ActionExecution>();
  preview->preview = true;
  preview->input = std::make_shared<ActionContext>();
  ResourceRequest drain = loss(30, "mp", "enemy", RequestOp::DRAIN);
  // Nothing stamps an actor on the request without act(), and the drained mana goes to the actor.
  drain.actor_id = "player";
  const size_t before = engine.facts().size();
  const ResourceResult result = ResourceRules::project(engine, drain, preview);
  EXPECT_TRUE(result.estimated);
  EXPECT_EQ(result.actual, 20);
  EXPECT_EQ(engine.state.actor("enemy").mp, 0);
  EXPECT_EQ(engine.state.player().mp, 50);
  // The change is complete when project() returns: the balances above have moved, yet no fact was
  // added and no task waits to be run.
  EXPECT_EQ(engine.facts().size(), before);
  EXPECT_EQ(engine.task_count(), 0u);
}

TEST_F(ResourceChanges, GoldRangesDrawOnceAndEventGoldAsOftenAsTheStatSaysUpToTheCap) {
  struct Case {
    Id reason;
    bool noncombat;
    double choices;
    int64_t draws;
  };
  // One draw is made in any case. Extra ones need the reason event, a noncombat gain and at least
  // one whole choice in the stat: 2 gives 1 + 2 = 3 draws, 0.9 gives 1. A stat of 1e18 is held at
  // the cap, without which the drawing would practically never end.
  for (const Case& c :
       {Case{"event", true, 2, 3}, Case{"reward", true, 2, 1}, Case{"event", false, 2, 1},
        Case{"event", true, 0.9, 1}, Case{"event", true, 1e18, 1 + ResourceRules::MAX_GOLD_REDRAWS}}) {
    SCOPED_TRACE(c.reason.str() + " " + std::to_string(c.choices));
    reset();
    GameEngine& engine =
        start([&](GameEngine& e) { e.state.player().stats.base.set("event_gold_choices", c.choices); });
    EXPECT_EQ(draws([&] { act(RuleEffect::gold_range(10, 20, c.reason, c.noncombat)); }), c.draws);
    const Dict gained = facts(GameFact::GOLD_GAINED).at(0)->data;
    // Only the range is checked, so the test does not settle which of several draws is kept.
    EXPECT_GE(gained.at("base").as_real(), 10);
    EXPECT_LE(gained.at("base").as_real(), 20);
    EXPECT_EQ(engine.state.player().gold, gained.at("amount").as_real());
  }
}

TEST_F(ResourceChanges, GoldGainsWithAndWithoutIncome) {
  struct Case {
    double amount;
    bool income;
    double expected;
  };
  // The purse is owned in each case, so the income flag alone decides whether its 1.5 applies: 50
  // stays 50 or becomes 75. base keeps the amount before income, and a gain of 0 still publishes
  // its fact.
  for (const Case& c : {Case{50, false, 50}, Case{50, true, 75}, Case{0, true, 0}}) {
    SCOPED_TRACE(c.amount);
    reset();
    f().scripted("T.purse").on_modifiers = [](const ModifierContext&) {
      return std::vector<ValueModifier>{ValueModifier::multiply("gold_income", 1.5, "purse")};
    };
    GameEngine& engine = start();
    f().own("T.purse");
    engine.rebuild();
    act(RuleEffect::gold(c.amount, c.income));
    const std::vector<FactRef> gained = facts(GameFact::GOLD_GAINED);
    ASSERT_EQ(gained.size(), 1u);
    EXPECT_EQ(gained[0]->data.at("base").as_real(), c.amount);
    EXPECT_EQ(gained[0]->data.at("amount").as_real(), c.expected);
    EXPECT_EQ(engine.state.player().gold, c.expected);
  }
}

TEST_F(ResourceChanges, RebalancingSharesOneFractionOfTheMaxima) {
  struct Case {
    const char* name;
    std::vector<Id> resources;
    std::function<void(GameEngine&)> setup;
    double hp, mp;
    // Each change publishes as it is made, so the last made is delivered first.
    std::vector<std::string> log;
    // Filling hit points beside unlimited mana counts as an ordinary recovery, so that case
    // overrides this default.
    const char* reason = "redistribution";
  };
  // Together the player holds 300 + 90 = 390 of 1100, so each resource is set to that fraction,
  // about 0.3545, of its own maximum: 354.5 hit points and 35.5 mana. The 54.5 that moves is
  // logged as 55 on both sides. A resource balanced alone is already at its own fraction, so
  // nothing is published.
  const std::vector<Case> cases = {
      {"hit points and mana",
       {"hp", "mp"},
       [](GameEngine& e) {
         e.state.player().hp = 300;
         e.state.player().mp = 90;
       },
       1000 * 390.0 / 1100,
       100 * 390.0 / 1100,
       {"resource_lost player 55", "resource_recovered player 55"}},
      {"hit points alone", {"hp"}, [](GameEngine& e) { e.state.player().hp = 300; }, 300, 30, {}},
      {"unlimited mana fills the hit points",
       {"hp", "mp"},
       [](GameEngine& e) { e.state.player().stats.base.set("unlimited_mp", 1); },
       1000,
       30,
       {"resource_recovered player 50"},
       "recovery"},
      {"maxima of 0 change nothing",
       {"mp"},
       [](GameEngine& e) { e.state.player().stats.base.set("mp_max", 0); },
       950,
       0,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    GameEngine& engine = start(c.setup);
    // Unlimited mana has no fraction to share, so hit points go from 950 to the full 1000 and the
    // stored mana keeps its 30. With a maximum of 0 there is nothing to divide by, and the call
    // must end without a fact.
    act(RuleEffect::balance_resources(c.resources));
    // Compared with a tolerance, because 390 / 1100 has no exact binary form.
    EXPECT_NEAR(engine.state.player().hp, c.hp, 1e-9);
    EXPECT_NEAR(engine.state.player().mp, c.mp, 1e-9);
    EXPECT_EQ(resource_log(), c.log);
    for (const FactRef& fact : f().engine().last_facts())
      if (fact->kind != GameFact::BUILD_CHANGED) {
        EXPECT_EQ(fact->data.at("reason").as_string(), c.reason);
      }
  }
}

TEST_F(ResourceChanges, ExchangingManaClampsEachSideToItsOwnMaximum) {
  struct Case {
    const char* name;
    bool enemy_unlimited;
    double player_mp, enemy_mp;
    std::vector<std::string> log;
  };
  // Each side is given the other's former balance. The player falls from 80 to 10; the enemy would
  // rise to 80 but stops at its maximum of 50, so 30 mana disappears. An unlimited enemy fills the
  // player to 100, while its own stored 10 stays as it is and publishes no fact.
  for (const Case& c :
       {Case{"both limited", false, 10, 50, {"resource_lost player 70", "resource_recovered enemy 40"}},
        Case{"the enemy unlimited", true, 100, 10, {"resource_recovered player 20"}}}) {
    SCOPED_TRACE(c.name);
    reset();
    GameEngine& engine = start([&](GameEngine& e) {
      e.state.player().mp = 80;
      e.state.actor("enemy").mp = 10;
      if (c.enemy_unlimited) e.state.actor("enemy").stats.base.set("unlimited_mp", 1);
    });
    act(RuleEffect::exchange_resource("mp", "player", "enemy"));
    EXPECT_EQ(engine.state.player().mp, c.player_mp);
    EXPECT_EQ(engine.state.actor("enemy").mp, c.enemy_mp);
    EXPECT_EQ(resource_log(), c.log);
  }
}

}  // namespace
}  // namespace wf
