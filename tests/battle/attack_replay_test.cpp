/*
 * Has a target evade an attack, lets a reaction launch it again, and checks that second launch by
 * its facts, hit points, gold, random draws and saved state. A ReplayBattle scripts the evading
 * and the retrying talent in its constructor; a test then sets its fields, adds a payment, a
 * damage ratio or an action, and calls start(), which creates the actors and hands out what the
 * flags ask for. After that command() or pump_through() runs one effect, and facts() reads what it
 * published.
 */
#include "battle/attack_replay.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/engine_fixture.h"
#include "model/definitions/action_definition.h"
#include "platform/rng.h"
#include "platform/value_codec.h"
#include "support/checkpoint_check.h"
#include "support/fact_log.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using Phase = RuleAdjustment::Phase;

struct ReplayedAction : ActionDefinition {
  std::function<ActionSteps(const ActionContext&)> on_steps;
  ActionSteps steps(const ActionContext& context) const override {
    // Calling an empty std::function throws std::bad_function_call, so an action whose test set no
    // callback answers with no steps instead.
    return on_steps ? on_steps(context) : ActionSteps();
  }
};

// The player (100 hp, 1000 gold) against an enemy of 500 hp in a battle in
// its READY phase. The enemy evades the first `evasions` attacks for sure; the
// player's talent "T.retry" answers each evaded attack with a retry of
// `factor` while `retries` last, after the effects of `before_retry`.
struct ReplayBattle {
  // The callback captures its own handle on the counter, so the count it lowers is the one the
  // member shows, and it stays valid for as long as the scripted talent does.
  explicit ReplayBattle(int evasions = 1) : dodges(std::make_shared<int>(evasions)) {
    f.scripted("T.dodge", {}, {Phase::ATTACK}).on_before = [dodges = dodges](Phase,
                                                                             const AdjustmentContext&) {
      if (*dodges <= 0) return RuleAdjustments{};
      // An evasion is spent per ATTACK question. With 2 the first attack leaves 1 and the replay
      // leaves 0, so both miss; with 1 the replay finds 0 and meets no sure evasion.
      --*dodges;
      return RuleAdjustments{RuleAdjustment::guarantee_evade()};
    };
    // The callback holds this pointer, so a ReplayBattle must stay where it was built while its
    // engine runs. In return it reads factor, retries and before_retry at the moment of the
    // reaction, so a test may set them after construction.
    f.scripted("T.retry", {GameFact::ATTACK_RESOLVED}).on_react = [this](const GameFact& fact,
                                                                         const RuleContext&) {
      EffectList effects;
      if (!fact.attack_replay || retries <= 0) return effects;
      // Counted down before the retry is returned: if the replay is evaded as well, its own fact
      // finds 0 here and the chain of retries ends.
      --retries;
      // The extra effects stand ahead of the retry in the list, which lets a kill placed here
      // settle before the relaunch looks at its target.
      effects = before_retry;
      effects.push_back(RuleEffect::retry_attack(fact, factor));
      return effects;
    };
  }
  ReplayedAction& action() { return f.content.define<ReplayedAction>("A"); }
  GameEngine& start() {
    GameEngine& engine = f.start(5);
    EngineFixture::stand(engine.state.player(), 100, 40);
    EngineFixture::stand(f.add_enemy(), 500, 50);
    engine.state.player().gold = 1000;
    f.start_battle();
    // Ownership comes after add_enemy(), because "enemy" has to exist to own anything. A flag set
    // here needs its content defined beforehand: add_payment(), scale_executions() and
    // replayed_strike() do both, while a test that sets reserved defines "S.reserved" itself.
    f.own("T.dodge", "enemy");
    f.own("T.retry", "player");
    if (owns_action) f.own("A", "player");
    if (pays) f.own("T.pay", "player");
    if (scales) f.own("T.ratio", "player");
    if (reserved) f.apply_status("S.reserved")->charges = 3;
    engine.rebuild();
    return engine;
  }
  // Pays 1% of the player's gold for twice as much damage.
  void add_payment() {
    // Of 1000 gold the payment takes 10, and 10 at a factor of 2 adds 20 to the base, so an attack
    // of 100 starts from 120.
    f.scripted("T.pay", {}, {Phase::ATTACK}).on_before = [](Phase, const AdjustmentContext&) {
      return RuleAdjustments{RuleAdjustment::spend_for_damage("gold", 0.01, 2.0)};
    };
    pays = true;
  }
  // The player's executions deal damage of the given ratio.
  void scale_executions(double ratio) {
    f.scripted("T.ratio", {}, {Phase::EXECUTION}).on_before = [ratio](Phase, const AdjustmentContext&) {
      return RuleAdjustments{RuleAdjustment::execution_damage(ratio)};
    };
    scales = true;
  }
  // The effect's command one task at a time; the run state round-trips after each.
  void pump_through(const EffectRef& effect) {
    GameEngine& engine = f.engine();
    ASSERT_EQ(engine.start_command(), Err::OK);
    engine.push_task([&engine, effect] { engine.enqueue({effect}); });
    // The bound of 1000 keeps a queue that refills itself from hanging the test.
    for (int steps = 1; engine.is_busy() && steps < 1000; ++steps) {
      engine.pump(1);
      GameState copy;
      ASSERT_EQ(GameState::from_record(engine.state.to_record(), copy), Err::OK);
      // Comparing the encoded bytes after a single task pins a field lost in saving to the task
      // that wrote it.
      ASSERT_EQ(encode_value(copy.to_record()), encode_value(engine.state.to_record()))
          << "after task " << steps;
    }
    ASSERT_EQ(engine.error_message, "");
    EXPECT_TRUE(checkpoint_round_trips(engine));
  }
  void command(const EffectRef& effect) {
    ASSERT_EQ(f.command({effect}), Err::OK);
    ASSERT_EQ(f.engine().error_message, "");
    EXPECT_TRUE(checkpoint_round_trips(f.engine()));
  }
  std::vector<FactRef> facts(Id kind) { return facts_of_kind(f.engine(), kind); }
  ActorState& actor(Id id) { return f.engine().state.actor(id); }

