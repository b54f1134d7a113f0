// The statuses of the rotation and echo talents: the two whose bonus acts in
// the attack that spends them, the dodge's weight for the next chain, the
// perfect follow-up, the dream on the enemy, guards and dread by the enemy's
// actions, shorter cooldowns and stronger potions.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/action_metrics.h"
#include "content/statuses/talent_sources.h"
#include "model/definitions/consumable_definition.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using Category = ActionDefinition::Category;

const Id PENETRATION_AFTER_DODGE("status.talent.evade_attack_penetration");
const Id DREAM_STRIKE("status.talent.dream_next_direct");
const Id CHAIN_WEIGHT("status.talent.evade_chain_weight");
const Id DREAM("status.talent.dream_enemy");
const Id POTION_AFTER_IDLE("status.talent.idle_medicine");

using EchoSetup = fixtures::TalentStatusHarness;
using fixtures::two_attacks;

// Both were reserved and spent without changing anything: their bonus now
// joins the attacks of the execution that spends them.
TEST(EchoTalentStatuses, ReservedBonusesActInTheAttacksThatSpendThem) {
  struct Case {
    Id status;
    Category spender;
    std::vector<double> hits;  // of two hits of 100 on 30 physical block
  };
  const Case cases[] = {
      {PENETRATION_AFTER_DODGE, Category::ATTACK, {80, 80}},
      {DREAM_STRIKE, Category::MAGIC, {170, 70}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status.str());
    EchoSetup s;
    two_attacks(s.h, "test.waits", Category::DEFENSE);
    two_attacks(s.h, "test.spends", c.spender);
    s.h.enemy_stats.set("physical_block_flat", 30);
    s.start();
    s.apply(c.status);
    s.h.attack(PLAYER, ENEMY, sure_attack(100, "additional"));
    EXPECT_EQ(s.h.hp_lost(ENEMY), 70);
    const bool by_any_execution = c.status == DREAM_STRIKE;
    s.h.land("test.waits");
    s.h.spin();
    if (by_any_execution) {
      // Spent by the first direct attack of any execution.
      EXPECT_EQ(s.h.hits_on(ENEMY), c.hits);
      EXPECT_EQ(s.h.status(PLAYER, c.status), nullptr);
      continue;
    }
    EXPECT_EQ(s.h.hits_on(ENEMY), (std::vector<double>{70, 70}));
    ASSERT_NE(s.h.status(PLAYER, c.status), nullptr);
    EXPECT_EQ(fixtures::hits_after(s.h, "test.spends"), c.hits);
    EXPECT_EQ(s.h.status(PLAYER, c.status), nullptr);
    s.h.spin();
    EXPECT_EQ(s.h.hits_on(ENEMY), (std::vector<double>{70, 70}));
  }
}

// A dodge weighs attack actions for the whole of the next chain and that one
// only; a dodge during a chain waits for the following one.
TEST(EchoTalentStatuses, TheDodgesWeightLastsTheNextChain) {
  EchoSetup s;
  s.h.action("test.spell").category = Category::MAGIC;
  s.start();
  const auto weight = [&s](Id action) {
    return ActionMetrics::stat_weight(s.h.engine().state.player().stats,
                                      *s.h.engine().registry.find_as<ActionDefinition>(action));
  };
  s.apply(CHAIN_WEIGHT);
  EXPECT_DOUBLE_EQ(weight(ContentHarness::STRIKE), 1);
  s.h.spin();  // this chain ends, the next begins
  EXPECT_DOUBLE_EQ(weight(ContentHarness::STRIKE), 2.5);
  EXPECT_DOUBLE_EQ(weight("test.spell"), 1);
  s.h.spin();
  EXPECT_EQ(s.h.status(PLAYER, CHAIN_WEIGHT), nullptr);
  EXPECT_DOUBLE_EQ(weight(ContentHarness::STRIKE), 1);
}

