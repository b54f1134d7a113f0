/*
 * Checks how a hit shrinks on its way through the target's defense, and what is noted about each
 * stage. The defend helper gives attacker and target their stats, captures a DefenseSnapshot from
 * the engine and applies it to an amount of 1000. The stats must be in place and the engine
 * rebuilt before the capture. One snapshot can be applied to several amounts, which the last test
 * relies on.
 */
#include "battle/defense_snapshot.h"

#include <gtest/gtest.h>

#include "fixtures/engine_fixture.h"
#include "model/records/attack_request.h"
#include "model/records/attack_result.h"

namespace wf {
namespace {

using fixtures::EngineFixture;

// The worked example's defense: a reduction of 0.1, armour 100 pierced by half,
// a ratio block of 0.2 less 0.05 and a flat block of 100 less 30.
const StatMap EXAMPLE_TARGET = {{"absolute_damage_reduction", 0.1},
                                {"armor", 100},
                                {"physical_block_ratio", 0.2},
                                {"physical_block_flat", 100}};
const StatMap EXAMPLE_ATTACKER = {{"physical_penetration_ratio", 0.05}, {"physical_penetration_flat", 30}};

struct Defense : ::testing::Test {
  // The defaults are the worked example, so a case names only what it changes. Expected amounts
  // left out are 0 and are still compared.
  struct Case {
    const char* name;
    // A case that gives its own target replaces the whole map, so the reduction of 0.1 goes too.
    // That is why the negative armour case starts from 1000 and not 900.
    StatMap target = EXAMPLE_TARGET;
    StatMap attacker = EXAMPLE_ATTACKER;
    Id damage_type = "physical";
    double armor_penetration = 0.5;
    bool ignore_fixed_block = false;
    double reduction_ignored = 0;
    double power = 1;
    bool merged = false;
    double after_defense = 0;
    double armor_reduction = 0, blocked_ratio = 0, blocked_flat = 0;
  };
  AttackResult defend(const Case& c, AttackResult result = AttackResult()) {
    fixture = std::make_unique<EngineFixture>();
    GameEngine& engine = fixture->start();
    engine.state.player().stats.base = c.attacker;
    ActorState& enemy = fixture->add_enemy();
    enemy.stats.base = c.target;
    // Set after the base map is assigned, since the assignment would overwrite it. A power of 1
    // changes nothing.
    enemy.stats.base.set("damage_reduction_power", c.power);
    engine.rebuild();
    AttackRequest request(1000);
    request.armor_penetration_ratio = c.armor_penetration;
    request.ignore_fixed_block = c.ignore_fixed_block;
    Query query{{"damage_type", c.damage_type}};
    // The key is added only when needed, so the other cases also cover a query without it.
    if (c.reduction_ignored != 0) query.set("reduction_ignored", c.reduction_ignored);
    auto snapshot = DefenseSnapshot::capture(engine, request, "player", "enemy", query, {}, {});
    // The result comes from the caller, so a test can fill in its critical fields before the
    // defense is applied.
    snapshot->apply(1000, result, c.merged);
    return result;
  }
  std::unique_ptr<EngineFixture> fixture;
};

TEST_F(Defense, ReductionArmourBlocksAndPowerInThatOrder) {
  // The worked example: 1000 * 0.9 = 900, armour 50 after piercing leaves 600, a ratio block of
  // 0.15 takes 90 and a flat block of 70 leaves 440. The total loss is 560, and the power scales
  // that: 1000 - 1.5 * 560 = 160. The stage amounts stay unscaled, so they are the same for each
  // power.
  const std::vector<Case> cases = {
      {.name = "the worked example",
       .after_defense = 440,
       .armor_reduction = 300,
       .blocked_ratio = 90,
       .blocked_flat = 70},
      {.name = "a power of 1.5",
       .power = 1.5,
       .after_defense = 160,
       .armor_reduction = 300,
       .blocked_ratio = 90,
       .blocked_flat = 70},
      {.name = "half the reductions ignored",
       .reduction_ignored = 0.5,
       .after_defense = 720,
       .armor_reduction = 300,
       .blocked_ratio = 90,
       .blocked_flat = 70},
      {.name = "a power of 3 leaves nothing",
       .power = 3,
       .after_defense = 0,
       .armor_reduction = 300,
       .blocked_ratio = 90,
       .blocked_flat = 70},
      {.name = "true damage meets the reduction only", .damage_type = "true", .after_defense = 900},
      {.name = "negative armour raises and is not prevented",
       .target = {{"armor", -50}},
       .attacker = {},
       .power = 2,
       .after_defense = 1000 * 4.0 / 3},
      {.name = "full penetration of positive armour",
       .target = {{"armor", 100}},
       .attacker = {},
       .armor_penetration = 1,
       .after_defense = 1000},
      {.name = "penetration above the blocks",
       .attacker = {{"physical_penetration_ratio", 0.5}, {"physical_penetration_flat", 500}},
       .armor_penetration = 1,
       .after_defense = 900},
      {.name = "no flat block",
       .ignore_fixed_block = true,
       .after_defense = 510,
       .armor_reduction = 300,
       .blocked_ratio = 90},
      {.name = "a flat block above what is left",
       .target = {{"physical_block_flat", 5000}},
       .attacker = {},
       .after_defense = 0,
       .blocked_flat = 1000},
      {.name = "magical damage uses the magical blocks",
       .target = {{"magical_block_ratio", 0.5}, {"armor", 0}},
       .damage_type = "magical",
       .after_defense = 500,
       .blocked_ratio = 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AttackResult result = defend(c);
    EXPECT_NEAR(result.after_defense, c.after_defense, 1e-9);
    EXPECT_NEAR(result.armor_reduction, c.armor_reduction, 1e-9);
    EXPECT_NEAR(result.blocked_ratio, c.blocked_ratio, 1e-9);
    EXPECT_NEAR(result.blocked_flat, c.blocked_flat, 1e-9);
    // True damage skips armour, so its record has no armour factor at all, not a factor of 1.
    EXPECT_EQ(result.defense_record.contains("armor_factor"), c.damage_type != Id("true"));
    EXPECT_TRUE(result.defense_record.contains("damage_taken"));
  }
}

TEST_F(Defense, ACriticalHitNotesWhatDefenseWouldHaveTakenWithoutIt) {
  for (bool merged : {false, true}) {
    SCOPED_TRACE(merged);
    AttackResult critical;
    critical.critical = true;
    critical.pre_critical = 200;
    const AttackResult result = defend({.name = "critical", .merged = merged}, critical);
    // Traced from 200: the reduction leaves 180, armour 120 and the ratio block 102.
    EXPECT_NEAR(result.after_ratio_before_critical, 102, 1e-9);
    // The loss is counted after the reduction: 180 - 102 = 78 for armour and ratio block, plus the
    // flat 70 = 148. The 20 taken by the reduction is not included. A merged hit leaves the flat
    // block out here, so it stays at 78.
    EXPECT_NEAR(result.defense_loss_before_critical, merged ? 78 : 148, 1e-9);
    EXPECT_EQ(result.blocked_flat, 0 + (merged ? 0 : 70));
  }
}

// The damage-taken report is made with its terms only when it can have some:
// the target's own increase must still count on the amount, and be listed.
TEST_F(Defense, TheTargetsOwnDamageTakenTermsCountOnEachAmount) {
  fixture = std::make_unique<EngineFixture>();
  GameEngine& engine = fixture->start();
  ActorState& enemy = fixture->add_enemy();
  enemy.stats.grow_modifier(ValueModifier::pool_increase("damage_taken", 0.5, "damage_taken"));
  engine.rebuild();
  // True damage keeps armour and blocks out of the sum, so the increase of 0.5 is the only thing
  // that can move the amount.
  auto snapshot = DefenseSnapshot::capture(engine, AttackRequest(100), "player", "enemy",
                                           Query{{"damage_type", "true"}}, {}, {});
  // Both amounts go through the same snapshot: 100 becomes 150 and 40 becomes 60. The base must
  // follow each amount, and the single term must not pile up from the first use.
  for (double amount : {100.0, 40.0}) {
    AttackResult result;
    snapshot->apply(amount, result);
    EXPECT_NEAR(result.after_defense, amount * 1.5, 1e-9);
    const Dict& taken = result.defense_record.at("damage_taken").as_dict();
    EXPECT_EQ(taken.at("base").as_real(), amount);
    EXPECT_EQ(taken.at("terms").as_array().size(), 1u);
  }
}

}  // namespace
}  // namespace wf
