// The statuses of the martial and critical talents: a spin of criticals and a
// rage on both fighters by the spin clock, the seven strikes after a normal
// attack, sure first criticals, and block that grows with criticals.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/statuses/talent_sources.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using Category = ActionDefinition::Category;

const Id SEVENTH_SWORD("status.talent.seventh_sword");
const Id POTION_CRITICAL("status.talent.test_potion_critical");

using MartialSetup = fixtures::TalentStatusHarness;

// Two attacks that may miss or be critical.
void swinging(ContentHarness& h, Id id, Category category) {
  fixtures::two_attacks(h, id, category, false);
}

std::vector<int64_t> criticals(const MartialSetup& s) {
  return fixtures::criticals_of(s.h, PLAYER);
}

// The rage on both fighters: each one's blocks, armour and outgoing damage.
TEST(MartialTalentStatuses, RageActsOnWhicheverFighterHoldsIt) {
  struct Case {
    const char* status;
    Id holder;
    AttackRequest::DamageType type;
    double dealt;  // of 100 by the holder
  };
  const Case cases[] = {
      {"status.talent.rage_dealt", PLAYER, AttackRequest::DamageType::PHYSICAL, 105},
      {"status.talent.rage_dealt", ENEMY, AttackRequest::DamageType::MAGICAL, 105},
      {"status.talent.rage_dealt", PLAYER, AttackRequest::DamageType::TRUE_DAMAGE, 100},
      {"status.talent.rage_taken", PLAYER, AttackRequest::DamageType::PHYSICAL, 96},
      {"status.talent.rage_taken", ENEMY, AttackRequest::DamageType::TRUE_DAMAGE, 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.status) + " " + c.holder.str());
    MartialSetup s;
    s.start();
    const Id other = c.holder == PLAYER ? ENEMY : PLAYER;
    const double armor = s.h.stat(c.holder, "armor");
    s.apply(c.status, {}, c.holder);
    AttackRequest hit = sure_attack(100);
    hit.damage_type = c.type;
    s.h.attack(c.holder, other, hit);
    EXPECT_DOUBLE_EQ(s.h.hp_lost(other), c.dealt);
    const bool taken = std::string(c.status) == "status.talent.rage_taken";
    EXPECT_DOUBLE_EQ(s.h.stat(c.holder, "physical_block_ratio"), taken ? -0.02 : 0.0);
    EXPECT_DOUBLE_EQ(s.h.stat(c.holder, "magical_block_ratio"), taken ? -0.02 : 0.0);
    EXPECT_DOUBLE_EQ(s.h.stat(c.holder, "armor"), armor - (taken ? 1 : 0));
    fixtures::let_go(s.h, s.source);  // the talent goes: so does the rage, on either fighter
    EXPECT_EQ(s.h.status(c.holder, c.status), nullptr);
  }
}

// By the player's spin count, on either fighter: applied between spins, a
// duration of d lasts d spins; applied in a spin, the rest of it too.
TEST(MartialTalentStatuses, SpinStatusesLastTheirSpins) {
  struct Case {
    const char* status;
    Id holder;
    int spins_present;  // still there after this many spins, gone after one more
  };
  for (const Case& c :
       {Case{"status.talent.one_spin_crit", PLAYER, 0}, Case{"status.talent.rage_dealt", ENEMY, 1},
        Case{"status.talent.rage_taken", PLAYER, 1}}) {
    SCOPED_TRACE(c.status);
    MartialSetup s;
    s.start();
    s.apply(c.status, {}, c.holder);
    for (int i = 0; i < c.spins_present; ++i) s.h.spin();
    EXPECT_NE(s.h.status(c.holder, c.status), nullptr);
    s.h.spin();
    EXPECT_EQ(s.h.status(c.holder, c.status), nullptr);
  }
  // Gained while the spin's action runs: that spin, then the whole next one.
  MartialSetup s;
  const Id crit("status.talent.one_spin_crit");
  s.talent.listened_facts = {GameFact::ACTION_USED};
  s.talent.on_react = [crit](const GameFact& fact, const RuleContext& c) -> EffectList {
    if (!fact.subject.is_from(c.actor_id)) return {};
    return {RuleEffect::status(crit, c.actor_id, "one_spin_crit")};
  };
  swinging(s.h, "test.swing", Category::ATTACK);
  s.start();
  s.h.land("test.swing");
  s.h.spin();
  EXPECT_EQ(criticals(s), (std::vector<int64_t>{0, 1}));
  EXPECT_NE(s.h.status(PLAYER, crit), nullptr);
  s.talent.on_react = nullptr;
  s.h.spin();
  EXPECT_EQ(criticals(s), (std::vector<int64_t>{0, 1}));
  EXPECT_EQ(s.h.status(PLAYER, crit), nullptr);
  s.h.spin();
  EXPECT_TRUE(criticals(s).empty());
}

