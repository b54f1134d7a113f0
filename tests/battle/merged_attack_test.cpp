#include "battle/merged_attack.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "fixtures/engine_fixture.h"
#include "model/definitions/action_definition.h"
#include "support/checkpoint_check.h"
#include "support/fact_log.h"

namespace wf {
namespace {

using fixtures::EngineFixture;
using Phase = RuleAdjustment::Phase;
using Type = AttackRequest::DamageType;

struct MergingAction : ActionDefinition {
  std::function<ActionSteps(const ActionContext&)> on_steps;
  ActionSteps steps(const ActionContext& context) const override { return on_steps(context); }
};

struct MergedPart {
  double amount;
  Type type = Type::PHYSICAL;
};

// The player (100 hp, standing at `player_hp`) runs "M", whose attack steps
// are `parts`, against an enemy of 2000 hp; the talent "T.merge" merges the
// execution's attacks with `bonus`. Each part's callback notes its index and
// whether it hit. The enemy evades the first `evasions` attacks asked of it.
struct MergedBattle {
  GameEngine& start() {
    auto& action = f.content.define<MergingAction>("M");
    action.on_steps = [this](const ActionContext&) {
      ActionSteps steps;
      for (size_t i = 0; i < parts.size(); ++i) {
        const MergedPart part = parts[i];
        const bool crit = critical;
        steps.push_back(ActionStep::attack(
            [part, crit](const ActionContext&) {
              AttackRequest request(part.amount, part.type);
              request.can_evade = true;
              request.guaranteed_critical = crit;
              return request;
            },
            [this, i](ActionContext&, const AttackResult& result) {
              callbacks.push_back({static_cast<int>(i), result.hit, result.hp_loss});
              return EffectList{};
            }));
        if (i == 0 && kill_after_first)
          steps.push_back(ActionStep::effects([](const ActionContext&) {
            return EffectList{RuleEffect::settled_damage(5000, Type::TRUE_DAMAGE, "kill", "player", "enemy")};
          }));
        if (i == 0 && !between.empty())
          steps.push_back(ActionStep::effects([this](const ActionContext&) { return between; }));
      }
      return steps;
    };
    f.scripted("T.merge", {}, {Phase::EXECUTION}).on_before = [this](Phase, const AdjustmentContext&) {
      return merge ? RuleAdjustments{RuleAdjustment::merge_attacks(bonus)} : RuleAdjustments{};
    };
    f.status("S.guard").consume = StatusDefinition::Consume::NEXT_DIRECT_DAMAGE;
    f.status("S.first").consume = StatusDefinition::Consume::FIRST_ATTACK;
    f.scripted("T.evade", {}, {Phase::ATTACK}).on_before = [this](Phase, const AdjustmentContext&) {
      if (evasions <= 0) return RuleAdjustments{};
      --evasions;
      return RuleAdjustments{RuleAdjustment::guarantee_evade()};
    };
    f.scripted("T.retry", {GameFact::ATTACK_RESOLVED}).on_react = [this](const GameFact& fact,
                                                                         const RuleContext&) {
      if (!fact.attack_replay || retries <= 0) return EffectList{};
      --retries;
      return EffectList{RuleEffect::retry_attack(fact, 1.0)};
    };
    GameEngine& engine = f.start(3);
    EngineFixture::stand(engine.state.player(), 100, 40);
    EngineFixture::stand(f.add_enemy(), 2000, 50);
    engine.state.player().hp = player_hp;
    f.start_battle();
    for (Id id : {"M", "T.merge", "T.retry"}) f.own(id, "player");
    f.own("T.evade", "enemy");
    if (statuses) {
      f.apply_status("S.guard", "enemy")->charges = 3;
      f.apply_status("S.first", "player")->charges = 3;
    }
    StatSheet& player = engine.state.player().stats;
    player.base.set("crit_multiplier", 1.5);
    player.base.set("physical_lifesteal", physical_lifesteal);
    StatSheet& enemy = engine.state.actor("enemy").stats;
    enemy.base.set("physical_block_flat", physical_block);
    enemy.base.set("magical_block_flat", magical_block);
    engine.rebuild();
    return engine;
  }
  void execute() {
    ASSERT_EQ(f.command({RuleEffect::execute("M", "player", "enemy")}), Err::OK);
    ASSERT_EQ(f.engine().error_message, "");
    EXPECT_TRUE(checkpoint_round_trips(f.engine()));
  }
  std::vector<FactRef> facts(Id kind) { return facts_of_kind(f.engine(), kind); }
  double lost() { return 2000 - f.engine().state.actor("enemy").hp; }

