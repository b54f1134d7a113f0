// The statuses equipment applies: fixed terms, the carriers of whatever their
// applier passes, the bleeding, and the two preparations, in real battles.
#include <gtest/gtest.h>

#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using fixtures::SureHitAction;

// The damage the player takes from the enemy's direct and periodic hits of
// 100 while carrying the status.
struct Taken {
  double direct = 0, periodic = 0;
};
Taken taken_with(const char* status, const Dict& params) {
  ContentHarness h;
  h.battle();
  h.apply(status, PLAYER, params, "equipment_guard");
  Taken taken;
  h.attack(ENEMY, PLAYER, sure_attack(100));
  taken.direct = h.hp_lost(PLAYER);
  h.attack(ENEMY, PLAYER, sure_attack(100, "periodic"));
  taken.periodic = h.hp_lost(PLAYER);
  return taken;
}

// A damage taken entry softens only direct damage on the wearer's short
// buffs; on the others it is a flat term of the stat like any other entry
// (no applier passes one there), the same for every delivery.
TEST(EquipmentStatuses, CarriersTurnTheirEntriesIntoTerms) {
  struct Case {
    const char* status;
    bool direct_only;
  };
  for (const Case& c :
       {Case{"status.equipment.current_enemy", true}, Case{"status.equipment.temporary", true},
        Case{"status.equipment.two_actions", false}, Case{"status.equipment.debuff", false}}) {
    SCOPED_TRACE(c.status);
    const Taken taken = taken_with(c.status, {{"damage_taken", -0.3}});
    if (c.direct_only) {
      EXPECT_DOUBLE_EQ(taken.direct, 70);
      EXPECT_DOUBLE_EQ(taken.periodic, 100);
    } else {
      EXPECT_NE(taken.direct, 70);
      EXPECT_DOUBLE_EQ(taken.direct, taken.periodic);
    }

    ContentHarness h;
    h.battle();
    h.engine().state.player().hp = 100;
    h.apply(c.status, PLAYER, {{"healing", 0.6}, {"armor", 10.0}, {"evade_chance", -0.15}});
    EXPECT_DOUBLE_EQ(h.stat(PLAYER, "armor"), 10);
    EXPECT_DOUBLE_EQ(h.stat(PLAYER, "evade_chance"), -0.15);
    h.run({RuleEffect::resource_change(ResourceRequest(100, "hp", PLAYER))});
    EXPECT_DOUBLE_EQ(h.hp(PLAYER), 260);
  }
}

TEST(EquipmentStatuses, FixedTermsOfTheirOwn) {
  EXPECT_DOUBLE_EQ(taken_with("status.equipment.periodic_protection", {}).periodic, 60);
  EXPECT_DOUBLE_EQ(taken_with("status.equipment.periodic_protection", {}).direct, 100);

  ContentHarness h;
  h.battle();
  h.apply("status.equipment.armor", PLAYER, {}, "fortress_armor");
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "armor"), 40);
  h.apply("status.equipment.moonlight", PLAYER, {}, "moonlight");
  h.attack(PLAYER, ENEMY, sure_attack(100, "periodic"));
  EXPECT_DOUBLE_EQ(h.hp_lost(ENEMY), 100);
  h.attack(PLAYER, ENEMY, sure_attack(100));
  EXPECT_DOUBLE_EQ(h.hp_lost(ENEMY), 80);
}

// Two attack actions in one turn give 70 block until the end of the next
// enemy action; the bleeding hurts at the ends of the next two.
TEST(EquipmentStatuses, AttackGuardAddsUpAndBleedingTicksTwice) {
  const Id guard("status.equipment.attack_guard");
  ContentHarness h;
  h.enemy_actions = {ContentHarness::STRIKE};
  h.battle();
  h.apply(guard, PLAYER, {{"physical_block_flat", 35.0}}, "attack_guard", PLAYER, "i_gc003");
  h.apply(guard, PLAYER, {{"physical_block_flat", 35.0}}, "attack_guard", PLAYER, "i_gc003");
  ASSERT_EQ(h.statuses(PLAYER, guard).size(), 1u);
  h.apply("status.equipment.bleeding", ENEMY, {{"amount", 30.0}}, "hunter_bleeding");
  h.spin();
  EXPECT_DOUBLE_EQ(h.hp_lost(PLAYER), 30);
  EXPECT_EQ(h.status(PLAYER, guard), nullptr);
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{30});
  const FactRef tick = h.facts(GameFact::DAMAGE_RESOLVED).back();
  EXPECT_EQ(tick->subject.delivery(), Id("periodic"));
  EXPECT_EQ(tick->subject.effect_key(), Id("equipment_bleeding"));
  h.spin();
  EXPECT_EQ(h.hits_on(ENEMY), std::vector<double>{30});
  EXPECT_EQ(h.status(ENEMY, "status.equipment.bleeding"), nullptr);
}

// Applied during an enemy action, the current-enemy buff ends with that
// action; a plain one-action buff lasts through the next.
TEST(EquipmentStatuses, TheCurrentEnemyBuffCountsTheActionInProgress) {
  for (const char* status : {"status.equipment.current_enemy", "status.equipment.temporary"}) {
    SCOPED_TRACE(status);
    ContentHarness h;
    h.action("test.homeward").extra = [id = Id(status)] {
      return EffectList{RuleEffect::status(id, PLAYER, "homeward", {{"damage_taken", -0.25}})};
    };
    h.enemy_actions = {"test.homeward", ContentHarness::WAIT};
    h.battle();
    h.spin();
    const bool current = std::string(status) == "status.equipment.current_enemy";
    EXPECT_EQ(h.status(PLAYER, status) == nullptr, current);
    h.spin();
    EXPECT_EQ(h.status(PLAYER, status), nullptr);
  }
}

// The two preparations: critical chance for every attack of the next attack
// action, half the MP of the next normal attack; other actions leave them.
TEST(EquipmentStatuses, PreparationsForTheNextAttack) {
  const Id crit("status.equipment.next_attack_crit"), cost("status.equipment.next_normal_cost");
  ContentHarness h;
  h.player_stats.set("crit_chance", 0.85);
  SureHitAction& cut = h.action("test.cut", 100);
  cut.sure = false;
  cut.hits = 2;
  cut.mp_cost = 20;
  SureHitAction& spell = h.action("test.spell", 100);
  spell.category = ActionDefinition::Category::MAGIC;
  SureHitAction& jab = h.action("test.jab", 100);
  jab.normal_attack = true;
  jab.mp_cost = 20;
  h.battle();
  h.apply(crit, PLAYER, {}, "black_cat_lance");
  h.apply(cost, PLAYER, {}, "normal_cost");
  h.land("test.spell");
  h.spin();
  EXPECT_NE(h.status(PLAYER, crit), nullptr);
  h.land("test.cut");
  h.spin();
  EXPECT_EQ(h.facts(GameFact::CRITICAL_RESOLVED).size(), 2u);
  EXPECT_EQ(h.status(PLAYER, crit), nullptr);
  EXPECT_DOUBLE_EQ(h.mp(PLAYER), 80);  // the normal-attack price stays for a normal attack
  EXPECT_NE(h.status(PLAYER, cost), nullptr);
  h.land("test.jab");
  h.spin();
  EXPECT_DOUBLE_EQ(h.mp(PLAYER), 70);
  EXPECT_EQ(h.status(PLAYER, cost), nullptr);
}

}  // namespace
}  // namespace wf
