/*
 * Checks how attributes pass between actors, by transfer, by snapshot and from a defeated enemy,
 * and how a preview applies a snapshot without touching the run. The rig sets up one battle with
 * small round stats, so expected values can be worked out by hand. Tests run effects as settled
 * commands, then read final values, base values and the list of baked attributes. A baked
 * attribute no longer gets what other attributes would add to it, which several expectations
 * depend on.
 */
#include "stats/attribute_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/engine_fixture.h"
#include "model/definitions/enemy_definition.h"
#include "stats/enemy_preview.h"
#include "support/command_check.h"

namespace wf {
namespace {

// A player (100 hp, atk 10) and an enemy (500 hp, strength 10) in a battle.
struct TransferRig {
  GameEngine& start() {
    GameEngine& engine = f.start();
    fixtures::EngineFixture::stand(engine.state.player(), 100, 40);
    engine.state.player().stats.base.set("atk", 10);
    ActorState& enemy = f.add_enemy();
    fixtures::EngineFixture::stand(enemy, 500, 10);
    enemy.stats.base.set("strength", 10);
    f.start_battle();
    // The base stats above were written directly into the state, so the engine has to rebuild
    // before the values are read.
    engine.rebuild();
    return engine;
  }
  double value(Id actor, Id stat) { return f.engine().state.actor(actor).stats.value(stat); }
  int transfers() {
    const auto facts = f.engine().last_facts();
    return static_cast<int>(std::count_if(facts.begin(), facts.end(), [](const FactRef& fact) {
      return fact->kind == GameFact::ATTRIBUTES_TRANSFERRED;
    }));
  }
  fixtures::EngineFixture f;
};

TEST(AttributeTransfer, AShareIsClampedToTheWholeAndNothingMovesForNoneOrOneself) {
  TransferRig rig;
  GameEngine& engine = rig.start();
  const double atk = rig.value("enemy", "atk");
  const double scale = engine.state.player().stats.numerical_scale;
  // A share of zero and a transfer to oneself must both settle normally, yet publish no transfer
  // fact.
  for (const EffectRef& idle : {RuleEffect::transfer_attributes("player", "enemy", 0.0),
                                RuleEffect::transfer_attributes("enemy", "enemy", 0.5)}) {
    expect_settled_command(rig.f, {idle});
    EXPECT_EQ(rig.transfers(), 0);
  }
  EXPECT_EQ(rig.value("enemy", "atk"), atk);

  // The share 1.5 is cut to 1.0: the enemy gains the player's 10 attack, not 15, and the fact
  // carries the clamped fraction.
  expect_settled_command(rig.f, {RuleEffect::transfer_attributes("player", "enemy", 1.5)});
  EXPECT_EQ(rig.transfers(), 1);
  EXPECT_DOUBLE_EQ(rig.value("enemy", "atk"), atk + 10);
  // Giving away everything leaves the source a tiny remainder of its scale instead of zero.
  EXPECT_DOUBLE_EQ(engine.state.player().stats.numerical_scale, scale * 1e-15);
  EXPECT_EQ(engine.last_facts().back()->data.at("fraction"), Value(1.0));
}

TEST(AttributeTransfer, ASnapshotBakesTheSourcesFinalValuesIntoTheReceiversBase) {
  TransferRig rig;
  GameEngine& engine = rig.start();
  expect_settled_command(rig.f, {RuleEffect::snapshot_actor("player", "enemy", Dict{{"atk", 2}})});
  const ActorState& enemy = engine.state.actor("enemy");
  EXPECT_DOUBLE_EQ(enemy.stats.base.get("atk"), 2 * rig.value("player", "atk"));
  EXPECT_EQ(enemy.baked_attributes, std::vector<Id>{"atk"});
  // Its own strength no longer adds attack on top.
  EXPECT_DOUBLE_EQ(rig.value("enemy", "atk"), 2 * rig.value("player", "atk"));
}

TEST(AttributeTransfer, DefeatedAttributesLeaveOutWhatTheReceiversYieldsWouldGive) {
  TransferRig rig;
  GameEngine& engine = rig.start();
  const double hp_max = rig.value("enemy", "hp_max");
  Dict left =
      AttributeTransfer::collect_defeated_attributes(engine.state, engine.registry, "enemy", "player");
  // The player also receives the 10 strength, which yields 100 hp_max by itself; passing on those
  // 100 as well would count them twice.
  EXPECT_DOUBLE_EQ(left.at("hp_max").as_real(), hp_max - 10 * 10);  // 10 hp_max per point of strength
  EXPECT_DOUBLE_EQ(left.at("strength").as_real(), 10);
  for (const auto& [stat, value] : left) EXPECT_NE(value.as_real(), 0.0) << stat.text();

  // Once hp_max is baked on the player, received strength adds nothing to it, so the full amount
  // is handed over.
  engine.state.player().baked_attributes.push_back("hp_max");
  left = AttributeTransfer::collect_defeated_attributes(engine.state, engine.registry, "enemy", "player");
  EXPECT_DOUBLE_EQ(left.at("hp_max").as_real(), hp_max);
}

TEST(EnemyPreview, AnEnemyCopyingThePlayerReadsItsPersistedStatsAndLeavesTheRunAlone) {
  TransferRig rig;
  EnemyDefinition& mirror = rig.f.content.define<EnemyDefinition>("E.mirror");
  mirror.snapshot_from = "player";
  // Only stats with a factor are copied: hp_max becomes 100 times the player's 100, or 10,000,
  // while atk has no factor and stays at the definition's 7.
  mirror.snapshot_factors = {{"hp_max", 100}};
  mirror.base_stats = {{"atk", 7}};
  GameEngine& engine = rig.start();
  const size_t instances = engine.state.instances.size();
  const double live_hp = engine.state.actor("enemy").hp;

  const StatMap stats = EnemyPreview::stats(engine, "E.mirror");
  EXPECT_DOUBLE_EQ(stats.get("hp_max"), 100 * 100);
  EXPECT_DOUBLE_EQ(stats.get("atk"), 7);
  // The projection is a separate state in which the enemy stands at its full copied hp; the checks
  // after it confirm that the running state kept its instances, enemy hp and definition id.
  GameState projected = EnemyPreview::project(engine.state, engine.registry, "E.mirror");
  EXPECT_EQ(projected.actor("enemy").hp, 100 * 100);
  EXPECT_EQ(projected.actor("enemy").baked_attributes, std::vector<Id>{"hp_max"});

  EXPECT_EQ(engine.state.instances.size(), instances);
  EXPECT_EQ(engine.state.actor("enemy").hp, live_hp);
  EXPECT_EQ(engine.state.actor("enemy").definition_id, Id());
}

}  // namespace
}  // namespace wf
