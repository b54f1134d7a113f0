// What a content source asks for that the run cannot do now comes to nothing
// (or to the nearest sound amount), with one log line naming the source's
// definition; the run goes on and round-trips.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "fixtures/engine_fixture.h"
#include "model/definitions/action_definition.h"
#include "model/records/attack_request.h"
#include "support/checkpoint_check.h"

namespace wf {
namespace {

// A player of 100 hp who owns the talent T.source, whose reactions the
// effects are made as, and the action A.jab; with `battle` a READY battle
// against an enemy of 100 hp.
struct StopRig {
  explicit StopRig(bool battle) {
    f.scripted("T.source");
    f.content.define<ActionDefinition>("A.jab");
    GameEngine& engine = f.start();
    fixtures::EngineFixture::stand(engine.state.player(), 100, 10);
    if (battle) {
      fixtures::EngineFixture::stand(f.add_enemy(), 100, 10);
      f.start_battle();
    }
    source = f.own("T.source");
    jab = f.own("A.jab");
    engine.rebuild();
  }
  // The effects as the talent's reaction, run to the end.
  void react(const EffectList& effects) {
    GameEngine& engine = f.engine();
    ASSERT_EQ(engine.start_command(), Err::OK);
    GameEngine::assign_origin(effects, source->uid, Id("player"), {});
    engine.enqueue(effects);
    f.run();
    ASSERT_EQ(engine.error_message, "");
    EXPECT_TRUE(checkpoint_round_trips(engine));
  }
  fixtures::EngineFixture f;
  InstanceRef source, jab;
};

TEST(PassedOver, WhatTheRunCannotDoNowChangesNothingAndIsLoggedOnceWithItsSource) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    bool battle;
    std::function<EffectList(StopRig&)> effects;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"an enemy departure outside a battle", false,
       [](StopRig&) { return EffectList{RuleEffect::enemy_departure()}; },
       "An enemy departure outside a battle"},
      {"a departure outside a battle", false,
       [](StopRig&) { return EffectList{RuleEffect::actor_departure("player")}; },
       "A departure outside a battle: player"},
      {"an action no longer held", true,
       [](StopRig& rig) {
         std::erase(rig.f.engine().state.instances.edit(), rig.jab);
         rig.f.engine().rebuild();
         return EffectList{RuleEffect::execute_triggered("A.jab", "player", "enemy")};
       },
       "player does not hold the action A.jab"},
      {"a life restoration to nothing", false, [](StopRig&) { return EffectList{RuleEffect::restore_hp(0)}; },
       "A life restoration to 0"},
      {"a life restoration below nothing", false,
       [](StopRig&) { return EffectList{RuleEffect::restore_hp(-5)}; }, "A life restoration to -5"},
      {"a life restoration to no number", false,
       [nan](StopRig&) { return EffectList{RuleEffect::restore_hp(nan)}; }, "A life restoration to nan"},
      {"damage to an enemy outside a battle", false,
       [](StopRig&) { return EffectList{RuleEffect::damage(AttackRequest(10), "player", "enemy")}; },
       "DAMAGE for enemy, who is not in the run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StopRig rig(c.battle);
    rig.f.engine().state.player().hp = 60;
    const EffectList effects = c.effects(rig);
    const Value before = rig.f.engine().state.to_record();
    rig.react(effects);
    EXPECT_TRUE(identical(rig.f.engine().state.to_record(), before));
    EXPECT_EQ(rig.f.passed_over, std::vector<std::string>{"Passed over (T.source): " + std::string(c.line)});
  }
}

// An amount written past the request's constructor is clamped as the
// constructor clamps: no number is the largest hit, below nothing is none.
TEST(PassedOver, ANonFiniteOrNegativeAttackAmountIsClamped) {
  struct Case {
    double amount;
    double enemy_hp;
    const char* line;
  };
  const double inf = std::numeric_limits<double>::infinity();
  for (const Case& c :
       {Case{std::numeric_limits<double>::quiet_NaN(), 0, "An attack amount of nan clamped"},
        Case{inf, 0, "An attack amount of inf clamped"}, Case{-inf, 100, "An attack amount of -inf clamped"},
        Case{-3, 100, "An attack amount of -3 clamped"}}) {
    SCOPED_TRACE(c.line);
    StopRig rig(true);
    AttackRequest request(0.0, AttackRequest::DamageType::TRUE_DAMAGE);
    request.amount = c.amount;
    request.can_evade = false;
    rig.react({RuleEffect::damage(request, "player", "enemy")});
    EXPECT_EQ(std::max(0.0, rig.f.engine().state.actor("enemy").hp), c.enemy_hp);
    EXPECT_EQ(rig.f.passed_over, std::vector<std::string>{std::string("Passed over (T.source): ") + c.line});
  }
}

}  // namespace
}  // namespace wf
