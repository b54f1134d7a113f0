// The statuses of the magic talents: stored criticals and mana for the next
// spell, magical strikes after a normal attack, the weakening of the enemy's
// next action, a fixed damage ratio, damage carried into the next action of
// the other kind, and block and attributes as terms.
#include <gtest/gtest.h>

#include "content/statuses/talent_sources.h"
#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using fixtures::hold;
using fixtures::stand_in;
using Category = ActionDefinition::Category;

const Id SECOND_MAGE("test.second_mage");
const Id BOILING("status.talent.boiling_magic");
const Id WEAKEN("status.talent.weaken_next_hit");
const Id WEAKNESS("status.talent.enemy_weakness");

using MagicSetup = fixtures::TalentStatusHarness;
using fixtures::keyed_damage;

// Two attacks of 100 that may miss or be critical.
void two_swings(MagicSetup& s, Id id, Category category) {
  fixtures::two_attacks(s.h, id, category, false);
}

TEST(MagicTalentStatuses, StandingTermsAndTheirLifetimes) {
  MagicSetup s;
  for (const char* stat : {"strength", "agility", "intelligence"}) s.h.player_stats.set(stat, 100);
  s.start();
  const double strength = s.h.stat(PLAYER, "strength");
  s.apply("status.talent.flower_burst");
  EXPECT_DOUBLE_EQ(s.h.stat(PLAYER, "intelligence") - strength, 40);
  const double block = s.h.stat(PLAYER, "magical_block_flat");
  s.apply("status.talent.seven_circles", {{"block", 4.0}});
  s.apply("status.talent.seven_circles", {{"block", 6.0}});
  EXPECT_DOUBLE_EQ(s.h.stat(PLAYER, "magical_block_flat") - block, 10);
  s.h.spin();
  EXPECT_NE(s.h.status(PLAYER, "status.talent.flower_burst"), nullptr);
  s.h.spin();
  EXPECT_EQ(s.h.status(PLAYER, "status.talent.flower_burst"), nullptr);
  s.h.win();
  EXPECT_EQ(s.h.status(PLAYER, "status.talent.seven_circles"), nullptr);
}

// Charges add up; each spell spends one for a critical first attack; an attack
// action spends none; what is left goes with the battle.
TEST(MagicTalentStatuses, BoilingMagicGivesAFirstCriticalPerCharge) {
  MagicSetup s;
  two_swings(s, "test.spell", Category::MAGIC);
  two_swings(s, "test.swings", Category::ATTACK);
  s.start();
  s.apply(BOILING, {}, PLAYER, 2);
  s.apply(BOILING, {}, PLAYER, 1);
  ASSERT_EQ(s.h.statuses(PLAYER, BOILING).size(), 1u);
  EXPECT_EQ(s.h.status(PLAYER, BOILING)->charges, 3);
  s.h.land("test.swings");
  s.h.spin();
  EXPECT_TRUE(fixtures::criticals_of(s.h, PLAYER).empty());
  s.h.land("test.spell");
  for (int64_t left : {2, 1}) {
    s.h.spin();
    EXPECT_EQ(fixtures::criticals_of(s.h, PLAYER), std::vector<int64_t>{0});
    EXPECT_EQ(s.h.status(PLAYER, BOILING)->charges, left);
  }
  s.h.win();
  EXPECT_EQ(s.h.status(PLAYER, BOILING), nullptr);
}

// Reserved by a normal attack: after its first attack, hit or not, a magical
// strike of three times the attributes that may crit and steal life.
TEST(MagicTalentStatuses, TheBookSpellFollowsTheNextNormalAttack) {
  const Id book("status.talent.book_spell");
  MagicSetup s;
  s.h.fixture().content.define<fixtures::NormalAttack>("test.normal_attack");
  s.h.player_stats.set("strength", 10);
  s.h.player_stats.set("agility", 20);
  s.h.player_stats.set("intelligence", 30);
  s.h.player_stats.set("magical_lifesteal", 0.5);
  s.h.enemy_stats.set("evade_chance", 1.0);
  s.start();
  s.h.engine().state.player().hp = 500;  // room for the stolen life
  s.apply(book);
  s.h.land("test.normal_attack");
  s.h.spin();
  const std::vector<FactRef> spells = keyed_damage(s.h, ENEMY, "book_spell");
  ASSERT_EQ(spells.size(), 1u);
  EXPECT_DOUBLE_EQ(spells[0]->attack().hp_loss(), 180);
  EXPECT_EQ(spells[0]->subject.damage_type(), Id("magical"));
  double stolen = 0;
  for (const FactRef& fact : s.h.facts(GameFact::RESOURCE_RECOVERED))
    if (fact->resource_result().reason() == Id("lifesteal")) stolen += fact->resource_result().actual();
  EXPECT_DOUBLE_EQ(stolen, 90);
  EXPECT_EQ(s.h.status(PLAYER, book), nullptr);
}

