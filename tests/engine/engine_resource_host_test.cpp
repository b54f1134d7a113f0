/*
 * Checks how EngineResourceHost connects ResourceResolver to a running engine: pricing a cost,
 * paying it and publishing the payment. Pricing asks the COST hooks of the player's build and of
 * the statuses prepared on the execution; paying changes the actor's balances and progress
 * counters and returns a record; the record's fact then goes through the engine like any other.
 * The tests own their sources and rebuild before they price or pay, so that the hooks are part of
 * the build.
 */
#include "engine/engine_resource_host.h"

#include <gtest/gtest.h>

#include "battle/action_execution.h"
#include "fixtures/engine_fixture.h"
#include "model/contexts/action_context.h"
#include "model/definitions/status_definition.h"
#include "stats/resource_resolver.h"
#include "support/check_message.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using fixtures::labelled;
using fixtures::ScriptedStatus;
using Phase = RuleAdjustment::Phase;

RuleAdjustment cost_term(Id target, double amount) {
  return RuleAdjustment::term(ValueModifier::flat(target, amount));
}

// Returns a new frame on each call, with no prepared statuses; a test that needs some adds them to
// its own frame.
std::shared_ptr<ActionExecution> player_execution() {
  auto execution = std::make_shared<ActionExecution>();
  execution->id = 7;
  execution->action_id = "A.bolt";
  execution->actor_id = "player";
  execution->target_id = "enemy";
  execution->input = std::make_shared<ActionContext>();
  execution->input->category = "magic";
  return execution;
}

CostPlan plan_of(std::initializer_list<std::pair<const char*, double>> amounts) {
  CostPlan plan;
  for (const auto& [resource, amount] : amounts) plan.add(resource, amount);
  return plan;
}

// The player begins with 50 hp, 30 mp and 100 gold, and the hp and mp lie below their maxima of
// 100 and 40. The balances expected in the tests are counted from these.
struct Resources : ::testing::Test {
  GameEngine& start() {
    GameEngine& engine = f.start();
    ActorState& player = engine.state.player();
    player.stats.base = {{"hp_max", 100}, {"mp_max", 40}};
    player.hp = 50;
    player.mp = 30;
    player.gold = 100;
    return engine;
  }
  EngineFixture f;
};

TEST_F(Resources, PricingAsksTheSourcesAndTheExecutionsPreparedStatuses) {
  // Each hook rolls once, so a preview must leave the run's generator alone.
  f.scripted("T.cheap", {}, {Phase::COST}).on_before = [](Phase, const AdjustmentContext& context) {
    context.roll(0.5);
    // The hook is asked about each resource in turn and answers for mp alone, so the discount
    // cannot leak into the gold price.
    if (context.query().get("resource") != Value("mp")) return RuleAdjustments{};
    EXPECT_EQ(context.query().get("action_category"), Value("magic"));
    return RuleAdjustments{cost_term("mp_cost", -5)};
  };
  ScriptedStatus& prepared = f.status("S.prepared");
  prepared.listened_phases = {Phase::COST};
  prepared.consume = StatusDefinition::Consume::EXECUTION;
  prepared.on_before = [](Phase, const AdjustmentContext&) {
    return RuleAdjustments{RuleAdjustment::free_resource("gold")};
  };
  GameEngine& engine = start();
  f.own("T.cheap");
  f.add_enemy();
  engine.rebuild();
  EngineResourceHost host(engine);
  std::shared_ptr<ActionExecution> execution = player_execution();
  // This status hangs on the execution and is not added to the run's instances, so it can affect
  // the price through that frame alone.
  auto copy = std::make_shared<EffectInstance>();
  copy->uid = "i00000099";
  copy->definition_id = "S.prepared";
  copy->owner_id = "player";
  execution->prepared = {copy};

  const CostPlan requested = plan_of({{"mp", 20}, {"gold", 5}});
  CostPlan priced = ResourceResolver::price(host, requested, *execution);
  // The talent takes 5 off the 20 mp, and the prepared status makes the 5 gold free. A resource
  // that was not requested, hp, is still listed, at 0.
  EXPECT_EQ(Value(priced.amounts), Value(Dict{{"hp", 0.0}, {"mp", 15.0}, {"gold", 0.0}}));

  execution->preview = true;
  // The hook rolls during the preview as well, so the copy taken here proves that the roll did not
  // advance the run's generator.
  const Rng generator = engine.rng;
  priced = ResourceResolver::price(host, requested, *execution);
  EXPECT_EQ(engine.rng, generator);
  EXPECT_EQ(priced.amounts.at("mp"), Value(15.0));

  // A frame that no shared pointer holds is read as well.
  ActionExecution local = *player_execution();
  // A frame from player_execution() carries no prepared status, so the gold costs its full 5
  // again. This also shows that nothing is kept from the frame priced before.
  EXPECT_EQ(ResourceResolver::price(host, requested, local).amounts.at("gold"), Value(5.0));
  // So is another shared one asked about through the same host.
  EXPECT_EQ(ResourceResolver::price(host, requested, *player_execution()).amounts.at("gold"), Value(5.0));
}