  EngineFixture f;
  std::shared_ptr<int> dodges;
  int retries = 1;
  double factor = 2.0;
  EffectList before_retry;
  bool owns_action = false;
  bool pays = false;
  bool scales = false;
  bool reserved = false;  // the player has "S.reserved" with 3 charges
};

// One attack step, whose callback notes whether it hit and answers a hit with
// settled damage of `settled`.
void replayed_strike(ReplayBattle& b, std::shared_ptr<std::vector<bool>> seen, double settled = 0) {
  // Has to run before start(), which reads this flag to give the player the action.
  b.owns_action = true;
  b.action().on_steps = [seen, settled](const ActionContext&) {
    return ActionSteps{ActionStep::attack([](const ActionContext&) { return AttackRequest(100); },
                                          [seen, settled](ActionContext&, const AttackResult& result) {
                                            seen->push_back(result.hit);
                                            if (!result.hit || settled == 0) return EffectList{};
                                            return EffectList{RuleEffect::settled_damage(
                                                settled, AttackRequest::DamageType::TRUE_DAMAGE, "after",
                                                "player", "enemy")};
                                          })};
  };
}

bool has_replay_term(const Dict& resolved, double amount) {
  const Value* calculation = resolved.find("calculation");
  if (!calculation || !calculation->is_dict()) return false;
  // The term must match by key and by exact amount, so a replay at another factor does not pass
  // for the expected one.
  for (const Value& term : calculation->as_dict().at("terms").as_array())
    if (term.as_dict().at("key") == Value("attack_replay") && term.as_dict().at("amount") == Value(amount))
      return true;
  return false;
}

TEST(AttackReplays, AnEvadedAttackIsRelaunchedUnevadableFromItsBaseWithoutPaying) {
  ReplayBattle b;
  b.add_payment();
  GameEngine& engine = b.start();
  Rng expected = engine.rng;
  b.command(RuleEffect::damage(AttackRequest(100), "player", "enemy"));

  const auto resolved = b.facts(GameFact::ATTACK_RESOLVED);
  ASSERT_EQ(resolved.size(), 2u);
  EXPECT_EQ(resolved[0]->data.at("evaded"), Value(true));
  EXPECT_EQ(resolved[1]->data.at("evaded"), Value(false));
  EXPECT_DOUBLE_EQ(resolved[1]->data.at("base").as_real(), 120);  // 100 and the bonus of 20
  EXPECT_TRUE(has_replay_term(resolved[1]->data, 2.0));
  // The replay takes the base of 120 twice, 240, and 500 - 240 leaves 260. A second payment would
  // have raised the base further and taken more gold.
  EXPECT_DOUBLE_EQ(b.actor("enemy").hp, 260);
  EXPECT_DOUBLE_EQ(b.actor("player").gold, 990);  // paid once, by the first launch
  EXPECT_EQ(b.facts(GameFact::COST_PAID).size(), 1u);
  // A sure evasion draws nothing; the replay draws its critical roll and no evasion roll.
  expected.random_real();
  EXPECT_EQ(engine.rng.state(), expected.state());
}