// The stored mana, with a tenth more per magic talent, joins every direct
// attack of the next spell; a spell that misses spends it all the same.
TEST(MagicTalentStatuses, CrystalChargeAddsTheStoredManaToTheNextSpell) {
  const Id crystal("status.talent.crystal_charge");
  for (double evasion : {0.0, 1.0}) {
    SCOPED_TRACE(evasion);
    const Id magic("magic");
    MagicSetup s({magic, magic});
    two_swings(s, "test.spell", Category::MAGIC);
    two_swings(s, "test.swings", Category::ATTACK);
    s.h.enemy_stats.set("evade_chance", evasion);
    s.start();
    s.apply(crystal, {{"mana", 20.0}});
    s.apply(crystal, {{"mana", 30.0}});
    EXPECT_EQ(fixtures::hits_after(s.h, "test.swings"), (std::vector<double>(2, evasion > 0 ? 0 : 100)));
    EXPECT_EQ(fixtures::hits_after(s.h, "test.spell"), (std::vector<double>(2, evasion > 0 ? 0 : 160)));
    EXPECT_EQ(s.h.status(PLAYER, crystal), nullptr);
  }
}

// A damage that takes no HP leaves it; the next that does weakens the target
// through its next action, and the weakness outlives the weakening. Two
// weakenings of two talents give two weaknesses, which add.
TEST(MagicTalentStatuses, WeakenNextHitCripplesTheEnemysNextAction) {
  for (int talents : {1, 2}) {
    SCOPED_TRACE(talents);
    MagicSetup s;
    stand_in(s.h, SECOND_MAGE);
    s.h.enemy_actions = {ContentHarness::STRIKE};
    s.start();
    s.apply(WEAKEN);
    if (talents == 2) s.h.apply(WEAKEN, PLAYER, {}, "weaken_next_hit", PLAYER, hold(s.h, SECOND_MAGE));
    s.h.attack(PLAYER, ENEMY, sure_attack(0));
    EXPECT_EQ(s.h.statuses(PLAYER, WEAKEN).size(), static_cast<size_t>(talents));
    s.h.attack(PLAYER, ENEMY, sure_attack(100, "periodic"));
    EXPECT_EQ(s.h.statuses(PLAYER, WEAKEN).size(), static_cast<size_t>(talents));
    s.h.land(ContentHarness::STRIKE);
    s.h.spin();
    EXPECT_TRUE(s.h.statuses(PLAYER, WEAKEN).empty());
    ASSERT_EQ(s.h.hits_on(PLAYER).size(), 1u);
    EXPECT_NEAR(s.h.hits_on(PLAYER)[0], talents == 1 ? 1.0 : 0.0, 1e-9);
    EXPECT_TRUE(s.h.statuses(ENEMY, WEAKNESS).empty());
    s.h.spin();
    EXPECT_EQ(s.h.hits_on(PLAYER), std::vector<double>{100});
  }
}

// The next spell's ratio is exactly the fixed one, whatever else proposes.
TEST(MagicTalentStatuses, GreedFixesTheNextSpellsDamageRatio) {
  MagicSetup s;
  s.talent.listened_phases = {AdjustmentPhase::EXECUTION};
  s.talent.on_before = [](AdjustmentPhase, const AdjustmentContext&) {
    return RuleAdjustments{RuleAdjustment::execution_damage(0.5)};
  };
  fixtures::SureHitAction& spell = s.h.action("test.spell", 100);
  spell.category = Category::MAGIC;
  s.start();
  s.apply("status.talent.greed_fixed");
  EXPECT_EQ(fixtures::hits_after(s.h, "test.spell"), std::vector<double>{188});
  s.h.spin();
  EXPECT_EQ(s.h.hits_on(ENEMY), std::vector<double>{50});
}

