/*
 * Runs consumables through a started engine and checks what each use costs, restores, reports and
 * blocks. A test changes a definition or the rule answers, starts the run, holds an item and uses
 * it, then reads the hit points, the stack, the cooldown and the facts the use left behind.
 * Accepting a use only begins it: the engine has to be run before its doses have taken effect.
 * Later tests cover the enemy's uses, items used when a reward is claimed, and the use command.
 */
#include "run/item_use.h"

#include <gtest/gtest.h>

#include <limits>

#include "fixtures/engine_fixture.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/consumable_definition.h"
#include "model/definitions/equipment_definition.h"
#include "model/records/resource_result.h"
#include "model/records/value_modifier.h"
#include "run/item_use_controller.h"
#include "run/reward_controller.h"
#include "session/game_command.h"

namespace wf {
namespace {

using Phase = RuleAdjustment::Phase;
using Unit = GameClock::Unit;

// A consumable whose dose is a function; by default it restores 50 hit points.
struct ItemUseFixtureConsumable : ConsumableDefinition {
  // Both functions are plain members, so a test can replace them even after the engine has
  // started, and the next question or dose follows the new one.
  std::function<EffectList(const RuleContext&)> dose = [](const RuleContext&) {
    return EffectList{RuleEffect::resource_change(ResourceRequest(50, "hp", "player"))};
  };
  std::function<bool(const RuleContext&)> may_use = [](const RuleContext&) { return true; };
  EffectList used(const RuleContext& context) const override { return dose(context); }
  bool use_available(const RuleContext& context) const override { return may_use(context); }
};

// The constructor only fills the content. A test that holds an item calls start() first, since
// hold() works on the running engine.
struct ItemUses : ::testing::Test {
  ItemUses() {
    potion = &define("U.potion");
    potion->recovery_resources = {"hp"};
    potion->cooldown_turns = 2;
    elixir = &define("U.elixir");
    elixir->use_on_claim = true;
    whetstone = &define("U.whetstone");
    whetstone->target = ConsumableDefinition::Target::EQUIPMENT;
    // Gives back no effects and just notes the target it was handed, so a test can see which piece
    // of equipment reached the dose.
    whetstone->dose = [this](const RuleContext& context) {
      targets_seen.push_back(context.item_target_uid);
      return EffectList{};
    };
    f.content.define<EquipmentDefinition>("U.blade");
    // What the user's rules answer for every ITEM_USE and ITEM_COOLDOWN question.
    f.scripted("T.rules", {}, {Phase::ITEM_USE, Phase::ITEM_COOLDOWN}).on_before =
        [this](Phase phase, const AdjustmentContext&) {
          // The answer is read from the fixture when the question comes, so a test may set its
          // rules before or after start(). By default both lists are empty and change nothing.
          return phase == Phase::ITEM_USE ? use_rules : cooldown_rules;
        };
  }
  ItemUseFixtureConsumable& define(Id id) { return f.content.define<ItemUseFixtureConsumable>(id); }
  GameEngine& start() {
    GameEngine& engine = f.start();
    fixtures::EngineFixture::stand(engine.state.player(), 1000, 100);
    // Set after stand(), so expected values read as 100 plus what was restored: one default dose
    // gives 150.
    engine.state.player().hp = 100;
    // The scripted rules take effect through an owned instance. The rebuild that follows lets the
    // engine take in the changed stats and the new instance.
    f.own("T.rules");
    engine.rebuild();
    return engine;
  }
  InstanceRef hold(Id id, int64_t quantity = 1, Id owner = Id("player")) {
    InstanceRef item = f.own(id, owner);
    item->quantity = quantity;
    // Owning the instance is not enough to have it carried: its uid must also stand in item_order.
    // The rebuild comes last so that it sees both.
    f.engine().state.item_order.push_back(item->uid);
    f.engine().rebuild();
    return item;
  }
  Err use(const InstanceRef& item, const std::string& target = {}) {
    Err code = ItemUseController::use(f.engine(), item->uid, target);
    // Runs the engine only when the use was accepted, so after a refusal the test sees the state
    // as the refusal left it.
    if (code == Err::OK) f.run();
    return code;
  }
  // The item facts of the last command, as "kind:dose".
  std::vector<std::string> item_facts() {
    std::vector<std::string> seen;
    // The rfind call with position 0 is a test for the prefix "item_", which leaves out facts such
    // as those of the recovery itself.
    for (const FactRef& fact : f.engine().last_facts())
      if (fact->kind.str().rfind("item_", 0) == 0)
        seen.push_back(fact->kind.str() + ":" + std::to_string(fact->data["dose"].as_int()));
    return seen;
  }
  // The data of the last fact of the kind in this cycle; null when none.
  Value fact_data(Id kind) {
    Value found;
    for (const FactRef& fact : f.engine().facts())
      if (fact->kind == kind) found = Value(fact->data);
    return found;
  }
  void spins(int64_t count) {
    // Moves the spin clock alone. No spin is played, so nothing but the passing of time can change
    // a cooldown.
    for (int64_t i = 0; i < count; ++i) f.engine().state.clock.begin(Unit::SPIN);
  }
  double hp() { return f.engine().state.player().hp; }