TEST(AttackReplays, WhatTheReplayMeetsDecidesItsOutcome) {
  struct Case {
    const char* name;
    int evasions;
    bool kill_first;
    double factor;
    size_t resolved;  // "attack_resolved" facts
    bool last_evaded;
    double enemy_hp;
  };
  const Case cases[] = {
      {"half damage", 1, false, 0.5, 2, false, 450},
      {"target died before the retry", 1, true, 2.0, 1, true, 0},
      {"a sure evasion still stops it", 2, false, 2.0, 2, true, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReplayBattle b(c.evasions);
    // The three outcomes: a factor of 0.5 takes 50 and leaves 450; a target killed beforehand gets
    // no second attack_resolved fact; a second sure evasion publishes one but leaves all 500 hit
    // points.
    b.factor = c.factor;
    if (c.kill_first)
      b.before_retry = {RuleEffect::settled_damage(1000, AttackRequest::DamageType::TRUE_DAMAGE, "kill",
                                                   "player", "enemy")};
    b.start();
    b.command(RuleEffect::damage(AttackRequest(100), "player", "enemy"));
    const auto resolved = b.facts(GameFact::ATTACK_RESOLVED);
    ASSERT_EQ(resolved.size(), c.resolved);
    EXPECT_EQ(resolved.back()->data.at("evaded"), Value(c.last_evaded));
    // The killing blow of 1000 exceeds the 500 hit points, so the value is raised to 0 and the
    // case does not depend on how far below zero an overkill is stored.
    EXPECT_DOUBLE_EQ(std::max(0.0, b.actor("enemy").hp), c.enemy_hp);
  }
}

TEST(AttackReplays, AReplayedStepIsRecordedInItsExecutionAndRunsItsCallbackAgain) {
  ReplayBattle b;
  auto seen = std::make_shared<std::vector<bool>>();
  replayed_strike(b, seen, 7);
  b.scale_executions(1.5);
  b.start();
  b.pump_through(RuleEffect::execute("A", "player", "enemy"));

  // The retry reacts to the evaded attack's own fact, so the replay's callback
  // runs before the one of the attack it relaunches.
  EXPECT_EQ(*seen, (std::vector<bool>{true, false}));
  const auto resolved = b.facts(GameFact::ATTACK_RESOLVED);
  ASSERT_EQ(resolved.size(), 2u);
  EXPECT_EQ(resolved[1]->data.at("execution_id"), resolved[0]->data.at("execution_id"));
  EXPECT_EQ(resolved[1]->data.at("attack_index"), Value(1));
  const auto finished = b.facts(GameFact::ACTION_FINISHED);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0]->data.at("attack_count"), Value(2));
  EXPECT_EQ(finished[0]->data.at("hits"), Value(1));
  // 100, twice, at the execution's ratio of 1.5, and the callback's 7
  EXPECT_DOUBLE_EQ(finished[0]->data.at("damage").as_real(), 307);
  // The ratio of 1.5 applies to the replayed 200 but not to the settled 7 of the callback: 300 + 7
  // = 307 of 500.
  EXPECT_DOUBLE_EQ(b.actor("enemy").hp, 193);
}

TEST(AttackReplays, AReplayFindsTheFirstAttackOfItsExecutionSpentAndTheFirstHitNot) {
  using Consume = StatusDefinition::Consume;
  // Both modes end at 2 of 3 charges for different reasons. FIRST_ATTACK is spent by the evaded
  // launch, and the replay is no longer first; FIRST_HIT passes over the miss and is spent by the
  // replay.
  for (Consume consume : {Consume::FIRST_ATTACK, Consume::FIRST_HIT}) {
    SCOPED_TRACE(static_cast<int>(consume));
    ReplayBattle b;
    b.f.status("S.reserved").consume = consume;
    b.reserved = true;
    replayed_strike(b, std::make_shared<std::vector<bool>>());
    b.start();
    b.command(RuleEffect::execute("A", "player", "enemy"));
    const auto& effects = b.actor("player").effects;
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->charges, 2);
  }
}

}  // namespace
}  // namespace wf