  struct Callback {
    int part;
    bool hit;
    double hp_loss;
  };
  EngineFixture f;
  std::vector<MergedPart> parts;
  double bonus = 0;
  bool critical = false;
  int evasions = 0;
  int retries = 0;
  bool kill_after_first = false;
  EffectList between;  // the effects of a step between the first two parts
  bool merge = true;
  bool statuses =
      false;  // the enemy's "S.guard" (next direct damage) and the player's "S.first" (first attack), 3
              // charges each  // an effects step between the first two parts kills the enemy
  double physical_block = 0, magical_block = 0, physical_lifesteal = 0, player_hp = 100;
  std::vector<Callback> callbacks;
};

double component(const FactRef& fact, size_t index, const char* key) {
  return fact->data.at("components").as_array().at(index).as_dict().at(key).as_real();
}

TEST(MergedAttacks, ThePartsLandAsOneHitSharedBackByTheirDamage) {
  struct Case {
    const char* name;
    std::vector<MergedPart> parts;
    double physical_block, magical_block;
    bool first_evaded;
    double lost;
    std::vector<double> shares;  // each part's hp loss
    double healed;               // by half the physical share
  };
  const Case cases[] = {
      // One part: its flat block is taken by the group, after the reduction power.
      {"one part", {{100}}, 30, 0, false, 70, {70}, 35},
      // 0.25 x 50 + 0.75 x 10 = 20 taken once, not 60.
      {"flat block by shares", {{100}, {300, Type::MAGICAL}}, 50, 10, false, 380, {95, 285}, 47.5},
      {"first part evaded", {{100}, {200}}, 0, 0, true, 0, {0, 0}, 0},
      {"no damage", {{0}, {0}}, 20, 0, false, 0, {0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MergedBattle b;
    b.parts = c.parts;
    b.physical_block = c.physical_block;
    b.magical_block = c.magical_block;
    b.evasions = c.first_evaded ? 1 : 0;
    b.physical_lifesteal = 0.5;
    b.player_hp = 10;
    b.start();
    b.execute();
    EXPECT_DOUBLE_EQ(b.lost(), c.lost);
    const auto resolved = b.facts(GameFact::ATTACK_RESOLVED);
    ASSERT_EQ(resolved.size(), 1u);
    EXPECT_EQ(resolved[0]->data.at("merged_attack"), Value(true));
    EXPECT_EQ(resolved[0]->data.at("evaded"), Value(c.first_evaded));
    ASSERT_EQ(resolved[0]->data.at("components").as_array().size(), c.parts.size());
    // The callbacks run after lifesteal, in part order, with the parts' shares.
    ASSERT_EQ(b.callbacks.size(), c.parts.size());
    for (size_t i = 0; i < c.parts.size(); ++i) {
      EXPECT_EQ(b.callbacks[i].part, static_cast<int>(i));
      EXPECT_EQ(b.callbacks[i].hit, !c.first_evaded);
      EXPECT_DOUBLE_EQ(b.callbacks[i].hp_loss, c.shares[i]);
      EXPECT_DOUBLE_EQ(component(resolved[0], i, "hp_loss"), c.shares[i]);
    }
    // Each part steals by its own damage type: only the physical ones here.
    EXPECT_DOUBLE_EQ(b.f.engine().state.player().hp, 10 + c.healed);
    const auto finished = b.facts(GameFact::ACTION_FINISHED);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0]->data.at("attack_count"), Value(1));
  }
}

TEST(MergedAttacks, AGroupWhoseTargetDiedBeforeALaterPartCommitsThePartsItHolds) {
  MergedBattle b;
  b.parts = {{100}, {100}, {100}};
  b.bonus = 1.0;
  b.kill_after_first = true;
  b.start();
  b.execute();
  EXPECT_FALSE(b.f.engine().state.actor("enemy").alive);
  const auto resolved = b.facts(GameFact::ATTACK_RESOLVED);
  ASSERT_EQ(resolved.size(), 1u);
  EXPECT_EQ(resolved[0]->data.at("components").as_array().size(), 1u);
  EXPECT_EQ(resolved[0]->data.at("hit"), Value(true));
  ASSERT_EQ(b.callbacks.size(), 1u);
  EXPECT_EQ(b.facts(GameFact::ACTION_FINISHED).size(), 1u);
}

// The first part gathers the enemy's shield among its proposals; a step
// between the parts removes the shield: the merged hit finds nothing there,
// which is ordinary play and no content passed over.
TEST(MergedAttacks, AShieldRemovedBetweenThePartsProtectsNothing) {
  MergedBattle b;
  b.parts = {{30}, {30}};
  fixtures::ScriptedStatus& ward = b.f.status("S.ward");
  ward.listened_phases = {Phase::DAMAGE};
  ward.budgets = {RuleAdjustment::shield("balance")};
  ward.on_before = [](Phase, const AdjustmentContext&) {
    return RuleAdjustments{RuleAdjustment::shield("balance")};
  };
  GameEngine& engine = b.start();
  const StatusRef shield = b.f.apply_status("S.ward", "enemy");
  shield->edit_progress().set("balance", 50.0);
  engine.rebuild();
  b.between = {RuleEffect::remove_status(shield->uid)};
  b.execute();
  EXPECT_EQ(b.lost(), 60);
  EXPECT_TRUE(b.f.passed_over.empty()) << b.f.passed_over.front();
}

TEST(MergedAttacks, AMergedHitSpendsIncomingAndFirstAttackStatusesOnce) {
  for (bool merge : {true, false}) {
    SCOPED_TRACE(merge ? "merged" : "apart");
    MergedBattle b;
    b.parts = {{100}, {100}, {100}};
    b.merge = merge;
    b.statuses = true;
    b.start();
    b.execute();
    GameState& state = b.f.engine().state;
    // Apart, the three hits use the guard up.
    const auto& guards = state.actor("enemy").effects;
    ASSERT_EQ(guards.size(), merge ? 1u : 0u);
    if (merge) {
      EXPECT_EQ(guards[0]->charges, 2);
    }
    ASSERT_EQ(state.player().effects.size(), 1u);
    EXPECT_EQ(state.player().effects[0]->charges, 2);
    EXPECT_EQ(b.facts(GameFact::ATTACK_RESOLVED).size(), merge ? 1u : 3u);
  }
}

TEST(MergedAttacks, EachExtraPartRaisesTheCriticalMultiplierOfEveryPart) {
  MergedBattle b;
  b.parts = {{100}, {100}, {100}};
  b.bonus = 1.0;
  b.critical = true;
  b.start();
  b.execute();
  // 1.5 + 2 x 1.0 per critical
  EXPECT_DOUBLE_EQ(b.lost(), 3 * 350);
  const auto resolved = b.facts(GameFact::ATTACK_RESOLVED);
  ASSERT_EQ(resolved.size(), 1u);
  EXPECT_EQ(resolved[0]->data.at("critical"), Value(true));
  // One critical roll for the whole group.
  EXPECT_EQ(b.facts(GameFact::CRITICAL_RESOLVED).size(), 1u);
  for (size_t i = 0; i < 3; ++i) {
    const Dict& calculation =
        resolved[0]->data.at("components").as_array().at(i).as_dict().at("calculation").as_dict();
    EXPECT_EQ(calculation.at("merged_critical_bonus"), Value(2.0));
    EXPECT_EQ(calculation.at("critical_multiplier"), Value(3.5));
  }
}

TEST(MergedAttacks, AnEvadedMergedHitIsReplayedAsOneNewHitWithoutTheBonus) {
  MergedBattle b;
  b.parts = {{100}, {100, Type::MAGICAL}};
  b.bonus = 1.0;
  b.critical = true;
  b.evasions = 1;
  b.retries = 1;
  b.start();
  b.execute();
  const auto resolved = b.facts(GameFact::ATTACK_RESOLVED);
  ASSERT_EQ(resolved.size(), 2u);
  EXPECT_EQ(resolved[0]->data.at("evaded"), Value(true));
  EXPECT_EQ(resolved[1]->data.at("evaded"), Value(false));
  EXPECT_EQ(resolved[1]->data.at("merged_attack"), Value(true));
  ASSERT_EQ(resolved[1]->data.at("components").as_array().size(), 2u);
  // Both parts again, critical at 1.5 only.
  EXPECT_DOUBLE_EQ(b.lost(), 2 * 150);
  // The evaded parts' callbacks and then the replayed ones, all in the same execution.
  ASSERT_EQ(b.callbacks.size(), 4u);
  const auto finished = b.facts(GameFact::ACTION_FINISHED);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0]->data.at("attack_count"), Value(2));
  EXPECT_DOUBLE_EQ(finished[0]->data.at("damage").as_real(), 300);
}

}  // namespace
}  // namespace wf
