/*
 * Checks the registry of calculation profiles and the arithmetic hung on it. The first tests read
 * the shared registry from standard() and pin its target order, default values and some profile
 * settings. The stacking test folds pairs of flat values under one rule at a time. The last tests
 * build a small registry of their own to provoke failures, and spread one modifier template over a
 * group of attributes.
 */
#include "model/values/calculation_rules.h"

#include <gtest/gtest.h>

#include "model/records/value_modifier.h"
#include "model/values/numeric.h"
#include "platform/check.h"

namespace wf {
namespace {

TEST(CalculationRules, TargetsInRegistrationOrder) {
  const CalculationRules& rules = CalculationRules::standard();
  const std::vector<Id>& targets = rules.targets();
  // Stops the test on a wrong count, since front() and back() need a non-empty vector. Registering
  // or dropping a target means changing this number too.
  ASSERT_EQ(targets.size(), 99u);
  EXPECT_EQ(targets.front(), Id("experience_requirement"));
  EXPECT_EQ(targets.back(), Id("damage"));
  EXPECT_EQ(rules.index_of("strength_growth"), rules.index_of("strength") + 1);
  EXPECT_EQ(rules.index_of("agility"), rules.index_of("strength_growth") + 1);
  // Compares addresses: repeated calls must return the same registry, not an equal copy.
  EXPECT_EQ(&rules, &CalculationRules::standard());
  std::vector<std::pair<std::string, double>> defaults;
  // The ids become strings so the list can be compared with plain literals. The vector comparison
  // also fixes the order of the defaults.
  for (auto [id, value] : rules.default_values()) defaults.emplace_back(id.str(), value);
  EXPECT_EQ(defaults, (std::vector<std::pair<std::string, double>>{{"action_power", 1},
                                                                   {"damage_reduction_power", 1},
                                                                   {"turn_action_count", 1},
                                                                   {"draw_candidate_count", 3},
                                                                   {"evade_probability_cap", 1},
                                                                   {"shield_generation_factor", 1}}));
  for (Id id : CalculationRules::rate_targets()) EXPECT_TRUE(rules.has(id)) << id.str();
  for (Id id : AttributeGroup::numerical()) EXPECT_TRUE(rules.has(id)) << id.str();
  EXPECT_EQ(AttributeGroup::numerical().size(), 43u);
}

TEST(CalculationRules, ProfilesCarryTheirSettings) {
  const CalculationRules& rules = CalculationRules::standard();
  const CalculationProfile& cap = rules.profile("evade_probability_cap");
  EXPECT_EQ(cap.flat_stacking, FlatStacking::LOWEST_POSITIVE);
  EXPECT_EQ(cap.polarity, -1.0);
  EXPECT_TRUE(cap.is_ratio());
  const CalculationProfile& damage = rules.profile("damage");
  EXPECT_EQ(damage.pools, (std::vector<Id>{"damage_type", "damage_delivery", "final_damage"}));
  EXPECT_EQ(rules.profile("hp_cost").label, "hp费用");
  EXPECT_EQ(rules.profile("atk_growth").label, "ATK成长");
  EXPECT_TRUE(rules.profile("crit_chance").pools.empty());
}

TEST(CalculationProfile, StackingRules) {
  CalculationProfile p("x", "", {});
  struct Case {
    FlatStacking rule;
    double a, b, want;
  };
  // REMAINING_PRODUCT gives 1 - (1 - a)(1 - b) with inputs held to 0..1: 0.5 and 0.5 give 0.75,
  // 1.5 counts as 1, -0.5 as 0. LOWEST_POSITIVE skips zero and negative values and gives 0 when
  // neither is positive.
  const Case cases[] = {
      {FlatStacking::SUM, Numeric::INF, -Numeric::INF, Numeric::INF},
      {FlatStacking::REMAINING_PRODUCT, 0.5, 0.5, 0.75},
      {FlatStacking::REMAINING_PRODUCT, 1.5, 0.2, 1},
      {FlatStacking::REMAINING_PRODUCT, -0.5, 0.3, 0.3},
      {FlatStacking::LOWEST_POSITIVE, 0, 0.8, 0.8},
      {FlatStacking::LOWEST_POSITIVE, 0.6, 0.8, 0.6},
      {FlatStacking::LOWEST_POSITIVE, 0.6, 0, 0.6},
      {FlatStacking::LOWEST_POSITIVE, 0.6, -1, 0.6},
      {FlatStacking::LOWEST_POSITIVE, -1, -2, 0},
      {FlatStacking::LOWEST_POSITIVE, 1, 0.8, 0.8},  // evade cap default 1 with a term 0.8
  };
  for (const Case& c : cases) {
    // One profile serves the whole loop, so the rule must be set before stack() is called.
    p.stacking(c.rule);
    EXPECT_DOUBLE_EQ(p.stack(c.a, c.b), c.want) << flat_stacking_name(c.rule) << " " << c.a << " " << c.b;
  }
}

TEST(CalculationRules, RegistryErrors) {
  EXPECT_THROW(CalculationRules::standard().profile("nope"), CheckFailure);
  CalculationRules rules;
  rules.register_profile(CalculationProfile("x", "", {}));
  // EXPECT_THROW would check the type alone; catching by hand lets the exact text be compared, and
  // FAIL() reports a call that did not throw.
  try {
    rules.register_profile(CalculationProfile("x", "", {}));
    FAIL();
  } catch (const CheckFailure& e) {
    EXPECT_STREQ(e.what(), "Duplicate calculation target: x");
  }
  try {
    rules.profile("y");
    FAIL();
  } catch (const CheckFailure& e) {
    EXPECT_STREQ(e.what(), "Unregistered calculation target: y");
  }
}

TEST(AttributeGroup, TermsCopyTheTemplatePerTarget) {
  // The template carries an empty target, which terms() replaces with a group member's id while
  // keeping the operation and key.
  auto terms = AttributeGroup::terms(AttributeGroup::primary(), ValueModifier::override(Id(), 5, "k"));
  ASSERT_EQ(terms.size(), 3u);
  EXPECT_EQ(terms[0].target, Id("strength"));
  EXPECT_EQ(terms[2].target, Id("intelligence"));
  for (const ValueModifier& t : terms) {
    EXPECT_EQ(t.operation, ValueModifier::Operation::OVERRIDE);
    EXPECT_EQ(t.key, Id("k"));
  }
}

}  // namespace
}  // namespace wf
