// The statuses of the guard, blood and evasion talents: stored bonuses for the
// next attack, armour, regeneration and wounds as the owner's stats, the
// evasion count in the build's tags, an attack turned back on its maker, true
// damage, and the penetration, evasion and spell damage after a dodge.
#include <gtest/gtest.h>

#include <limits>

#include "content/statuses/talent_sources.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using Category = ActionDefinition::Category;
using DamageType = AttackRequest::DamageType;

const Id EVASION_TAG("evasion");

using GuardSetup = fixtures::TalentStatusHarness;

// Two sure direct attacks of 100 of these types.
void attacks(GuardSetup& s, Id id, Category category, DamageType first = DamageType::PHYSICAL,
             DamageType second = DamageType::PHYSICAL) {
  fixtures::two_attacks(s.h, id, category, true, first, second);
}

// The stored bonus joins the base of the first attack of the next attack
// action. The blood's is spent by the first physical attack, and lost when
// that is not the action's first attack.
TEST(GuardTalentStatuses, StoredBonusesJoinTheNextAttackActionsFirstAttack) {
  struct Case {
    const char* status;
    DamageType first;
    std::vector<double> hits;
  };
  const Case cases[] = {
      {"status.talent.counter_block_charge", DamageType::PHYSICAL, {150, 100}},
      {"status.talent.counter_block_charge", DamageType::MAGICAL, {150, 100}},
      {"status.talent.overflow_blood_charge", DamageType::PHYSICAL, {150, 100}},
      {"status.talent.overflow_blood_charge", DamageType::MAGICAL, {100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.status) + (c.first == DamageType::MAGICAL ? " magical first" : ""));
    GuardSetup s;
    attacks(s, "test.spell", Category::MAGIC);
    attacks(s, "test.attack", Category::ATTACK, c.first);
    s.start();
    s.apply(c.status, {{"bonus", 20.0}});
    s.apply(c.status, {{"bonus", 30.0}});
    ASSERT_EQ(s.h.statuses(PLAYER, c.status).size(), 1u);
    EXPECT_EQ(fixtures::hits_after(s.h, "test.spell"), (std::vector<double>{100, 100}));
    EXPECT_EQ(fixtures::hits_after(s.h, "test.attack"), c.hits);
    EXPECT_EQ(s.h.status(PLAYER, c.status), nullptr);
  }
}

