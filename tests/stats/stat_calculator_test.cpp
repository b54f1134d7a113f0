/*
 * Checks a staged calculation that takes a base through flat terms, additive pools, factors, a
 * final add, a minimum and an override, and the report that describes the stages. Small builders
 * make the terms and a profile, which go to StatCalculator::compute, and the returned report is
 * compared with values worked out by hand. Two tables cover numeric edge cases and rejected input,
 * and a sweep holds the untouched shortcut to the full calculation. The last tests use a report
 * after the calculation: scaling it, running it again on another base and encoding it as a record.
 */
#include "stats/stat_calculator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/values/calculation_rules.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "platform/value_codec.h"

namespace wf {
namespace {

using Terms = std::vector<ValueModifier>;

// The default pool is the one inc() uses by default, so the two builders work together without
// naming a pool. A test that increases another pool has to list it here, or compute raises
// "Unregistered pool".
CalculationProfile profile(FlatStacking rule, std::vector<Id> pools = {"attribute"}) {
  return CalculationProfile("x", "", std::move(pools)).stacking(rule);
}

// The key "x" matches the profile's key, and it is the name that ends the messages in
// ProgrammingErrors.
ValueModifier add(double v) {
  return ValueModifier::flat("x", v);
}
ValueModifier inc(double v, Id pool = "attribute") {
  return ValueModifier::pool_increase("x", v, pool);
}

// Pools no term increases take the profile's shared entry: it must record
// exactly what a fresh entry records (reals, not integers), name the pool the
// profile has now, and give way to a fresh entry once a term increases it.
TEST(StatCalculator, UnchangedPoolEntriesRecordAsFreshOnes) {
  // The doubles keep 0.0 and 1.0 as reals; integer literals would build a value that identical()
  // tells apart from the recorded entry.
  auto pool_entry = [](Id pool, double increase, double multiplier) {
    return Value(Dict{{"pool", pool}, {"increase", increase}, {"multiplier", multiplier}});
  };
  CalculationProfile two = profile(FlatStacking::SUM, {"attribute", "growth"});
  // Only growth is increased, so attribute shows the unchanged entry (0.0 and 1.0) and growth a
  // computed one (0.5 and 1.5). Entries follow the profile's pool order.
  CalculationReport r = StatCalculator::compute(10, {inc(0.5, "growth")}, two);
  ASSERT_EQ(r.pools.size(), 2u);
  EXPECT_TRUE(identical(r.pools[0], pool_entry("attribute", 0.0, 1.0)));
  EXPECT_TRUE(identical(r.pools[1], pool_entry("growth", 0.5, 1.5)));
  EXPECT_TRUE(
      identical(StatCalculator::compute(10, {inc(0.5)}, two).pools[0], pool_entry("attribute", 0.5, 1.5)));
  // The rename comes after earlier computes on the same profile, so an entry that kept the old
  // name would show up here.
  two.pools[0] = "talent";
  EXPECT_TRUE(identical(StatCalculator::compute(10, {}, two).pools[0], pool_entry("talent", 0.0, 1.0)));
}

TEST(StatCalculator, WorkedExample) {
  // Both increases fall in one pool and add up before multiplying: 10 + 5 = 15, x (1 + 0.2 + 0.3)
  // = 22.5, x 2 = 45, + 1 = 46, raised to 50 by the minimum. The order matters to the test: index
  // 3 must stay the factor and the minimum must stay last for pop_back.
  Terms terms = {add(5),
                 inc(0.2),
                 inc(0.3),
                 ValueModifier::multiply("x", 2, "double"),
                 ValueModifier::final_add("x", 1),
                 ValueModifier::minimum("x", 50)};
  terms[3].source_uid = "i00000007";
  CalculationReport r = StatCalculator::compute(10, terms, profile(FlatStacking::SUM));
  EXPECT_EQ(r.base, 10);
  EXPECT_EQ(r.after_flat, 15);
  EXPECT_EQ(r.flat_total, 5);
  // The minimum is already applied in before_override, which is why this is 50 and not 46.
  EXPECT_EQ(r.before_override, 50);
  EXPECT_EQ(r.result, 50);
  EXPECT_EQ(r.flat_stacking, "sum");
  EXPECT_EQ(Value(r.pools),
            Value(Array{Dict{{"pool", "attribute"}, {"increase", 0.5}, {"multiplier", 1.5}}}));
  EXPECT_EQ(Value(r.factors),
            Value(Array{Dict{{"source_uid", "i00000007"}, {"key", "double"}, {"ratio", 2.0}}}));
  EXPECT_EQ(r.terms, terms);
  EXPECT_EQ(r.increase("attribute"), 0.5);
  // A pool the profile does not have reads as no increase instead of raising an error.
  EXPECT_EQ(r.increase("growth"), 0);
  // Without the minimum the chain shows each stage: 15 x 1.5 x 2 + 1.
  terms.pop_back();
  EXPECT_EQ(StatCalculator::compute(10, terms, profile(FlatStacking::SUM)).result, 46);

  // Passing false leaves out the recorded detail but must not change the number.
  CalculationReport plain = StatCalculator::compute(10, terms, profile(FlatStacking::SUM), false);
  EXPECT_EQ(plain.result, 46);
  EXPECT_TRUE(plain.terms.empty());
  EXPECT_TRUE(plain.pools.empty());
  EXPECT_TRUE(plain.factors.empty());
  EXPECT_TRUE(plain.flat_stacking.empty());
}

// Infinity cases pin results that plain floating point would turn into NaN: infinity x 0 gives 0,
// and infinity plus -infinity stays infinity. A NaN base counts as infinity from the start.
TEST(StatCalculator, EdgeCases) {
  struct Case {
    const char* name;
    FlatStacking rule;
    std::vector<Id> pools;
    double base;
    Terms terms;
    // after_flat is the value once the base and flat terms are combined, before pools. Remaining
    // product gives 1 - 0.7 x 0.5 x 0.5 = 0.825. Lowest positive treats the base as a candidate
    // too, but skips zero and negatives; with terms and no positive candidate it gives 0, while
    // without terms the base passes through, even -5.
    double after_flat, result;
  };
  const std::vector<Id> attr = {"attribute"};
  // Two rows fix the order of the last stages. With final add 3 and minimum 5 on base 1, 1 + 3 = 4
  // is raised to 5; applying the minimum first would give 8. An override of 2 beats a minimum of
  // 5. The negative base row shows why a pool multiplier stops at 0: -10 x (1 - 1.5) would
  // otherwise become +5.
  const Case cases[] = {
      {"no terms", FlatStacking::SUM, attr, 7, {}, 7, 7},
      {"nan base", FlatStacking::SUM, attr, NAN, {}, Numeric::INF, Numeric::INF},
      {"zero factor on infinity",
       FlatStacking::SUM,
       attr,
       Numeric::INF,
       {ValueModifier::multiply("x", 0, "k")},
       Numeric::INF,
       0},
      {"zero final add is not added",
       FlatStacking::SUM,
       attr,
       Numeric::INF,
       {ValueModifier::final_add("x", 0)},
       Numeric::INF,
       Numeric::INF},
      {"inf plus -inf final add",
       FlatStacking::SUM,
       attr,
       Numeric::INF,
       {ValueModifier::final_add("x", -Numeric::INF)},
       Numeric::INF,
       Numeric::INF},
      {"remaining product", FlatStacking::REMAINING_PRODUCT, attr, 0.3, {add(0.5), add(0.5)}, 0.825, 0.825},
      {"remaining product clamps", FlatStacking::REMAINING_PRODUCT, attr, 1.5, {add(0.5)}, 1, 1},
      {"lowest positive", FlatStacking::LOWEST_POSITIVE, attr, 0, {add(0.6), add(0.4)}, 0.4, 0.4},
      {"lowest positive ignores negative", FlatStacking::LOWEST_POSITIVE, attr, 1.0, {add(-0.2)}, 1.0, 1.0},
      {"lowest positive from negative", FlatStacking::LOWEST_POSITIVE, attr, -5, {add(-1)}, 0, 0},
      {"lowest positive no terms", FlatStacking::LOWEST_POSITIVE, attr, -5, {}, -5, -5},
      {"pools multiply", FlatStacking::SUM, {"attribute", "growth"}, 1, {inc(0.5), inc(1.0, "growth")}, 1, 3},
      {"one pool adds", FlatStacking::SUM, attr, 1, {inc(0.5), inc(0.5)}, 1, 2},
      // A cut past -100% takes the whole value: growth lowered eleven times
      // by 15% must not turn every level-up into a loss.
      {"cut past the whole value", FlatStacking::SUM, {"growth"}, 600, {inc(-0.15 * 11, "growth")}, 600, 0},
      {"cut of a negative value", FlatStacking::SUM, attr, -10, {inc(-1.5)}, -10, 0},
      {"cut past the whole, then factor",
       FlatStacking::SUM,
       attr,
       10,
       {inc(-3), ValueModifier::multiply("x", 2, "k"), ValueModifier::final_add("x", 4)},
       10,
       4},
      {"a pool cut to 0 before another",
       FlatStacking::SUM,
       {"attribute", "growth"},
       2,
       {inc(-2), inc(1.0, "growth")},
       2,
       0},
      {"minimum after final add",
       FlatStacking::SUM,
       attr,
       1,
       {ValueModifier::minimum("x", 5), ValueModifier::final_add("x", 3)},
       1,
       5},
      {"override below minimum",
       FlatStacking::SUM,
       attr,
       1,
       {ValueModifier::minimum("x", 5), ValueModifier::override("x", 2)},
       1,
       2},
      {"equal overrides",
       FlatStacking::SUM,
       attr,
       1,
       {ValueModifier::override("x", 0.3), ValueModifier::override("x", 0.3)},
       1,
       0.3},
      {"overrides within tolerance",
       FlatStacking::SUM,
       attr,
       1,
       {ValueModifier::override("x", 1000), ValueModifier::override("x", 1000.001)},
       1,
       1000.001},
  };
  for (const Case& c : cases) {
    CalculationReport r = StatCalculator::compute(c.base, c.terms, profile(c.rule, c.pools));
    EXPECT_EQ(r.after_flat, c.after_flat) << c.name;
    // The equality test must come first for infinite results, since infinity minus infinity is NaN
    // and fails the tolerance check. The tolerance absorbs rounding in the other rows.
    EXPECT_TRUE(r.result == c.result || std::fabs(r.result - c.result) < 1e-12) << c.name << ": " << r.result;
  }
  // Remaining product shows each fold: 0.3 then 0.65 then 0.825.
  EXPECT_NEAR(StatCalculator::compute(0.3, {add(0.5)}, profile(FlatStacking::REMAINING_PRODUCT)).result, 0.65,
              1e-12);
}

TEST(StatCalculator, UntouchedMatchesTheFullCalculation) {
  // Both zeros are listed because they compare equal, so a lost sign shows up only through signbit
  // below.
  const double bases[] = {0.0, -0.0, 2.5, -3.0, Numeric::INF, -Numeric::INF, std::nan("")};
  const std::vector<Id> pool_sets[] = {{}, {"attribute"}, {"damage_type", "damage_delivery", "final_damage"}};
  for (FlatStacking rule :
       {FlatStacking::SUM, FlatStacking::REMAINING_PRODUCT, FlatStacking::LOWEST_POSITIVE})
    for (const std::vector<Id>& pools : pool_sets)
      for (double base : bases) {
        const CalculationProfile p = profile(rule, pools);
        const double full = StatCalculator::compute(base, {}, p, false).result;
        const double quick = StatCalculator::untouched(base, p);
        // Bit for bit: a -0 that the pools turn into 0 must come out the same way.
        EXPECT_TRUE(identical(Value(full), Value(quick)) && std::signbit(full) == std::signbit(quick))
            << base << " with " << pools.size() << " pools";
      }
}

TEST(StatCalculator, ProgrammingErrors) {
  struct Case {
    Terms terms;
    std::vector<Id> pools;
    const char* message;
  };
  // Overrides 0.3 and 0.4 conflict, whereas 1000 and 1000.001 in EdgeCases are close enough to
  // pass. An empty pool list registers nothing, so even the default pool is refused.
  const Case cases[] = {
      {{ValueModifier::override("x", 0.3), ValueModifier::override("x", 0.4)},
       {"attribute"},
       "Conflicting hard attribute constraints: x"},
      {{inc(0.1, "growth")}, {"attribute"}, "Unregistered pool growth for x"},
      {{inc(0.1)}, {}, "Unregistered pool attribute for x"},
      // The pool stop comes while the terms are taken, before the override check.
      {{ValueModifier::override("x", 1), ValueModifier::override("x", 2), inc(0.1, "cost")},
       {"attribute"},
       "Unregistered pool cost for x"},
  };
  for (const Case& c : cases) {
    try {
      StatCalculator::compute(1, c.terms, profile(FlatStacking::SUM, c.pools));
      // Reached only if compute returns normally. It records the failure and lets the loop go on
      // to the next case.
      ADD_FAILURE() << c.message << " not raised";
    } catch (const CheckFailure& failure) {
      EXPECT_STREQ(failure.what(), c.message);
    }
  }
}

TEST(CalculationReport, ScaleAndRecalculate) {
  CalculationProfile p = profile(FlatStacking::SUM);
  CalculationReport r = StatCalculator::compute(4, {add(6)}, p);
  // scaled changes the report itself: (4 + 6) x 2 = 20. The factor reaches before_override and
  // result, but after_flat keeps the unscaled 10.
  r.scaled(2);
  EXPECT_EQ(r.result, 20);
  EXPECT_EQ(r.before_override, 20);
  EXPECT_EQ(r.final_factor, 2);
  EXPECT_EQ(r.after_flat, 10);
  EXPECT_EQ(r.scaled(0).result, 0);  // scaling by 0 wins over everything
  // Puts the factor back after scaling by 0, so that the next step gives (5 + 6) x 2 = 22 from the
  // recorded terms and the new base.
  r.final_factor = 2;
  CalculationReport again = r.recalculate(5, p);
  EXPECT_EQ(again.result, 22);
  EXPECT_EQ(again.final_factor, 2);

  // A report that is not rebasable ignores the new base 100 and keeps its own 4, giving (4 + 6) x
  // 2 = 20. The terms and final factor still apply, and the flag carries over to the new report.
  r.rebasable = false;
  CalculationReport fixed = r.recalculate(100, p);
  EXPECT_EQ(fixed.result, 20);
  EXPECT_FALSE(fixed.rebasable);

  CalculationReport bare = StatCalculator::compute(4, {add(6)}, p, false);
  bare.scaled(3);
  // The flat 6 is lost along with the terms: 5 x 3 = 15, where a recorded report would give (5 +
  // 6) x 3 = 33.
  EXPECT_EQ(bare.recalculate(5, p).result, 15);  // no recorded terms: base x final factor
}

TEST(CalculationReport, RecordKeysAndTerms) {
  ValueModifier term =
      ValueModifier::pool_increase("x", 0.25, "attribute", "bonus").when({{"delivery", "direct"}});
  term.source_uid = "i00000002";
  term.source_family = "talent";
  Value record =
      StatCalculator::compute(2, {term, add(1)}, profile(FlatStacking::LOWEST_POSITIVE)).to_record();
  std::vector<std::string> keys;
  for (const auto& [key, value] : record.as_dict()) keys.push_back(key.as_string());
  // Comparing vectors pins the order of the keys as well as their names.
  EXPECT_EQ(keys, (std::vector<std::string>{"base", "flat", "flat_stacking", "after_flat", "pools", "factors",
                                            "terms", "before_override", "result", "final_factor"}));
  EXPECT_EQ(record["flat_stacking"], Value("lowest_positive"));
  // Terms keep the order they were passed in, so the pool increase comes first although flat terms
  // are applied before pools. Its delivery condition is not part of the recorded entry.
  EXPECT_EQ(record["terms"].as_array()[0], Value(Dict{{"source_uid", "i00000002"},
                                                      {"source_family", "talent"},
                                                      {"key", "bonus"},
                                                      {"operation", 1},
                                                      {"pool", "attribute"},
                                                      {"amount", 0.25}}));
  // Display data only: it is never read back, but it must survive the encoding unchanged.
  Value decoded;
  ASSERT_EQ(decode_value(encode_value(record), decoded), Err::OK);
  EXPECT_TRUE(identical(decoded, record));
}

}  // namespace
}  // namespace wf
