// The buffs of player actions: recovery, amplification, growing penetration,
// raised attributes and the MP shortfall paid with HP, in real battles.
#include <gtest/gtest.h>

#include "support/content_harness.h"

namespace wf {
namespace {

using namespace fixtures::harness;
using fixtures::SureHitAction;
using Category = ActionDefinition::Category;

const Id PENETRATION("status.action.penetration_stack");
const Id POTENTIAL("status.action.rt008");
const Id SHORTFALL("status.action.mana_shortfall");

TEST(ActionBuffStatuses, TermsOnTheOwner) {
  struct Case {
    const char* status;
    Dict params;
    Id stat;
    double value;
    bool added;  // to what the stat was, else the value itself
  };
  const Case cases[] = {
      {"status.action.equipment_burst", {}, "equipment_amplification", 1.0, true},
      {"status.action.penetration_stack", {{"amount", 20.0}}, "physical_penetration_flat", 20, true},
      {"status.action.rt008", {{"agility", 100.0}}, "agility", 100, false},
      {"status.action.rt008", {{"agility", 100.0}}, "strength", 100, false},
      {"status.action.rt008", {{"agility", 100.0}}, "intelligence", 100, false},
      {"status.action.rt008", {}, "agility", 40, false},  // nothing passed, nothing changed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.status) + " " + c.stat.str());
    ContentHarness h;
    h.player_stats.set("strength", 100);
    h.player_stats.set("agility", 40);
    h.player_stats.set("intelligence", 100);
    h.battle();
    const double before = h.stat(PLAYER, c.stat);
    h.apply(c.status, PLAYER, c.params);
    EXPECT_DOUBLE_EQ(h.stat(PLAYER, c.stat), c.added ? before + c.value : c.value);
  }
}

// The blood recovery raises HP recoveries by 40% until the end of the next enemy action.
TEST(ActionBuffStatuses, BloodRecoveryRaisesHealingForOneEnemyAction) {
  ContentHarness h;
  h.battle();
  h.engine().state.player().hp = 100;
  h.apply("status.action.cb037", PLAYER, {}, "blood_recovery");
  h.run({RuleEffect::resource_change(ResourceRequest(100, "hp", PLAYER))});
  EXPECT_DOUBLE_EQ(h.hp(PLAYER), 240);
  h.spin();
  EXPECT_EQ(h.status(PLAYER, "status.action.cb037"), nullptr);
  h.run({RuleEffect::resource_change(ResourceRequest(100, "hp", PLAYER))});
  EXPECT_DOUBLE_EQ(h.hp(PLAYER), 340);
}

// Five hits of one source give 100 flat penetration for the rest of the
// battle; the overriding attributes hold whatever the attributes grow to, and a
// second use replaces them.
TEST(ActionBuffStatuses, PenetrationAddsUpAndPotentialHoldsItsValues) {
  ContentHarness h;
  h.player_stats.set("strength", 100);
  h.player_stats.set("agility", 40);
  h.battle();
  const double own = h.stat(PLAYER, "physical_penetration_flat");
  for (int hit = 0; hit < 5; ++hit) h.apply(PENETRATION, PLAYER, {{"amount", 20.0}}, "penetration");
  ASSERT_EQ(h.statuses(PLAYER, PENETRATION).size(), 1u);
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "physical_penetration_flat"), own + 100);
  for (int spin = 0; spin < 3; ++spin) h.spin();
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "physical_penetration_flat"), own + 100);

  h.apply(POTENTIAL, PLAYER, {{"agility", 100.0}}, "potential");
  h.engine().state.player().stats.base.set("agility", 500);
  h.engine().rebuild();
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "agility"), 100);
  h.apply(POTENTIAL, PLAYER, {{"agility", 120.0}}, "potential", PLAYER, "other");
  ASSERT_EQ(h.statuses(PLAYER, POTENTIAL).size(), 1u);
  EXPECT_DOUBLE_EQ(h.stat(PLAYER, "agility"), 120);
  h.win();
  EXPECT_EQ(h.status(PLAYER, PENETRATION), nullptr);
  EXPECT_EQ(h.status(PLAYER, POTENTIAL), nullptr);
}

// A magic action short of MP pays the shortfall with HP at 4 MP to 1 HP,
// once; an action with MP enough, a non-magic action, or HP too low to pay
// leaves the status as it was.
TEST(ActionBuffStatuses, TheMpShortfallIsPaidOnceWithHp) {
  struct Case {
    const char* name;
    Category category;
    double mp, hp;
    double mp_paid, hp_paid;
    bool kept;
  };
  const Case cases[] = {
      {"short of MP", Category::MAGIC, 30, 1000, 30, 5, false},
      {"MP enough", Category::MAGIC, 60, 1000, 50, 0, true},
      {"an attack action", Category::ATTACK, 30, 1000, 0, 0, true},
      {"HP too low", Category::MAGIC, 30, 5, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentHarness h;
    SureHitAction& spell = h.action("test.costly", 10);
    spell.category = c.category;
    spell.mp_cost = 50;
    h.battle();
    h.land("test.costly");
    h.engine().state.player().mp = c.mp;
    h.engine().state.player().hp = c.hp;
    h.apply(SHORTFALL, PLAYER, {{"remaining", 1.0}}, "mana_shortfall");
    h.spin();
    EXPECT_DOUBLE_EQ(c.mp - h.mp(PLAYER), c.mp_paid);
    EXPECT_DOUBLE_EQ(c.hp - h.hp(PLAYER), c.hp_paid);
    EXPECT_EQ(h.status(PLAYER, SHORTFALL) != nullptr, c.kept);
  }
}

}  // namespace
}  // namespace wf