// Only a hit of the normal attack's first attack brings the strike; a miss
// spends the charges for nothing.
TEST(MagicTalentStatuses, TheMagicSwordStrikesByItsCharges) {
  const Id sword("status.talent.magic_sword");
  for (double evasion : {0.0, 1.0}) {
    SCOPED_TRACE(evasion);
    const Id magic("magic");
    MagicSetup s({magic, magic});
    s.h.fixture().content.define<fixtures::NormalAttack>("test.normal_attack");
    s.h.player_stats.set("intelligence", 100);
    s.h.enemy_stats.set("evade_chance", evasion);
    s.start();
    s.apply(sword, {{"charges", int64_t{1}}});
    s.apply(sword, {{"charges", int64_t{2}}});
    EXPECT_EQ(s.h.status(PLAYER, sword)->charges, 1);
    s.h.land("test.normal_attack");
    s.h.spin();
    const std::vector<FactRef> strikes = keyed_damage(s.h, ENEMY, "magic_sword");
    ASSERT_EQ(strikes.size(), evasion > 0 ? 0u : 1u);
    if (!strikes.empty()) {
      EXPECT_DOUBLE_EQ(strikes[0]->attack().hp_loss(), 90);
    }
    EXPECT_EQ(s.h.status(PLAYER, sword), nullptr);
  }
}

// The damage of one kind of action lands at the end of the next action of the
// other kind, past the target's blocks; the other kind waits.
TEST(MagicTalentStatuses, DamageCarriesIntoTheNextActionOfTheOtherKind) {
  struct Case {
    const char* status;
    Category waits, spends;
    Id type;
    double damage;
  };
  const Case cases[] = {
      {"status.talent.magic_to_sword", Category::MAGIC, Category::ATTACK, "magical", 80},
      {"status.talent.sword_to_magic", Category::ATTACK, Category::MAGIC, "physical", 80},
      {"status.talent.sword_to_magic", Category::ATTACK, Category::MAGIC, "physical", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.status) + " " + std::to_string(c.damage));
    MagicSetup s;
    s.h.action("test.waits").category = c.waits;
    s.h.action("test.spends").category = c.spends;
    s.h.enemy_stats.set("physical_block_flat", 50);
    s.h.enemy_stats.set("magical_block_flat", 50);
    s.start();
    const Id key =
        std::string(c.status) == "status.talent.magic_to_sword" ? Id("magic_to_sword") : Id("sword_to_magic");
    s.apply(c.status, {{"damage", c.damage}});
    s.h.land("test.waits");
    s.h.spin();
    EXPECT_TRUE(keyed_damage(s.h, ENEMY, key).empty());
    s.h.land("test.spends");
    s.h.spin();
    const std::vector<FactRef> carried = keyed_damage(s.h, ENEMY, key);
    ASSERT_EQ(carried.size(), 1u);
    EXPECT_DOUBLE_EQ(carried[0]->attack().hp_loss(), c.damage);
    EXPECT_EQ(carried[0]->subject.damage_type(), c.type);
    EXPECT_EQ(s.h.status(PLAYER, c.status), nullptr);
  }
}

// The warhammer merges the attack's hits into one, which lands at the end
// with the shield it gathered at the first; the carried damage, a step of its
// own, breaks that shield in between. The merged hit then finds no shield and
// goes through whole: ordinary play, nothing passed over.
TEST(MagicTalentStatuses, AShieldTheCarriedDamageBreaksGuardsNoMergedHit) {
  MagicSetup s;
  two_attacks(s.h, Id("test.spends"), Category::ATTACK);
  s.start();
  s.h.equip(Id("item.mechanism.cyclops_warhammer"));
  s.apply("status.talent.magic_to_sword", {{"damage", 80}});
  s.h.apply("status.common.damage_shield", ENEMY, {{"remaining", 50.0}}, Id("shell"), ENEMY);
  s.h.land("test.spends");
  s.h.spin();
  EXPECT_EQ(s.h.status(ENEMY, Id("status.common.damage_shield")), nullptr);
  EXPECT_DOUBLE_EQ(s.h.hp_lost(ENEMY), 80 + 100 + 100 - 50);
  EXPECT_TRUE(s.h.fixture().passed_over.empty()) << s.h.fixture().passed_over.front();
}

}  // namespace
}  // namespace wf