// Every direct attack of the next attack action hits, is critical and settles
// its damage that many times more; a cooldown beyond any battle's length
// repeats no more than a thousand times.
TEST(EchoTalentStatuses, OdinsAttackHitsCriticalAndRepeats) {
  struct Case {
    int64_t repeats;
    int64_t settled;  // times per hit
  };
  for (const Case& c : {Case{0, 1}, Case{2, 3}, Case{1'000'000'000'000'000, 1001}}) {
    SCOPED_TRACE(c.repeats);
    EchoSetup s;
    two_attacks(s.h, "test.swings", Category::ATTACK, false);
    s.h.enemy_stats.set("evade_chance", 1.0);
    s.h.enemy_stats.set("hp_max", 1e12);
    s.h.player_stats.set("crit_multiplier", 1.5);
    s.start();
    s.apply("status.talent.odin_attack", {{"repeats", c.repeats}});
    s.h.land("test.swings");
    s.h.spin();
    const std::vector<double> hits = s.h.hits_on(ENEMY);
    EXPECT_EQ(hits.size(), static_cast<size_t>(2 * c.settled));
    EXPECT_EQ(std::count(hits.begin(), hits.end(), 150.0), 2 * c.settled);
    EXPECT_EQ(s.h.facts(GameFact::CRITICAL_RESOLVED).size(), 2u);
    EXPECT_EQ(s.h.status(PLAYER, "status.talent.odin_attack"), nullptr);
  }
}

TEST(EchoTalentStatuses, StandingTermsAndTheCategoriesTheirTalentsTakeThemBackBy) {
  const Id echo("echo");
  EchoSetup s({echo, echo});
  for (const char* stat : {"strength", "agility", "intelligence"}) s.h.player_stats.set(stat, 100);
  s.start();
  const double strength = s.h.stat(PLAYER, "strength");
  s.apply("status.talent.awakened_197");
  EXPECT_DOUBLE_EQ(s.h.stat(PLAYER, "strength") - strength, 40);
  s.apply("status.talent.dragon_wait");
  EXPECT_DOUBLE_EQ(s.h.stat(PLAYER, "physical_block_ratio"), 0.3);
  s.apply("status.talent.evade_next_enemy");
  EXPECT_DOUBLE_EQ(s.h.stat(PLAYER, "evade_chance"), 0.15);
  s.apply("status.talent.idle_spin_cdr");
  EXPECT_DOUBLE_EQ(s.h.stat(PLAYER, "cooldown_reduction"), 0.1);
  s.h.attack(PLAYER, ENEMY, sure_attack(100));
  EXPECT_DOUBLE_EQ(s.h.hp_lost(ENEMY), 70);
  for (const char* category : {"awake_197", "dragon_wait"}) s.h.run({RuleEffect::cleanse(PLAYER, category)});
  EXPECT_EQ(s.h.status(PLAYER, "status.talent.awakened_197"), nullptr);
  EXPECT_EQ(s.h.status(PLAYER, "status.talent.dragon_wait"), nullptr);
  EXPECT_DOUBLE_EQ(s.h.stat(PLAYER, "strength"), strength);
}

// The dread on both fighters lowers each one's damage until the end of the
// next enemy action; the idle chain's guard softens that action's direct hits.
TEST(EchoTalentStatuses, DreadAndGuardLastTheNextEnemyAction) {
  struct Case {
    const char* status;
    Dict params;
    bool on_both;
    double player_deals, enemy_periodic, enemy_action;  // of 100
  };
  const Case cases[] = {
      {"status.talent.dragon_dread", {}, true, 70, 70, 70},
      {"status.talent.idle_chain_guard", {{"idles", int64_t{3}}}, false, 100, 100, 85},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    EchoSetup s;
    s.h.enemy_actions = {ContentHarness::STRIKE};
    s.start();
    s.apply(c.status, c.params);
    if (c.on_both) s.apply(c.status, c.params, ENEMY);
    s.h.attack(PLAYER, ENEMY, sure_attack(100));
    EXPECT_DOUBLE_EQ(s.h.hp_lost(ENEMY), c.player_deals);
    s.h.attack(ENEMY, PLAYER, sure_attack(100, "periodic"));
    EXPECT_DOUBLE_EQ(s.h.hp_lost(PLAYER), c.enemy_periodic);
    s.h.spin();
    EXPECT_EQ(s.h.hits_on(PLAYER), std::vector<double>{c.enemy_action});
    EXPECT_EQ(s.h.status(PLAYER, c.status), nullptr);
    EXPECT_EQ(s.h.status(ENEMY, c.status), nullptr);
  }
}

// The dream sits on the dreamer's opponent: nothing at -20, cancellations
// beyond it by the depth of the dream, attributes lost beyond -40, and half of
// its direct damage mirrored beyond -60.
TEST(EchoTalentStatuses, TheDreamWearsTheEnemyDownByItsDepth) {
  struct Case {
    int64_t dream;
    double cancelled_low, cancelled_high;  // share of its attacks
    double strength_lost;
    double mirrored_low, mirrored_high;  // share of its damage dealt
  };
  const Case cases[] = {
      {-20, 0, 0, 0, 0, 0},
      {-30, 0.08, 0.22, 0, 0, 0},
      {-41, 0.13, 0.28, 50, 0, 0},
      {-61, 0.22, 0.39, 50, 0.38, 0.62},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dream);
    EchoSetup s;
    s.h.enemy_stats.set("strength", 100);
    s.start();
    const double strength = s.h.stat(ENEMY, "strength");
    s.apply(DREAM, {{"dream", c.dream}}, ENEMY);
    EXPECT_DOUBLE_EQ(strength - s.h.stat(ENEMY, "strength"), c.strength_lost);
    constexpr int ATTACKS = 300;
    int cancelled = 0, dealt = 0, mirrored = 0;
    for (int i = 0; i < ATTACKS; ++i) {
      s.h.engine().state.player().hp = 1000;
      s.h.attack(ENEMY, PLAYER, sure_attack(10));
      for (const FactRef& fact : s.h.facts(GameFact::ATTACK_RESOLVED))
        cancelled += fact->attack().cancelled();
      const std::vector<double> hits = s.h.hits_on(PLAYER);
      dealt += !hits.empty() && hits.front() > 0;
      for (const FactRef& fact : s.h.facts(GameFact::DAMAGE_RESOLVED)) {
        if (!fact->subject.is_to(ENEMY)) continue;
        EXPECT_EQ(fact->subject.effect_key(), Id("dream_reflection"));
        EXPECT_DOUBLE_EQ(fact->attack().base(), 10);
        ++mirrored;
      }
    }
    EXPECT_GE(cancelled, c.cancelled_low * ATTACKS);
    EXPECT_LE(cancelled, c.cancelled_high * ATTACKS);
    EXPECT_GE(mirrored, c.mirrored_low * dealt);
    EXPECT_LE(mirrored, c.mirrored_high * dealt);
    s.h.attack(ENEMY, PLAYER, sure_attack(10, "periodic"));  // no attack: never cancelled
    EXPECT_EQ(s.h.hits_on(PLAYER), std::vector<double>{10});
  }
}

// The cooldown the spending execution starts is shorter; any execution spends
// the idle one, with a cooldown or not; only a spell spends the other.
TEST(EchoTalentStatuses, IdleAndTruthCooldownsShortenTheNextCooldown) {
  struct Case {
    const char* status;  // or none
    Category category;
    int64_t base;
    int64_t cooldown;
    bool spent;
  };
  const Case cases[] = {
      {nullptr, Category::ATTACK, 3, 3, false},
      {"status.talent.idle_cooldown", Category::ATTACK, 3, 2, true},
      {"status.talent.idle_cooldown", Category::DEFENSE, 0, 0, true},
      {"status.talent.truth_cooldown", Category::ATTACK, 3, 3, false},
      {"status.talent.truth_cooldown", Category::MAGIC, 3, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status ? c.status : "none");
    EchoSetup s;
    fixtures::SureHitAction& action = s.h.action("test.cooling");
    action.category = c.category;
    action.cooldown_turns = c.base;
    s.start();
    if (c.status) s.apply(c.status);
    s.h.land("test.cooling");
    s.h.spin();
    EXPECT_EQ(s.h.engine().state.battle.cooldowns.get("test.cooling"), c.cooldown);
    if (c.status) {
      EXPECT_EQ(s.h.status(PLAYER, c.status) == nullptr, c.spent);
    }
  }
}

// Stronger by echo times artifact talents, twice so while experience comes
// slowly; only a consumable that recovers HP or MP takes it.
TEST(EchoTalentStatuses, IdleMedicineStrengthensTheNextRecoveringConsumable) {
  struct Case {
    std::vector<Id> recovers;
    double experience, more;  // its increases
    double hp, mp;            // recovered
  };
  const Case cases[] = {
      {{"hp", "mp"}, 0.0, 0.0, 60, 10},
      {{"hp"}, -0.7, 0.0, 120, 20},
      {{"hp"}, -0.33, -0.27, 60, 10},  // a rate of 0.4 summed in decimals is not below 0.4
      {{}, 0.0, 0.0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recovers.size());
    EchoSetup s({"echo", "echo", "artifact"});
    s.talent.on_modifiers = [rate = c.experience, more = c.more](const ModifierContext&) {
      return std::vector<ValueModifier>{ValueModifier::pool_increase("experience", rate, "attribute"),
                                        ValueModifier::pool_increase("experience", more, "attribute")};
    };
    auto& potion = s.h.fixture().content.define<ConsumableDefinition>("test.potion");
    potion.recovery_resources = c.recovers;
    s.start();
    ActorState& player = s.h.engine().state.player();
    player.hp = 500;
    player.mp = 50;
    s.apply(POTION_AFTER_IDLE);
    const InstanceRef held = s.h.fixture().own("test.potion");
    held->quantity = 2;
    s.h.engine().rebuild();
    fixtures::use_item(s.h, held->uid);
    EXPECT_DOUBLE_EQ(player.hp, 500 + c.hp);
    EXPECT_DOUBLE_EQ(player.mp, 50 + c.mp);
    EXPECT_EQ(s.h.status(PLAYER, POTION_AFTER_IDLE) == nullptr, !c.recovers.empty());
  }
}

}  // namespace
}  // namespace wf