// Waiting through an action without normal attack effects; then after the
// normal attack's first attack, evaded or not, seven strikes that count as
// normal attacks and cannot be evaded.
TEST(MartialTalentStatuses, TheSeventhSwordStrikesSevenTimesAfterTheNextNormalAttack) {
  MartialSetup s;
  s.h.fixture().content.define<fixtures::NormalAttack>("test.normal_attack");
  s.h.enemy_stats.set("evade_chance", 1.0);
  s.start();
  s.apply(SEVENTH_SWORD);
  EXPECT_EQ(fixtures::hits_after(s.h, ContentHarness::STRIKE), std::vector<double>{100});
  EXPECT_NE(s.h.status(PLAYER, SEVENTH_SWORD), nullptr);

  s.h.land("test.normal_attack");
  s.h.spin();
  const std::vector<double> hits = s.h.hits_on(ENEMY);
  EXPECT_EQ(hits.size(), 8u);
  EXPECT_EQ(std::count(hits.begin(), hits.end(), 0.0), 1);  // the evaded normal attack
  std::vector<int64_t> strikes;
  for (const FactRef& fact : s.h.facts(GameFact::ATTACK_RESOLVED)) {
    if (fact->subject.effect_key() != Id("seventh_sword")) continue;
    EXPECT_DOUBLE_EQ(fact->attack().hp_loss(), 777);
    EXPECT_TRUE(fact->subject.normal_attack());
    strikes.push_back(fact->subject.attack_index());
  }
  EXPECT_EQ(strikes, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(s.h.status(PLAYER, SEVENTH_SWORD), nullptr);
  s.h.spin();
  EXPECT_EQ(s.h.hits_on(ENEMY).size(), 1u);
}

// Only attack actions take the critical after a dodge, and only their first attack.
TEST(MartialTalentStatuses, AfterADodgeOnlyTheNextAttackActionsFirstAttackIsCritical) {
  const Id dodge("status.talent.after_dodge_critical");
  MartialSetup s;
  swinging(s.h, "test.spell", Category::MAGIC);
  swinging(s.h, "test.two_swings", Category::ATTACK);
  s.start();
  s.apply(dodge);
  s.apply(dodge);
  ASSERT_EQ(s.h.statuses(PLAYER, dodge).size(), 1u);
  s.h.land("test.spell");
  s.h.spin();
  EXPECT_TRUE(criticals(s).empty());
  EXPECT_NE(s.h.status(PLAYER, dodge), nullptr);
  s.h.land("test.two_swings");
  s.h.spin();
  EXPECT_EQ(criticals(s), std::vector<int64_t>{0});
  EXPECT_EQ(s.h.status(PLAYER, dodge), nullptr);
}

// Whatever the next action is spends the potion's critical; only an attack or
// a spell gets it.
TEST(MartialTalentStatuses, TheTestPotionsCriticalGoesToTheNextActionOfAnyKind) {
  struct Case {
    Category category;
    std::vector<int64_t> criticals;
  };
  for (const Case& c : {Case{Category::ATTACK, {0}}, Case{Category::MAGIC, {0}}, Case{Category::DEFENSE, {}},
                        Case{Category::TRICK, {}}}) {
    SCOPED_TRACE(static_cast<int>(c.category));
    MartialSetup s;
    swinging(s.h, "test.next", c.category);
    s.start();
    s.apply(POTION_CRITICAL);
    s.h.land("test.next");
    s.h.spin();
    EXPECT_EQ(criticals(s), c.criticals);
    EXPECT_EQ(s.h.status(PLAYER, POTION_CRITICAL), nullptr);
  }
}

TEST(MartialTalentStatuses, IronheartBlockAddsUpUntilTheBattleEnds) {
  const Id iron("status.talent.ironheart_block");
  MartialSetup s;
  s.start();
  s.apply(iron, {{"block", 3.0}});
  s.apply(iron, {{"block", 3.0}});
  EXPECT_DOUBLE_EQ(s.h.stat(PLAYER, "physical_block_flat"), 6);
  EXPECT_DOUBLE_EQ(s.h.stat(PLAYER, "magical_block_flat"), 0);
  s.h.win();
  EXPECT_EQ(s.h.status(PLAYER, iron), nullptr);
}

}  // namespace
}  // namespace wf