TEST(GuardTalentStatuses, StandingTermsAddUp) {
  struct Case {
    const char* status;
    std::vector<Dict> applications;
    StatMap gains;
  };
  const Case cases[] = {
      {"status.talent.lion_armor", {{{"armor", 35.0}}}, {{"armor", 35}}},
      {"status.talent.titan_growth",
       {{{"strength", 2.0}, {"agility", 1.0}, {"intelligence", 0.5}}, {{"strength", 2.04}}},
       {{"strength", 4.04}, {"agility", 1}, {"intelligence", 0.5}}},
      {"status.talent.wounded_beast_atk", {{{"increase", 0.2}}, {{"increase", 0.2}}}, {{"atk", 40}}},
      {"status.talent.wounded_beast_hp", {{{"hp", 310.0}}, {{"hp", 310.0}}}, {{"hp_max", 620}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    GuardSetup s;
    s.start();
    StatMap before;
    for (const auto& [stat, gain] : c.gains) before.set(stat, s.h.stat(PLAYER, stat));
    for (const Dict& params : c.applications) s.apply(c.status, params);
    for (const auto& [stat, gain] : c.gains)
      EXPECT_DOUBLE_EQ(s.h.stat(PLAYER, stat) - before.get(stat), gain) << stat.str();
  }
}

// The growth stays without its talent, the wounds go with theirs; all end with the battle.
TEST(GuardTalentStatuses, WhatOutlivesItsTalent) {
  const char* statuses[] = {"status.talent.titan_growth", "status.talent.wounded_beast_atk",
                            "status.talent.wounded_beast_hp"};
  GuardSetup s;
  s.start();
  for (const char* status : statuses) s.apply(status);
  fixtures::let_go(s.h, s.source);
  EXPECT_NE(s.h.status(PLAYER, "status.talent.titan_growth"), nullptr);
  EXPECT_EQ(s.h.status(PLAYER, "status.talent.wounded_beast_atk"), nullptr);
  EXPECT_EQ(s.h.status(PLAYER, "status.talent.wounded_beast_hp"), nullptr);
  s.h.win();
  EXPECT_EQ(s.h.status(PLAYER, "status.talent.titan_growth"), nullptr);
}

// Gained during a spin, it heals at the ends of the next two spins only.
TEST(GuardTalentStatuses, RegenerationHealsAtTheEndsOfTheNextTwoSpins) {
  GuardSetup s;
  auto given = std::make_shared<bool>(false);
  s.talent.listened_facts = {GameFact::ACTION_USED};
  s.talent.on_react = [given](const GameFact& fact, const RuleContext& c) -> EffectList {
    if (*given || !fact.subject.is_from(c.actor_id)) return {};
    *given = true;
    return {RuleEffect::status("status.talent.raphael_regeneration", c.actor_id, "raphael_regeneration")};
  };
  s.start();
  s.h.engine().state.player().hp = 100;
  std::vector<double> healed;
  for (int spin = 0; spin < 4; ++spin) {
    const double hp = s.h.hp(PLAYER);
    s.h.spin();
    healed.push_back(s.h.hp(PLAYER) - hp);
  }
  EXPECT_EQ(healed, (std::vector<double>{0, 100, 100, 0}));
  EXPECT_EQ(s.h.status(PLAYER, "status.talent.raphael_regeneration"), nullptr);
}

// Each evasion counts toward the build's evasion talents, and so toward every
// term that reads them.
TEST(GuardTalentStatuses, TheBoundaryCountAddsToTheEvasionTagCount) {
  const Id count("status.talent.boundary_count");
  GuardSetup s({EVASION_TAG});
  attacks(s, "test.attack", Category::ATTACK);
  s.h.enemy_stats.set("physical_block_flat", 30);
  s.start();
  for (int evasion = 0; evasion < 3; ++evasion) s.apply(count, {{"count", int64_t{1}}});
  EXPECT_EQ(s.h.engine().build(PLAYER)->tag_counts.get(EVASION_TAG), 4);
  s.apply("status.talent.evasion_penetration");
  EXPECT_EQ(fixtures::hits_after(s.h, "test.attack"),
            (std::vector<double>{84, 84}));  // 10 + 4 of the 30 pierced
  s.h.win();
  EXPECT_EQ(s.h.engine().build(PLAYER)->tag_counts.get(EVASION_TAG), 1);
}

// A count that keeps growing stays at the largest count, in the status and in
// the build's tags, and the terms that read it stay numbers.
TEST(GuardTalentStatuses, TheBoundaryCountSaturates) {
  constexpr int64_t MOST = std::numeric_limits<int64_t>::max();
  const Id count("status.talent.boundary_count");
  GuardSetup s({EVASION_TAG});
  attacks(s, "test.attack", Category::ATTACK);
  s.h.enemy_stats.set("physical_block_flat", 30);
  s.start();
  s.apply(count, {{"count", MOST}});
  s.apply(count, {{"count", MOST}});
  EXPECT_EQ(s.h.status(PLAYER, count)->progress.at("count"), Value(MOST));
  EXPECT_EQ(s.h.engine().build(PLAYER)->tag_counts.get(EVASION_TAG), MOST);
  s.apply("status.talent.evasion_penetration");
  EXPECT_EQ(fixtures::hits_after(s.h, "test.attack"), (std::vector<double>{100, 100}));
}

// The next direct attack on the owner strikes its maker instead and cannot be
// evaded; what is no attack passes it by.
TEST(GuardTalentStatuses, TheBoundaryTurnsTheNextDirectAttackBack) {
  const Id boundary("status.talent.boundary_target");
  GuardSetup s;
  s.h.enemy_actions = {ContentHarness::SWING};
  s.h.enemy_stats.set("evade_chance", 1.0);
  s.start();
  s.apply(boundary);
  s.h.attack(ENEMY, PLAYER, sure_attack(40, "periodic"));
  EXPECT_EQ(s.h.hp_lost(PLAYER), 40);
  ASSERT_NE(s.h.status(PLAYER, boundary), nullptr);
  s.h.spin();
  EXPECT_TRUE(s.h.hits_on(PLAYER).empty());
  EXPECT_EQ(s.h.hits_on(ENEMY), std::vector<double>{100});
  EXPECT_EQ(s.h.status(PLAYER, boundary), nullptr);
  s.h.spin();
  EXPECT_EQ(s.h.hits_on(PLAYER), std::vector<double>{100});
}

// Every attack of the next attack action is true damage, past all blocks.
TEST(GuardTalentStatuses, BoundaryTrueMakesTheNextAttackActionTrueDamage) {
  const Id true_damage("status.talent.boundary_true");
  GuardSetup s;
  attacks(s, "test.spell", Category::MAGIC);
  attacks(s, "test.attack", Category::ATTACK, DamageType::PHYSICAL, DamageType::MAGICAL);
  s.h.enemy_stats.set("physical_block_flat", 50);
  s.h.enemy_stats.set("magical_block_flat", 50);
  s.start();
  s.apply(true_damage);
  struct Step {
    const char* action;
    double hit;
  };
  for (const Step& step : {Step{"test.spell", 50}, Step{"test.attack", 100}, Step{"test.attack", 50}}) {
    EXPECT_EQ(fixtures::hits_after(s.h, step.action), (std::vector<double>(2, step.hit))) << step.action;
  }
  EXPECT_EQ(s.h.status(PLAYER, true_damage), nullptr);
}

// The doll's evasion joins the owner's against the next attack made on it,
// which spends it evaded or not.
TEST(GuardTalentStatuses, TheReplacementDollIsSpentByTheNextAttackOnTheOwner) {
  const Id doll("status.talent.replacement_doll");
  struct Case {
    int evasion_talents;
    double evade_chance;  // the owner's own
    double first_hit;
  };
  for (const Case& c : {Case{48, 0.0, 0}, Case{0, 1.0, 0}, Case{0, 0.0, 100}}) {
    SCOPED_TRACE(c.evasion_talents);
    GuardSetup s(std::vector<Id>(c.evasion_talents, EVASION_TAG));
    s.h.enemy_actions = {ContentHarness::SWING};
    s.h.player_stats.set("evade_chance", c.evade_chance);
    s.start();
    s.apply(doll);
    s.h.attack(PLAYER, ENEMY, sure_attack(10));  // the owner's own attack passes it by
    ASSERT_NE(s.h.status(PLAYER, doll), nullptr);
    s.h.spin();
    EXPECT_EQ(s.h.hits_on(PLAYER), std::vector<double>{c.first_hit});
    EXPECT_EQ(s.h.status(PLAYER, doll), nullptr);
  }
}

// The first attack of the next spell, when it is a direct magical one, by its
// evasion and magic talents; any spell spends it.
TEST(GuardTalentStatuses, TheVoidSpellStrengthensTheNextSpellsFirstMagicalAttack) {
  struct Case {
    DamageType first;
    std::vector<double> hits;
  };
  for (const Case& c : {Case{DamageType::MAGICAL, {130, 100}}, Case{DamageType::PHYSICAL, {100, 100}}}) {
    GuardSetup s({EVASION_TAG, Id("magic")});
    attacks(s, "test.attack", Category::ATTACK, DamageType::MAGICAL, DamageType::MAGICAL);
    attacks(s, "test.spell", Category::MAGIC, c.first, DamageType::MAGICAL);
    s.start();
    s.apply("status.talent.void_spell");
    EXPECT_EQ(fixtures::hits_after(s.h, "test.attack"), (std::vector<double>{100, 100}));
    EXPECT_EQ(fixtures::hits_after(s.h, "test.spell"), c.hits);
    EXPECT_EQ(s.h.status(PLAYER, "status.talent.void_spell"), nullptr);
  }
}

}  // namespace
}  // namespace wf