TEST_F(Resources, PaymentChangesTheActorAndItsSourcesAndRebuildsBeforeTheRecord) {
  // Each charge is worth 10 maximum hp, and a missing counter counts as none. That ties hp_max to
  // the progress being paid with, which makes the moment of the rebuild visible.
  f.scripted("T.charges").on_modifiers = [](const ModifierContext& context) {
    const Value* charges = context.progress().find("charges");
    return std::vector<ValueModifier>{ValueModifier::flat("hp_max", charges ? charges->as_real() * 10 : 0)};
  };
  GameEngine& engine = start();
  InstanceRef charged = f.own("T.charges");
  charged->edit_progress() = {{"charges", 2}};
  // Takes the two charges into the build: maximum hp is 120 before the payment.
  engine.rebuild();
  EngineResourceHost host(engine);

  CostPlan plan = plan_of({{"hp", 10}, {"mp", 5}, {"gold", 20}});
  plan.add_progress(charged->uid, "charges", 1);
  ASSERT_TRUE(ResourceResolver::can_pay(host, "player", plan));
  PaymentRecord paid = ResourceResolver::pay(host, "player", plan, {{"reason", "event"}});
  ActorState& player = engine.state.player();
  EXPECT_EQ(player.hp, 40);
  EXPECT_EQ(player.mp, 25);
  EXPECT_EQ(engine.state.gold(), 80);
  EXPECT_EQ(charged->progress.at("charges"), Value(1.0));
  EXPECT_EQ(Value(paid.balances_after), Value(Dict{{"hp", 40.0}, {"mp", 25.0}, {"gold", 80.0}}));
  // One charge of two is left, so the maximum is 100 + 10; a record filled before the rebuild
  // would still say 120.
  EXPECT_EQ(paid.resource_maxima.at("hp"), Value(110.0));  // read after the rebuild

  // Another actor's counter is no payment of this actor's, and paying it anyway stops.
  f.add_enemy();
  CostPlan foreign;
  foreign.add_progress(charged->uid, "charges", 1);
  // The charged talent belongs to the player, so the counter is reported as unpaid for the enemy
  // although it still holds a charge.
  EXPECT_EQ(ResourceResolver::unpaid_resources(host, "enemy", foreign), std::vector<Id>{"charges"});
  EXPECT_EQ(check_message([&] { ResourceResolver::pay(host, "enemy", foreign); }),
            "Payment that enemy cannot make: charges");
}

TEST_F(Resources, APaymentIsPublishedWithItsCauseAndExecution) {
  f.scripted("T.listener", {GameFact::COST_PAID}).on_react = [](const GameFact& fact, const RuleContext&) {
    EXPECT_EQ(fact.data.at("reason"), Value("purchase"));
    EXPECT_EQ(fact.data.at("actor_id"), Value("player"));
    EXPECT_EQ(fact.data.at("paid"), Value(Dict{{"gold", 20.0}}));
    return EffectList{labelled("reaction")};
  };
  const ActionExecution* seen = nullptr;
  // Replaces the ACQUIRE handler to catch the execution that the listener's reaction carries. If
  // the listener were never asked, the pointer would stay null and the last check would fail.
  f.rules->dispatch.set(RuleEffect::Kind::ACQUIRE,
                        [&](GameEngine&, const EffectRef& effect) { seen = effect->execution.get(); });
  GameEngine& engine = start();
  InstanceRef listener = f.own("T.listener");
  engine.rebuild();
  EngineResourceHost host(engine);
  std::shared_ptr<ActionExecution> execution = player_execution();
  EffectRef cause = labelled("cause");
  // The cause is not run itself; it lends its source to the published fact.
  cause->source_uid = listener->uid;

  // Opened before the payment is published, because a command that starts later would discard the
  // work.
  ASSERT_EQ(engine.start_command(), Err::OK);
  PaymentRecord paid =
      ResourceResolver::pay(host, "player", plan_of({{"gold", 20}}), {{"reason", "purchase"}});
  engine.publish(paid.fact(), cause, execution);
  f.run();
  std::vector<FactRef> facts = engine.last_facts();
  ASSERT_FALSE(facts.empty());
  const GameFact& fact = *facts[0];  // then the settle's build change
  EXPECT_EQ(fact.kind, GameFact::COST_PAID);
  EXPECT_EQ(fact.source_uid, listener->uid);
  EXPECT_EQ(fact.source_definition_id, Id("T.listener"));
  // Comparing addresses shows that the reaction shares the very frame of the payment and not a
  // copy; the test's own pointer keeps that frame alive until here.
  EXPECT_EQ(seen, execution.get());
}

}  // namespace
}  // namespace wf
