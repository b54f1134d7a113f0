/*
 * Checks how an outcome factor changes an effect before it is handled: which of its numbers grow,
 * and whether the success or failure of the check lets them. Most tests mark an effect with a
 * multiplier or an event context, pass it to EffectOutcome::apply and read the same effect
 * afterwards, since it is changed in place. The fixture supplies statuses, items and talents that
 * answer the reward phase and keep the queries they were asked. The tree test marks effects
 * through OutcomeScaling::attach, and the last test sends a whole luck check through the dispatch.
 */
#include "engine/outcome_scaling.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/effect_outcome.h"
#include "engine/random_item_request.h"
#include "fixtures/progression_fixture.h"
#include "model/definitions/equipment_definition.h"
#include "model/definitions/status_definition.h"
#include "run/event_reward_context.h"

namespace wf {
namespace {

using fixtures::draws_between;
using fixtures::EngineFixture;
using Phase = RuleAdjustment::Phase;

// Changes the effect it is given and hands it back. An actor already named stays, so a status
// meant for the enemy keeps its target.
EffectRef cast_by_player(EffectRef effect) {
  effect->caster_id = "player";
  if (effect->actor_id.empty()) effect->actor_id = "player";
  return effect;
}

// The amount of 100 and the fraction of 0.1 are the base of the expected values: doubled they are
// 200 and 0.2.
EffectRef resource(ResourceRequest::Operation operation, Id target, Id resource_id = "hp") {
  ResourceRequest request(100, resource_id, target);
  request.operation = operation;
  request.max_fraction = 0.1;
  return cast_by_player(RuleEffect::resource_change(request));
}

struct Scaling : ::testing::Test {
  Scaling() {
    f.content.define<StatusDefinition>("S.hex").categories = {"debuff"};
    f.content.define<StatusDefinition>("S.bless").categories = {"buff"};
    // Looks like a buff by its name, but the cases below expect it to count as neither buff nor
    // debuff, so no outcome stretches it.
    f.content.define<StatusDefinition>("S.odd").categories = {"temporary_buff"};
    f.content.define<EquipmentDefinition>("item.sword");
    f.content.talent({.id = "T.plain"});
    // Every query is recorded, even while the factor is 0 and no adjustment is returned, so a test
    // can also prove that nobody asked.
    f.scripted("T.fortune", {}, {Phase::EVENT_REWARD}).on_before = [this](Phase, const AdjustmentContext& c) {
      reward_queries.push_back(c.query());
      return fortune_factor ? RuleAdjustments{RuleAdjustment::reward_factor(fortune_factor)}
                            : RuleAdjustments{};
    };
    // Each offers its factor only while its own progress says bonus_ready. The key passed along
    // with the factor names the entry that is set to false when the bonus is spent. A test must
    // own these talents to bring them in.
    for (auto [id, factor] : {std::pair<const char*, double>{"T.prepared2", 2}, {"T.prepared3", 3}})
      f.scripted(id, {}, {Phase::EVENT_REWARD}).on_before = [factor](Phase, const AdjustmentContext& c) {
        const Value* ready = c.progress().find("bonus_ready");
        return ready && ready->as_bool()
                   ? RuleAdjustments{RuleAdjustment::reward_factor(factor, "bonus_ready")}
                   : RuleAdjustments{};
      };
  }
  GameEngine& start() {
    GameEngine& engine = f.start();
    // The talent is owned after the start, and the rebuild follows so that the engine takes it in.
    // Tests that own more talents rebuild again.
    f.own("T.fortune");
    engine.rebuild();
    return engine;
  }
  std::shared_ptr<EventRewardContext> event_context(bool noncombat = true, double multiplier = 1.0) {
    auto context = std::make_shared<EventRewardContext>();
    // All contexts of one test point to the same event, so a reward multiplier stored on it is
    // seen through each of them.
    context->event = event;
    context->luck_success = true;
    context->noncombat = noncombat;
    context->outcome_multiplier = multiplier;
    return context;
  }
  EffectRef in_event(EffectRef effect, std::shared_ptr<EventRewardContext> context) {
    effect->event_context = std::move(context);
    return cast_by_player(std::move(effect));
  }

