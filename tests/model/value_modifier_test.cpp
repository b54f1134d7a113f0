/*
 * Checks the arithmetic that keeps amounts usable around infinity and NaN, then the modifier terms
 * that hold such amounts. A factory builds a term, when() attaches a scope, matches() holds that
 * scope against a query, and accumulate() folds a second amount into the term under a calculation
 * profile. to_record() and from_record() carry a term through a Value.
 */
#include "model/records/value_modifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/values/calculation_rules.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "support/round_trip.h"

namespace wf {
namespace {

TEST(Numeric, ZeroWinsAndNanBecomesInfinity) {
  struct Case {
    double got, want;
  };
  // IEEE arithmetic gives NaN for 0 * inf, inf - inf, inf / inf and 0 / 0. Here a zero factor wins
  // over INF and NaN, equal infinities differ by 0 and have the ratio 1, and the other undefined
  // results become +INF. That includes -INF / INF, which loses its sign.
  const Case cases[] = {
      {Numeric::product(0, Numeric::INF), 0},
      {Numeric::product(NAN, 0), 0},
      {Numeric::product(Numeric::INF, -1), -Numeric::INF},
      {Numeric::difference(Numeric::INF, Numeric::INF), 0},
      {Numeric::difference(Numeric::INF, 5), Numeric::INF},
      {Numeric::ratio(Numeric::INF, Numeric::INF), 1},
      {Numeric::ratio(5, Numeric::INF), 0},
      {Numeric::ratio(0, 0), Numeric::INF},
      {Numeric::ratio(-Numeric::INF, Numeric::INF), Numeric::INF},
      {Numeric::normalized(NAN), Numeric::INF},
      {Numeric::normalized(-Numeric::INF), -Numeric::INF},
      {Numeric::sum(Numeric::INF, -Numeric::INF), Numeric::INF},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
  EXPECT_TRUE(Numeric::approximately_equal(Numeric::INF, Numeric::INF));
  EXPECT_FALSE(Numeric::approximately_equal(Numeric::INF, Numeric::MAX_FINITE));
  // The tolerance grows with the operands: 0.5 apart is equal at one million, while next to 0 a
  // gap of 0.0001 is already too wide.
  EXPECT_TRUE(Numeric::approximately_equal(1000000, 1000000.5));
  EXPECT_FALSE(Numeric::approximately_equal(0, 0.0001));
  EXPECT_TRUE(Numeric::approximately_equal(0, 0.000001));
}

TEST(Numeric, SaturatingAddStopsAtTheEndsOfTheIntegers) {
  constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
  constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
  struct Case {
    int64_t a, b, sum;
  };
  // MAX - 1 + 1 and MIN + MAX fit and must stay exact; only sums outside the range stick to an
  // end.
  for (const Case& c : {Case{2, 3, 5}, Case{MAX, 1, MAX}, Case{MAX - 1, 1, MAX}, Case{MAX, MAX, MAX},
                        Case{MIN, -1, MIN}, Case{MIN, MAX, -1}, Case{-5, 2, -3}})
    EXPECT_EQ(Numeric::saturating_add(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

// A term or growth amount computed as NaN is 0, never +inf, in release
// builds; a debug build stops at it. Infinities stay.
TEST(Numeric, AStoredAmountOfNanIsZero) {
  for (double kept : {2.5, 0.0, -3.0, Numeric::INF, -Numeric::INF}) EXPECT_EQ(Numeric::stored(kept), kept);
  EXPECT_EQ(ValueModifier::flat("atk", Numeric::INF).amount, Numeric::INF);
#ifdef NDEBUG
  EXPECT_EQ(Numeric::stored(NAN), 0.0);
  EXPECT_EQ(ValueModifier::flat("atk", NAN).amount, 0.0);
  EXPECT_EQ(ValueModifier::multiply("damage", NAN, "key").amount, 0.0);
#else
  EXPECT_THROW(Numeric::stored(NAN), CheckFailure);
  EXPECT_THROW(ValueModifier::flat("atk", NAN), CheckFailure);
#endif
}

TEST(ValueModifier, FactoriesNormalizeAndKeepPoolOnlyForIncrease) {
  ValueModifier inc = ValueModifier::pool_increase("hp_max", 0.35, CalculationRules::ATTRIBUTE, "hp");
  EXPECT_EQ(inc.operation, ValueModifier::Operation::INCREASE);
  EXPECT_EQ(inc.pool, CalculationRules::ATTRIBUTE);
  EXPECT_EQ(inc.key, Id("hp"));
  EXPECT_TRUE(ValueModifier::final_add("atk", 1).pool.empty());
  EXPECT_TRUE(ValueModifier::minimum("atk", 1).key.empty());
  EXPECT_EQ(ValueModifier::override("armor", 0).operation, ValueModifier::Operation::OVERRIDE);
}

TEST(ValueModifier, ScopeMatching) {
  ValueModifier magical = ValueModifier::flat("damage", 1).when({{"damage_type", "magical"}});
  // The list is enough for a match: it contains magical, although the single damage_type says
  // physical.
  Query with_list = {{"damage_type", "physical"}, {"damage_types", Array{"physical", "magical"}}};
  Query without_list = {{"damage_type", "physical"}};
  EXPECT_TRUE(magical.matches(with_list));
  EXPECT_FALSE(magical.matches(without_list));
  ValueModifier attack = ValueModifier::flat("damage", 1).when({{"action_category", "attack"}});
  // A scope key absent from the query refuses the match, while extra query keys such as actor_id
  // are ignored. A term without a scope matches even the empty query.
  EXPECT_FALSE(attack.matches(Query{}));
  EXPECT_TRUE(attack.matches({{"action_category", Id("attack")}, {"actor_id", "player"}}));
  EXPECT_TRUE(ValueModifier::flat("atk", 1).matches(Query{}));
  ValueModifier numeric = ValueModifier::flat("damage", 1).when({{"attack_index", 1}});
  EXPECT_TRUE(numeric.matches({{"attack_index", 1.0}}));  // numbers compare by value
}

TEST(ValueModifier, AccumulateByOperationAndStacking) {
  const CalculationRules& rules = CalculationRules::standard();
  const CalculationProfile& sum = rules.profile("atk");
  struct Case {
    ValueModifier term;
    double other;
    const char* profile;
    double want;
  };
  // The operation and the profile together pick the rule. Factors multiply with 0 winning over
  // INF, increases add (0.2 + 0.15), and a minimum keeps the larger value. Absolute reductions
  // shrink what is left, 1 - 0.5 * 0.5 = 0.75. The cap ratio keeps the smaller value, except that
  // 0 counts as no cap, so 0 with 0.8 gives 0.8.
  const Case cases[] = {
      {ValueModifier::multiply("damage", 0, "k"), Numeric::INF, "damage", 0},
      {ValueModifier::pool_increase("atk", 0.2, "attribute"), 0.15, "atk", 0.35},
      {ValueModifier::minimum("atk", 1), 3, "atk", 3},
      {ValueModifier::flat("absolute_damage_reduction", 0.5), 0.5, "absolute_damage_reduction", 0.75},
      {ValueModifier::flat("damage_cap_ratio", 0), 0.8, "damage_cap_ratio", 0.8},
      {ValueModifier::flat("damage_cap_ratio", 0.6), 0.8, "damage_cap_ratio", 0.6},
      {ValueModifier::final_add("atk", 2), 3, "atk", 5},
  };
  for (const Case& c : cases) {
    ValueModifier term = c.term;
    term.accumulate(c.other, rules.profile(c.profile));
    EXPECT_DOUBLE_EQ(term.amount, c.want) << c.profile;
  }
  // Overrides combine only when they nearly agree: 0.0000001 passes as equal to 0, but 1 is a
  // conflict.
  ValueModifier fixed = ValueModifier::override("armor", 0);
  fixed.accumulate(0.0000001, sum);
  EXPECT_THROW(fixed.accumulate(1, sum), CheckFailure);
  // EXPECT_THROW checks only the type, so the call is repeated to read the message. The check
  // above also covers the case where nothing is thrown, which this block would let pass.
  try {
    fixed.accumulate(1, sum);
  } catch (const CheckFailure& e) {
    EXPECT_STREQ(e.what(), "Conflicting attribute constraints: armor");
  }
}

TEST(ValueModifier, RecordRoundTripDropsSourceStampsKeepsScopeTypes) {
  ValueModifier term =
      ValueModifier::pool_increase("damage", 0.5, "final_damage", "pierce")
          .when({{"normal_attack", true}, {"action_category", "attack"}, {"attack_index", 2}});
  term.source_uid = "i00000001";
  term.source_family = "talent";
  EXPECT_TRUE(round_trips(term));
  Value record = term.to_record();
  EXPECT_EQ(keys_of(record),
            (std::vector<std::string>{"target", "operation", "amount", "pool", "key", "scope"}));
  ValueModifier back;
  ASSERT_EQ(ValueModifier::from_record(record, back), Err::OK);
  EXPECT_TRUE(back.source_uid.empty());
  EXPECT_TRUE(back.scope.get("normal_attack").is_bool());
  EXPECT_EQ(back.scope.get("action_category").as_string(), "attack");
  // The record carries no source stamps, so they are cleared here before the remaining fields are
  // compared.
  term.source_uid = Id();
  term.source_family = Id();
  EXPECT_EQ(back, term);
}

TEST(ValueModifier, MovesCarryEveryFieldWithOrWithoutSource) {
  // Short and long sources take different paths inside std::string.
  for (const char* source : {"", "i00000001", "a source uid longer than any inline buffer"}) {
    ValueModifier term = ValueModifier::pool_increase("damage", 0.5, "final_damage", "pierce")
                             .when({{"normal_attack", true}, {"attack_index", 2}});
    term.source_uid = source;
    term.source_family = "talent";
    const ValueModifier copy = term;
    ValueModifier moved(std::move(term));
    EXPECT_EQ(moved, copy) << source;
    EXPECT_EQ(moved.source_uid, source);
    ValueModifier assigned = ValueModifier::flat("atk", 1);
    // The target starts with a source of its own. When the moved term has none, the assignment
    // must clear this one, not leave it behind.
    assigned.source_uid = "i00000009";
    assigned = std::move(moved);
    EXPECT_EQ(assigned, copy) << source;
  }
}

TEST(ValueModifier, MalformedRecordsAreInvalidData) {
  Value good = ValueModifier::flat("atk", 1).to_record();
  // Every key is required, even those flat() was given no value for.
  for (const char* drop : {"target", "operation", "amount", "pool", "key", "scope"}) {
    Value bad = good;
    bad.as_dict().erase(drop);
    ValueModifier out;
    EXPECT_EQ(ValueModifier::from_record(bad, out), Err::INVALID_DATA) << drop;
  }
  Value bad_op = good;
  bad_op["operation"] = 6;
  ValueModifier out;
  EXPECT_EQ(ValueModifier::from_record(bad_op, out), Err::INVALID_DATA);
  Value bad_scope = good;
  bad_scope["scope"] = Array{};
  EXPECT_EQ(ValueModifier::from_record(bad_scope, out), Err::INVALID_DATA);
}

}  // namespace
}  // namespace wf