  fixtures::EngineFixture f;
  // These point into the definitions held by f.content, and through them a test changes how an
  // item behaves.
  ItemUseFixtureConsumable* potion = nullptr;
  ItemUseFixtureConsumable* elixir = nullptr;
  ItemUseFixtureConsumable* whetstone = nullptr;
  RuleAdjustments use_rules;
  RuleAdjustments cooldown_rules;
  std::vector<std::string> targets_seen;
};

TEST_F(ItemUses, AUseConsumesAUnitRunsItsDoseAndStartsTheCooldownInSpins) {
  GameEngine& engine = start();
  const InstanceRef stack = hold("U.potion", 3);
  f.start_battle();
  spins(10);
  ASSERT_EQ(use(stack), Err::OK);
  EXPECT_EQ(stack->quantity, 2);
  EXPECT_EQ(hp(), 150);
  // The use happens at spin 10 with a cooldown of 2, so the item is ready at 12. The stored value
  // is a point on the clock, not a number of spins left, and nothing has to count it down.
  EXPECT_EQ(engine.state.item_ready_at["U.potion"], Value(12));
  EXPECT_EQ(engine.state.battle.items_used, 1);
  // The first two facts come before any dose has run and so carry 0. A completed dose carries its
  // own number, and the finishing fact the number of doses given.
  EXPECT_EQ(item_facts(), (std::vector<std::string>{"item_used:0", "item_consumed:0", "item_dose_completed:1",
                                                    "item_use_finished:1"}));
  const Value finished = fact_data(GameFact::ITEM_USE_FINISHED);
  EXPECT_EQ(finished["hp_recovered"], Value(50.0));
  EXPECT_EQ(finished["first_battle_use"], Value(true));
  EXPECT_EQ(finished["base_cooldown"], Value(2));
  EXPECT_EQ(fact_data(GameFact::ITEM_USED)["consumed"], Value(1));

  EXPECT_EQ(ItemUseController::availability(engine, stack->uid), Err::UNAVAILABLE);  // 10
  spins(1);
  EXPECT_EQ(ItemUseController::availability(engine, stack->uid), Err::UNAVAILABLE);  // 11
  spins(1);
  EXPECT_EQ(ItemUseController::availability(engine, stack->uid), Err::OK);  // 12
  ASSERT_EQ(use(stack), Err::OK);
  // The flag belongs to the battle's uses, and the second use of the same battle no longer has it.
  EXPECT_EQ(fact_data(GameFact::ITEM_USED)["first_battle_use"], Value(false));
}

TEST_F(ItemUses, AvailabilityFollowsOwnerPhaseAndPlace) {
  GameEngine& engine = start();
  const InstanceRef potion_stack = hold("U.potion");
  const InstanceRef blade = hold("U.blade");
  ActorState& enemy = f.add_enemy();
  fixtures::EngineFixture::stand(enemy, 100, 10);
  const InstanceRef enemy_potion = hold("U.potion", 1, "enemy");
  const InstanceRef enemy_whetstone = hold("U.whetstone", 1, "enemy");
  auto available = [&](const InstanceRef& item, Id user = Id("player")) {
    return ItemUseController::availability(engine, item->uid, user);
  };
  EXPECT_EQ(available(blade), Err::INVALID_PARAMETER);         // not a consumable
  EXPECT_EQ(available(enemy_potion), Err::INVALID_PARAMETER);  // another's
  EXPECT_EQ(ItemUseController::availability(engine, "i99999999"), Err::INVALID_PARAMETER);
  EXPECT_EQ(available(potion_stack), Err::OK);  // outside battle

  // Changed on the definition while the run is going: the next question already follows it.
  potion->usable_outside_battle = false;
  EXPECT_EQ(available(potion_stack), Err::UNAVAILABLE);
  f.start_battle(true);
  EXPECT_EQ(available(potion_stack), Err::OK);                    // READY: between spins
  EXPECT_EQ(available(enemy_potion, "enemy"), Err::UNAVAILABLE);  // the enemy only while it acts
  // The phase turns both answers round: while the battle resolves, the player must wait and the
  // enemy may act.
  engine.state.battle.phase = BattleState::Phase::RESOLVING;
  EXPECT_EQ(available(potion_stack), Err::UNAVAILABLE);
  EXPECT_EQ(available(enemy_potion, "enemy"), Err::OK);
  // The phase and owner are the same as for the potion just allowed, so it is the need for a
  // target that rules this one out.
  EXPECT_EQ(available(enemy_whetstone, "enemy"), Err::UNAVAILABLE);  // targeted

  engine.state.battle.phase = BattleState::Phase::READY;
  // The candidates block item use only while the draw is in front of the player. Suspending it
  // gives the items back without clearing the candidates.
  engine.state.draw.candidates = {Id("T.x")};
  EXPECT_EQ(available(potion_stack), Err::UNAVAILABLE);  // a talent draw on show
  engine.state.draw.suspended = true;
  EXPECT_EQ(available(potion_stack), Err::OK);
  engine.state.player().alive = false;
  EXPECT_EQ(available(potion_stack), Err::UNAVAILABLE);
}

TEST_F(ItemUses, TheItemsOwnConditionIsAskedWithoutMovingTheRun) {
  bool allow = false;
  potion->may_use = [&](const RuleContext& context) {
    // Draws a random number each time the condition is asked. If the question used the run's own
    // generator, merely looking at an item would change later rolls.
    context.roll(0.5);
    return allow;
  };
  GameEngine& engine = start();
  const InstanceRef stack = hold("U.potion");
  const int64_t generator = engine.rng.state();
  EXPECT_EQ(ItemUseController::availability(engine, stack->uid), Err::UNAVAILABLE);
  // The view reports use_available for owned items, so building it asks the condition as well and
  // must leave the generator alone too.
  engine.view();
  allow = true;
  EXPECT_EQ(ItemUseController::availability(engine, stack->uid), Err::OK);
  EXPECT_EQ(engine.rng.state(), generator);
}

TEST_F(ItemUses, ATargetedItemActsOnOwnedEquipmentOnly) {
  GameEngine& engine = start();
  const InstanceRef stone = hold("U.whetstone", 2);
  EXPECT_EQ(ItemUseController::availability(engine, stone->uid), Err::UNAVAILABLE);  // nothing to act on
  const InstanceRef blade = hold("U.blade");
  EXPECT_EQ(ItemUseController::targets(engine, stone->uid), std::vector<std::string>{blade->uid});
  // The blade is not a targeted consumable, and asking for its targets gives an empty list, not an
  // error.
  EXPECT_TRUE(ItemUseController::targets(engine, blade->uid).empty());
  // The target is checked before the unit is taken, so a wrong uid costs nothing.
  EXPECT_EQ(use(stone, "i99999999"), Err::INVALID_PARAMETER);
  EXPECT_EQ(stone->quantity, 2);  // nothing changed
  ASSERT_EQ(use(stone, blade->uid), Err::OK);
  EXPECT_EQ(targets_seen, std::vector<std::string>{blade->uid});
  EXPECT_EQ(fact_data(GameFact::ITEM_USED)["target_uid"], Value(blade->uid));
}

TEST_F(ItemUses, RulesSetDosesBaseRecoveryWaiversAndSuppression) {
  struct Case {
    const char* name;
    RuleAdjustments rules;
    double hp_after;
    int64_t quantity_after;
    std::vector<std::string> facts;
  };
  // Each case starts with 100 hit points and two potions. With a base of 30 and one extra dose,
  // each dose restores 50 + 30, so the result is 100 + 80 + 80 = 260: the base counts again for
  // each dose. A waived unit leaves the stack at 2 and drops the item_consumed fact. Suppressed
  // effects restore nothing, not even the base, yet the unit is spent and the dose counts as
  // completed.
  const std::vector<Case> cases = {
      {"two doses with a base of 30",
       {RuleAdjustment::term(ValueModifier::flat("item_effect_count", 1)),
        RuleAdjustment::term(ValueModifier::flat("item_hp_base", 30))},
       260,
       1,
       {"item_used:0", "item_consumed:0", "item_dose_completed:1", "item_dose_completed:2",
        "item_use_finished:2"}},
      // A count taken below one still gives the use its one dose.
      {"a count below one",
       {RuleAdjustment::term(ValueModifier::flat("item_effect_count", -5))},
       150,
       1,
       {"item_used:0", "item_consumed:0", "item_dose_completed:1", "item_use_finished:1"}},
      {"the unit waived",
       {RuleAdjustment::free_resource("item")},
       150,
       2,
       {"item_used:0", "item_dose_completed:1", "item_use_finished:1"}},
      {"effects suppressed",
       {RuleAdjustment::suppress_item_effects(),
        RuleAdjustment::term(ValueModifier::flat("item_hp_base", 30))},
       100,
       1,
       {"item_used:0", "item_consumed:0", "item_dose_completed:1", "item_use_finished:1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    use_rules = c.rules;
    // Starts a new run for each case, so neither the hit points nor the cooldown of the case
    // before carries over.
    GameEngine& engine = start();
    const InstanceRef stack = hold("U.potion", 2);
    ASSERT_EQ(use(stack), Err::OK);
    EXPECT_EQ(hp(), c.hp_after);
    EXPECT_EQ(stack->quantity, c.quantity_after);
    EXPECT_EQ(item_facts(), c.facts);
    EXPECT_EQ(fact_data(GameFact::ITEM_USED)["consumed"], Value(2 - c.quantity_after));
    // No spin has begun, so the clock stands at 0 and the potion is ready at 2.
    EXPECT_EQ(engine.state.item_ready_at["U.potion"], Value(2));  // the cooldown starts in every case
  }
}

TEST_F(ItemUses, CooldownRulesChangeTheWait) {
  struct Case {
    double added;
    int64_t ready_at;
  };
  // The ceiling of 3.5; an endless cooldown is held far from overflowing.
  for (Case c : {Case{1.5, 4}, Case{std::numeric_limits<double>::infinity(), 1'000'000'000'000'000}}) {
    SCOPED_TRACE(c.added);
    // The term is added to the potion's own 2 turns: 2 + 1.5 = 3.5, which is rounded up to 4. An
    // infinite term cannot be turned into an integer, so the wait is held at a large finite
    // number.
    cooldown_rules = {RuleAdjustment::term(ValueModifier::flat("item_cooldown", c.added))};
    GameEngine& engine = start();
    const InstanceRef stack = hold("U.potion", 2);
    ASSERT_EQ(use(stack), Err::OK);
    EXPECT_EQ(engine.state.item_ready_at["U.potion"], Value(c.ready_at));
    EXPECT_EQ(ItemUseController::availability(engine, stack->uid), Err::UNAVAILABLE);
  }
}

TEST_F(ItemUses, TheBaseRecoveryJoinsTheFirstRecoveryOfItsResource) {
  auto use = std::make_shared<ItemUse>();
  use->actor_id = "player";
  use->item_id = "U.potion";
  use->item_uid = "i00000007";
  use->metadata = Dict{{"base_price", 40}};
  use->base_hp = 30;
  EffectList potion_dose{RuleEffect::resource_change(ResourceRequest(250, "hp", "player")),
                         RuleEffect::resource_change(ResourceRequest(250, "hp", "player"))};
  // Changes the list in place. The dose has two hp recoveries and the base of 30 goes to the first
  // alone: 280 and 250.
  ItemUse::prepare_effects(use, potion_dose);
  ASSERT_EQ(potion_dose.size(), 2u);
  EXPECT_EQ(potion_dose[0]->resource_request->amount, 280);
  EXPECT_EQ(potion_dose[1]->resource_request->amount, 250);  // once per resource

  EffectList mana_dose{RuleEffect::resource_change(ResourceRequest(20, "mp", "player"))};
  // The same use prepared the dose before, and its base applies afresh here. This dose has no hp
  // recovery to join, so a request for 30 hp is appended after the mana.
  ItemUse::prepare_effects(use, mana_dose);
  ASSERT_EQ(mana_dose.size(), 2u);
  const ResourceRequest& appended = *mana_dose[1]->resource_request;
  EXPECT_EQ(appended.resource, Id("hp"));
  EXPECT_EQ(appended.amount, 30);
  // The appended effect must carry the same marks as the one the item made, or its recovery could
  // not be traced back to this use.
  for (const EffectRef& effect : mana_dose) {
    EXPECT_EQ(effect->item_use, use);
    EXPECT_EQ(effect->resource_request->reason, Id("consumable"));
    EXPECT_EQ(effect->resource_request->details["item_uid"], Value("i00000007"));
    EXPECT_EQ(effect->resource_request->details["base_price"], Value(40));
  }
  ResourceResult result;
  result.actual = 12;
  // What counts is the actual amount, 12, not the 30 or the 5 that were asked for. The resource of
  // the request decides which total it is added to.
  use->record(appended, result);
  use->record(ResourceRequest(5, "mp", "player"), result);
  EXPECT_EQ(use->hp_recovered, 12);
  EXPECT_EQ(use->mp_recovered, 12);
}

TEST_F(ItemUses, TheLastUnitLeavesAtOnceAndTheRunAfterTheUse) {
  GameEngine& engine = start();
  const InstanceRef last = hold("U.potion");
  // Starts as true so that the check below also fails if the dose never runs.
  bool owned_during_dose = true;
  potion->dose = [&](const RuleContext&) {
    // The last unit has left the item order before its dose runs, but the instance still exists.
    // It is removed from the run only once the use is over, and the test's own pointer keeps it
    // readable until then.
    owned_during_dose = last->location == ContentInstance::Location::OWNED;
    EXPECT_TRUE(engine.state.item_order.empty());
    return EffectList{};
  };
  ASSERT_EQ(use(last), Err::OK);
  EXPECT_FALSE(owned_during_dose);
  EXPECT_EQ(engine.state.find_instance(last->uid), nullptr);
}

TEST_F(ItemUses, AUserWhoDiesMidUseTakesNoFurtherDose) {
  // Two more than the usual one makes three doses, so there are two left to skip when the first
  // one kills the user.
  use_rules = {RuleAdjustment::term(ValueModifier::flat("item_effect_count", 2))};
  GameEngine& engine = start();
  int doses = 0;
  potion->dose = [&](const RuleContext&) {
    ++doses;
    engine.state.player().alive = false;
    return EffectList{};
  };
  const InstanceRef stack = hold("U.potion", 2);
  ASSERT_EQ(use(stack), Err::OK);
  EXPECT_EQ(doses, 1);
  EXPECT_EQ(stack->quantity, 1);
  // The unit was spent before the first dose and is not given back. The dose that was under way is
  // still reported as completed, but no item_use_finished follows.
  EXPECT_EQ(item_facts(),
            (std::vector<std::string>{"item_used:0", "item_consumed:0", "item_dose_completed:1"}));
}

TEST_F(ItemUses, AStatusForTheNextItemChangesAndIsSpentOnlyByUsesItAppliesTo) {
  fixtures::ScriptedStatus& blessing = f.status("S.blessing");
  blessing.consume = StatusDefinition::Consume::NEXT_ITEM;
  // The scope is compared with the recovery_resources an item declares, not with what its dose
  // turns out to restore.
  blessing.scope.set("recovery_resources", Array{"hp"});
  blessing.listened_phases = {Phase::ITEM_USE};
  blessing.on_before = [](Phase, const AdjustmentContext&) {
    return RuleAdjustments{RuleAdjustment::term(ValueModifier::flat("item_hp_base", 30))};
  };
  GameEngine& engine = start();
  StatusRef status = f.apply_status("S.blessing");
  status->charges = 2;
  engine.rebuild();
  ASSERT_EQ(use(hold("U.elixir")), Err::OK);  // restores nothing: neither sees nor spends it
  // The elixir declares no recovery resource, so the status passes it by, although its default
  // dose still restores 50.
  EXPECT_EQ(hp(), 150);
  EXPECT_EQ(status->charges, 2);
  ASSERT_EQ(use(hold("U.potion")), Err::OK);
  // The potion declares hp and matches: 150 + 50 + 30 = 230, and one of the two charges is spent.
  EXPECT_EQ(hp(), 230);
  EXPECT_EQ(status->charges, 1);
}

TEST_F(ItemUses, TheEnemyOfADuelUsesItsItemsInItsTurnAndThenGoesOn) {
  int player_heard = 0;
  f.scripted("T.ears", {GameFact::ITEM_USED, GameFact::ITEM_USE_FINISHED}).on_react =
      [&](const GameFact&, const RuleContext&) {
        ++player_heard;
        return EffectList{};
      };
  GameEngine& engine = start();
  f.own("T.ears");
  ActorState& enemy = f.add_enemy();
  fixtures::EngineFixture::stand(enemy, 100, 10);
  // Set below the 100 given by stand(), so there is room for the whole recovery: 10 + 50 = 60.
  enemy.hp = 10;
  const InstanceRef draught = hold("U.potion", 2, "enemy");
  potion->dose = [](const RuleContext&) {
    return EffectList{RuleEffect::resource_change(ResourceRequest(50, "hp", "enemy"))};
  };
  f.start_battle(true);
  engine.state.battle.phase = BattleState::Phase::RESOLVING;
  // The enemy's cooldowns count its own actions. The first one begins here, so with a cooldown of
  // 2 the draught is ready at 3.
  engine.state.clock.begin(Unit::ENEMY_ACTION);
  std::vector<std::string> order;
  // The enemy's use happens inside a running command, so the test opens one and asks from a task,
  // which f.run() then carries out.
  ASSERT_EQ(engine.start_command(), Err::OK);
  engine.push_task([&] {
    EXPECT_EQ(ItemUseController::enemy_use(engine, draught->uid,
                                           [&] {
                                             order.push_back("continued");
                                             // The continuation must come after the whole use: by
                                             // now the finishing fact is already there.
                                             EXPECT_FALSE(fact_data(GameFact::ITEM_USE_FINISHED).is_null());
                                           }),
              Err::OK);
  });
  f.run();
  EXPECT_EQ(order, std::vector<std::string>{"continued"});
  EXPECT_EQ(engine.state.actor("enemy").hp, 60);
  EXPECT_EQ(engine.state.battle.enemy_items_used, 1);
  EXPECT_EQ(engine.state.battle.enemy_item_ready_at.get("U.potion"), 3);
  EXPECT_TRUE(engine.state.item_ready_at.empty());  // the player's cooldowns are its own
  EXPECT_EQ(player_heard, 0);                       // the item facts reach the user's own rules only
  // A unit is left, but the enemy's clock still stands at 1 and the draught is ready only at 3.
  EXPECT_EQ(ItemUseController::enemy_use(engine, draught->uid, nullptr), Err::UNAVAILABLE);
}

TEST_F(ItemUses, ItemsUsedOnClaimAreUsedOneUnitAtATime) {
  GameEngine& engine = start();
  ASSERT_EQ(f.command({RuleEffect::acquire_item("U.elixir", 2)}), Err::OK);
  ASSERT_EQ(engine.state.rewards.size(), 1u);
  const std::string reward = engine.state.rewards[0].uid;
  // An ASSERT inside the lambda leaves only the lambda, so the checks after a failed claim still
  // run.
  auto claim = [&] {
    ASSERT_EQ(RewardController::claim(engine, reward), Err::OK);
    f.run();
  };
  claim();
  EXPECT_EQ(hp(), 150);
  ASSERT_EQ(engine.state.rewards.size(), 1u);
  // Claiming takes one unit and uses it. The reward stays, unclaimed, with the other unit, and
  // disappears with the second claim.
  EXPECT_EQ(engine.state.rewards[0].quantity, 1);
  EXPECT_FALSE(engine.state.rewards[0].is_claimed());
  EXPECT_EQ(engine.state.history.acquisitions["U.elixir"], Value(1));
  EXPECT_TRUE(engine.state.item_order.empty());  // never stored
  claim();
  EXPECT_EQ(hp(), 200);
  EXPECT_TRUE(engine.state.rewards.empty());
  EXPECT_EQ(engine.state.history.acquisitions["U.elixir"], Value(2));  // a second instance
  for (const InstanceRef& instance : engine.state.instances)
    EXPECT_NE(instance->definition_id, Id("U.elixir"));
}

TEST_F(ItemUses, AWaivedClaimKeepsItsInstanceForTheNextClaim) {
  // With the unit waived, a use does not spend the claimed instance.
  use_rules = {RuleAdjustment::free_resource("item")};
  GameEngine& engine = start();
  ASSERT_EQ(f.command({RuleEffect::acquire_item("U.elixir", 1)}), Err::OK);
  const std::string reward = engine.state.rewards[0].uid;
  // The second claim uses the instance the first one made: the hit points rise twice, from 100 to
  // 200, while the history counts a single acquisition.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(RewardController::claim(engine, reward), Err::OK);
    f.run();
  }
  EXPECT_EQ(hp(), 200);
  ASSERT_EQ(engine.state.rewards.size(), 1u);
  EXPECT_TRUE(engine.state.rewards[0].is_claimed());
  EXPECT_EQ(engine.state.history.acquisitions["U.elixir"], Value(1));
  EXPECT_EQ(engine.state.find_instance(engine.state.rewards[0].claimed_uid)->location,
            ContentInstance::Location::CLAIMED);
}

TEST_F(ItemUses, TheUseCommandTakesTheItemAndAnEmptyOrChosenTarget) {
  GameEngine& engine = start();
  const InstanceRef stack = hold("U.potion", 2);
  const auto table = CommandTable::standard();
  auto send = [&](Array args) {
    return GameCommand::execute(engine, GameCommand::make("use", std::move(args)), *table).error;
  };
  // An empty target is the form for an item that acts on no equipment.
  ASSERT_EQ(send({stack->uid, ""}), Err::OK);
  f.run();
  EXPECT_EQ(stack->quantity, 1);
  EXPECT_EQ(send({"i99999999", ""}), Err::INVALID_PARAMETER);
  // The target may also be left out. The answer is about the cooldown, not the parameters, so the
  // shorter form was accepted as a command.
  EXPECT_EQ(send({stack->uid}), Err::UNAVAILABLE);  // cooling down
  // The potion was the last thing to be owned, so it is the last entry of the view.
  EXPECT_EQ(engine.view()["owned"].as_array().back()["use_available"], Value(false));
}

TEST_F(ItemUses, InBattleAPotionIsUsedBetweenSpins) {
  f.content.define<ActionDefinition>("U.wait");
  // Without this the second use would have to wait two spins, and only one is played between the
  // uses.
  potion->cooldown_turns = 0;
  GameEngine& engine = start();
  fixtures::EngineFixture::stand(f.add_enemy(), 500, 10);
  f.own("U.wait");
  // Gives the spin an action that does nothing of its own, so the potions account for the change
  // in hit points.
  engine.state.loadout = {"U.wait"};
  const InstanceRef stack = hold("U.potion", 3);
  f.start_battle();
  engine.rebuild();
  ASSERT_EQ(use(stack), Err::OK);
  ASSERT_EQ(engine.spin(), Err::OK);
  f.run();
  ASSERT_EQ(engine.error_message, "");
  // The spin has to be fully resolved first, since the player's items are refused while the battle
  // is resolving.
  ASSERT_EQ(engine.state.battle.phase, BattleState::Phase::READY);
  ASSERT_EQ(use(stack), Err::OK);
  EXPECT_EQ(stack->quantity, 1);
  // Two potions of 50 on top of 100. The count of items used also runs on across the spin, as it
  // belongs to the battle.
  EXPECT_EQ(hp(), 200);
  EXPECT_EQ(engine.state.battle.items_used, 2);
  EXPECT_EQ(fact_data(GameFact::ITEM_USED)["first_battle_use"], Value(false));
}

}  // namespace
}  // namespace wf