  EngineFixture f;
  std::shared_ptr<EventInstance> event = [] {
    auto made = std::make_shared<EventInstance>();
    made->definition_id = "event.shrine";
    // Fixed, so that the recorded query can be compared whole.
    made->uid = "i00000042";
    return made;
  }();
  std::vector<Query> reward_queries;
  // 0 stands for no adjustment at all, not for a reward multiplied by nothing.
  double fortune_factor = 0;
};

TEST_F(Scaling, AFactorStrengthensWhatMatchesTheOutcomeOfItsCheck) {
  using Operation = ResourceRequest::Operation;
  using Read = std::function<double(const RuleEffect&)>;
  // Each reader picks the one field that a case expects to change or to stay; the others are not
  // looked at.
  const Read amount = [](const RuleEffect& e) { return e.amount; };
  const Read count = [](const RuleEffect& e) { return static_cast<double>(e.count); };
  const Read duration = [](const RuleEffect& e) { return e.duration_scale; };
  const Read term = [](const RuleEffect& e) { return e.modifier->amount; };
  const Read requested = [](const RuleEffect& e) { return e.resource_request->amount; };
  const Read removals = [](const RuleEffect& e) { return e.parameters.at("removals").as_real(); };
  // An effect is made afresh by a function, as applying the outcome changes it.
  struct Case {
    const char* name;
    std::function<EffectRef()> make;
    double factor;
    bool success;
    Read read;
    double expected;
  };
  // A gain for the caster grows after a success and a loss after a failure; otherwise the number
  // stays. For the enemy the sides are swapped: its heal grows from 100 to 200 after a failure. A
  // factor term grows by its distance from 1, so 1.2 doubled is 1 + 0.2 * 2 = 1.4, while an
  // increase of 0.1 simply becomes 0.2 and an override stays 5. Counts are whole: one item at 1.5
  // becomes 2, but a talent stays 1.
  const Case cases[] = {
      {"growth after a success", [] { return RuleEffect::grow("atk", 10); }, 2, true, amount, 20},
      {"growth after a failure", [] { return RuleEffect::grow("atk", 10); }, 2, false, amount, 10},
      {"a loss of growth after a failure", [] { return RuleEffect::grow("atk", -10); }, 2, false, amount,
       -20},
      {"experience", [] { return RuleEffect::experience(10); }, 2, true, amount, 20},
      {"gold", [] { return RuleEffect::gold(10); }, 2, true, amount, 20},
      {"a heal of the caster after a success", [] { return resource(Operation::RECOVER, "player"); }, 2, true,
       requested, 200},
      {"a heal of the caster after a failure", [] { return resource(Operation::RECOVER, "player"); }, 2,
       false, requested, 100},
      {"a loss of the caster's own after a success", [] { return resource(Operation::LOSE, "player"); }, 2,
       true, requested, 100},
      {"a loss of the caster's own after a failure", [] { return resource(Operation::LOSE, "player"); }, 2,
       false, requested, 200},
      {"a drain of the enemy after a success", [] { return resource(Operation::DRAIN, "enemy"); }, 2, true,
       requested, 200},
      {"a heal of the enemy after a failure", [] { return resource(Operation::RECOVER, "enemy"); }, 2, false,
       requested, 200},
      {"a debuff onto the enemy after a success",
       [] { return cast_by_player(RuleEffect::status("S.hex", "enemy", "k")); }, 2, true, duration, 2},
      {"a debuff onto the caster after a success",
       [] { return cast_by_player(RuleEffect::status("S.hex", "player", "k")); }, 2, true, duration, 1},
      {"a debuff onto the caster after a failure",
       [] { return cast_by_player(RuleEffect::status("S.hex", "player", "k")); }, 2, false, duration, 2},
      {"a buff onto the caster after a success",
       [] { return cast_by_player(RuleEffect::status("S.bless", "player", "k")); }, 2, true, duration, 2},
      {"neither buff nor debuff", [] { return cast_by_player(RuleEffect::status("S.odd", "player", "k")); },
       2, true, duration, 1},
      {"neither buff nor debuff after a failure",
       [] { return cast_by_player(RuleEffect::status("S.odd", "player", "k")); }, 2, false, duration, 1},
      {"a factor term", [] { return RuleEffect::grow_modifier(ValueModifier::multiply("atk", 1.2, "k")); }, 2,
       true, term, 1.4},
      {"an increase term",
       [] { return RuleEffect::grow_modifier(ValueModifier::pool_increase("atk", 0.1, "attribute")); }, 2,
       true, term, 0.2},
      {"an override term", [] { return RuleEffect::grow_modifier(ValueModifier::override("atk", 5)); }, 2,
       true, term, 5},
      {"an item's count rounds half away from zero", [] { return RuleEffect::acquire("item.sword"); }, 1.5,
       true, count, 2},
      {"a talent is never multiplied", [] { return RuleEffect::acquire("T.plain"); }, 2, true, count, 1},
      {"random items", [] { return RuleEffect::random_item(std::make_shared<RandomItemRequest>(), 3); }, 2,
       true, count, 6},
      {"a route shift back after a failure", [] { return RuleEffect::shift_route(2); }, 2, false, count, 4},
      {"a route shift back after a success", [] { return RuleEffect::shift_route(2); }, 2, true, count, 2},
      {"lost draw chances after a failure", [] { return RuleEffect::draw_chances(-1); }, 2, false, count, -2},
      {"random removals after a failure", [] { return RuleEffect::remove_random(1, {}); }, 2, false, removals,
       2},
  };
  // One engine serves all cases; each brings its own effect, so no case builds on another's
  // numbers.
  GameEngine& engine = start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EffectRef effect = c.make();
    effect->outcome_multiplier = c.factor;
    effect->outcome_success = c.success;
    EffectOutcome::apply(engine, effect);
    EXPECT_DOUBLE_EQ(c.read(*effect), c.expected);
  }
}

// Modifiers and requests may be shared between effects, so scaling one effect must give it its own
// copy and leave the shared object alone.
TEST_F(Scaling, ScaledTermsAndRequestsAreCopies) {
  GameEngine& engine = start();
  const ValueModifier original = ValueModifier::multiply("atk", 1.2, "k");
  EffectRef growth = RuleEffect::grow_modifier(original);
  EffectRef heal = resource(ResourceRequest::Operation::RECOVER, "player");
  EffectRef twin = RuleEffect::resource_change(*heal->resource_request);
  // Replaces the twin's own request with the very object heal holds. Scaling that object in place
  // would turn the twin's 100 into 200 as well.
  twin->resource_request = heal->resource_request;
  for (const EffectRef& effect : {growth, heal}) {
    effect->outcome_multiplier = 2;
    EffectOutcome::apply(engine, effect);
  }
  EXPECT_EQ(original.amount, 1.2);
  EXPECT_EQ(heal->resource_request->amount, 200);
  // The cap grows along with the amount, from 0.1 to 0.2; otherwise it could hold back the doubled
  // heal.
  EXPECT_EQ(heal->resource_request->max_fraction, 0.2);
  EXPECT_EQ(twin->resource_request->amount, 100);
}

// Attaching marks the whole tree, both branches of a check included, but replaces a factor only
// when the new one is at least as large. An effect that keeps its larger factor also keeps the
// outcome belonging to it.
TEST_F(Scaling, ATreeKeepsTheLargestFactorOnEachEffect) {
  EffectRef deep = RuleEffect::grow("atk", 1);
  deep->outcome_multiplier = 4;
  EffectRef child = RuleEffect::grow("atk", 1);
  child->children = {deep};
  EffectRef strong = RuleEffect::grow("atk", 1);
  strong->outcome_multiplier = 2.5;
  EffectRef failed = RuleEffect::grow("atk", 1);
  EffectRef even = RuleEffect::grow("atk", 1);
  // A tie with the factor attached below: the number stays 2, but the outcome is taken over and
  // becomes a failure.
  even->outcome_multiplier = 2;
  EffectRef root = RuleEffect::luck_check(50, "k", {child, strong, even}, {failed});
  root->outcome_multiplier = 3;
  OutcomeScaling::attach({root}, 2, false);
  // The root keeps 3 over 2, yet its children are still visited and marked.
  EXPECT_EQ(root->outcome_multiplier, 3);
  EXPECT_TRUE(root->outcome_success);
  for (const EffectRef& marked : {child, failed, even}) {
    EXPECT_EQ(marked->outcome_multiplier, 2);
    EXPECT_FALSE(marked->outcome_success);
  }
  EXPECT_EQ(strong->outcome_multiplier, 2.5);
  EXPECT_TRUE(strong->outcome_success);
  // Sits beneath a child that was marked with 2 and still keeps its own 4.
  EXPECT_EQ(deep->outcome_multiplier, 4);
}

TEST_F(Scaling, AFactorOfOneChangesNothingNotEvenAGoldRange) {
  GameEngine& engine = start();
  EffectRef gold = RuleEffect::gold_range(10, 20);
  // A copy of the generator, against which the draws made since are counted.
  const Rng before = engine.rng;
  EffectOutcome::apply(engine, gold);
  EXPECT_EQ(draws_between(before, engine.rng), 0);
  // The range is left in place and the amount at 0, so the roll is still to come.
  EXPECT_TRUE(gold->parameters.contains("random_range"));
  EXPECT_EQ(gold->amount, 0);
}

TEST_F(Scaling, ANoncombatEventRollsItsGoldFirstThenMultipliesIt) {
  GameEngine& engine = start();
  fortune_factor = 2;
  EffectRef gold = in_event(RuleEffect::gold_range(10, 20, "event", true), event_context());
  // A copy taken before the roll. The draws are counted against it first, because the random_int
  // below moves it on.
  Rng replay = engine.rng;
  EffectOutcome::apply(engine, gold);
  EXPECT_EQ(draws_between(replay, engine.rng), 1);
  // Rolling the same range on the copy repeats the engine's number: a roll of 13, for instance,
  // must give 26.
  EXPECT_EQ(gold->amount, 2.0 * static_cast<double>(replay.random_int(10, 20)));
  // With the range gone, the multiplied amount is settled and cannot be rolled over.
  EXPECT_FALSE(gold->parameters.contains("random_range"));
  // Stops the test if no query came, as the first one is read below.
  ASSERT_EQ(reward_queries.size(), 1u);
  Query expected;
  expected.set("actor_id", "player")
      .set("event_id", "event.shrine")
      .set("event_uid", "i00000042")
      .set("luck_success", true)
      .set("event_multiplier", 1.0);
  EXPECT_EQ(reward_queries[0], expected);

  // A range of nothing is still resolved and removed, but a reward of 0 asks no talent for a
  // factor, so the count of queries stays at 1.
  EffectRef nothing = in_event(RuleEffect::gold_range(0, 0, "event", true), event_context());
  EffectOutcome::apply(engine, nothing);
  EXPECT_EQ(nothing->amount, 0);
  EXPECT_FALSE(nothing->parameters.contains("random_range"));
  EXPECT_EQ(reward_queries.size(), 1u);
}

TEST_F(Scaling, EventFactorsNeverReachCostsOrFights) {
  GameEngine& engine = start();
  fortune_factor = 2;
  // A loss within a noncombat event: the factor of 2 on offer must not turn -5 into -10.
  EffectRef cost = in_event(RuleEffect::grow("atk", -5), event_context());
  EffectRef fought = in_event(RuleEffect::experience(10), event_context(false, 3));
  EffectRef unlucky = in_event(RuleEffect::experience(10), event_context(false, 3));
  // Each call made its own context, so this leaves the fight above a success. Its gain then stays
  // 10 in spite of the multiplier of 3.
  unlucky->event_context->luck_success = false;
  for (const EffectRef& effect : {cost, fought, unlucky}) EffectOutcome::apply(engine, effect);
  EXPECT_EQ(cost->amount, -5);
  EXPECT_EQ(fought->amount, 30);  // the fight's own luck outcome still counts
  EXPECT_EQ(unlucky->amount, 10);
  // Not even asked: neither the cost nor the two fight rewards may reach the talents.
  EXPECT_TRUE(reward_queries.empty());
}

TEST_F(Scaling, APreparedBonusIsSpentOnceOnTheFirstRewardOfAnEvent) {
  GameEngine& engine = start();
  InstanceRef two = f.own("T.prepared2");
  InstanceRef three = f.own("T.prepared3");
  // Both bonuses are ready at once, so that the choice between them shows.
  two->edit_progress() = three->edit_progress() = Dict{{"bonus_ready", true}};
  engine.rebuild();
  auto context = event_context();
  EffectRef first = in_event(RuleEffect::grow("atk", 10), context);
  EffectRef second = in_event(RuleEffect::grow("atk", 10), context);
  EffectOutcome::apply(engine, first);
  // The larger factor alone counts: 10 * 3 = 30, not 10 * 2 * 3 = 60. Only the talent that gave it
  // is spent.
  EXPECT_EQ(first->amount, 30);
  EXPECT_EQ(three->progress.at("bonus_ready"), Value(false));
  EXPECT_EQ(two->progress.at("bonus_ready"), Value(true));
  // The factor is kept on the event, and from there the second reward takes it: again 30, though
  // the 3 is spent and the unused 2 is still ready.
  EXPECT_EQ(event->reward_multiplier, 3);
  EffectOutcome::apply(engine, second);
  EXPECT_EQ(second->amount, 30);
  EXPECT_EQ(two->progress.at("bonus_ready"), Value(true));
  EXPECT_EQ(event->reward_multiplier, 3);
}

TEST_F(Scaling, ItemGrantsLeaveTheirEventBehind) {
  GameEngine& engine = start();
  EffectRef item = in_event(RuleEffect::acquire("item.sword"), event_context());
  EffectRef growth = in_event(RuleEffect::grow("atk", 1), event_context());
  EffectOutcome::apply(engine, item);
  EffectOutcome::apply(engine, growth);
  // Only the item grant drops its context; a growth effect put through the same steps keeps it.
  EXPECT_EQ(item->event_context, nullptr);
  EXPECT_NE(growth->event_context, nullptr);
}

TEST_F(Scaling, TheDispatchScalesEveryEffectBeforeItsHandler) {
  // The handlers are replaced before the start. They log the amount they are given, so the log
  // shows what the scaling had done by then.
  fixtures::fake_growth_and_draws(f);
  f.scripted("T.double", {}, {Phase::LUCK_OUTCOME}).on_before = [](Phase, const AdjustmentContext&) {
    return RuleAdjustments{RuleAdjustment::outcome_factor(2)};
  };
  GameEngine& engine = start();
  f.own("T.double");
  engine.rebuild();
  // Only the success branch holds an effect, so the expected line also needs the check to succeed;
  // 10 * 2 reaches the handler as 20.
  f.command({RuleEffect::luck_check(150, "gamble", {RuleEffect::grow("atk", 10)})});
  EXPECT_EQ(f.log, std::vector<std::string>{"GROW_STAT:atk=20"});
}

}  // namespace
}  // namespace wf
