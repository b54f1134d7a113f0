/*
 * Checks CombatRules from two sides: the armour factor it computes and the record it is stored in.
 * The armour test uses the default scale of 100 and then breaks it; the record test writes, edits
 * and reads back the four keys.
 */
#include "battle/combat_rules.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/values/numeric.h"
#include "support/check_message.h"
#include "support/round_trip.h"

namespace wf {
namespace {

TEST(CombatRules, ArmorFactorAtTheDefaultScale) {
  CombatRules rules;
  EXPECT_EQ(rules.armor_factor(0), 1.0);
  EXPECT_EQ(rules.armor_factor(-100), 1.5);
  // Armour from 0 up fits scale / (scale + armour): 300 gives 100 / 400 = 0.25. Below 0 it fits 2
  // - scale / (scale - armour): -300 gives 2 - 0.25 = 1.75.
  const std::pair<double, double> cases[] = {{50, 0.6667},  {100, 0.5},   {300, 0.25},
                                             {-50, 1.3333}, {-300, 1.75}, {1e300, 0.0}};
  for (auto [armor, factor] : cases) EXPECT_NEAR(rules.armor_factor(armor), factor, 1e-4) << armor;
  EXPECT_LT(rules.armor_factor(-1e12), 2.0);
  // A NaN armour counts as infinite armour.
  EXPECT_EQ(rules.armor_factor(NAN), 0.0);
  // The field can still be changed after a read, so armor_factor checks the scale itself.
  rules.armor_scale = 0;
  EXPECT_EQ(check_message([&] { rules.armor_factor(10); }), "Armor scale must be above 0: 0");
}

TEST(CombatRules, RecordHasAllFourKeys) {
  CombatRules rules;
  EXPECT_EQ(rules.to_record().debug_text(),
            R"({"armor_scale":100.0,"continuation_chance":0.25,"escape_base_percent":50.0,)"
            R"("escape_percent_per_level":3.0})");
  rules.continuation_chance = 0.5;
  EXPECT_TRUE(round_trips(rules));

  Value whole = rules.to_record();
  whole["escape_base_percent"] = 40;  // read as a float
  CombatRules back;
  ASSERT_EQ(CombatRules::from_record(whole, back), Err::OK);
  EXPECT_EQ(back.escape_base_percent, 40.0);
  EXPECT_EQ(back.continuation_chance, 0.5);

  for (const char* key :
       {"armor_scale", "continuation_chance", "escape_base_percent", "escape_percent_per_level"}) {
    // Every key is required; none falls back to its default.
    Value missing = rules.to_record();
    missing.as_dict().erase(key);
    EXPECT_EQ(CombatRules::from_record(missing, back), Err::INVALID_DATA) << key;
  }
  // A scale the formula cannot use is refused when read, not at the first attack.
  for (double scale : {0.0, -5.0, Numeric::INF}) {
    Value bad = rules.to_record();
    bad["armor_scale"] = scale;
    EXPECT_EQ(CombatRules::from_record(bad, back), Err::INVALID_DATA) << scale;
  }
}

}  // namespace
}  // namespace wf
