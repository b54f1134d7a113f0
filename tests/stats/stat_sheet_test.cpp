/*
 * Checks how a stat sheet turns terms, base values and conversions into final values, and when it
 * may reuse an answer it has already worked out. Most tests build a sheet through sheet_with,
 * which files terms under one source and indexes them, then add conversions whose formulas read
 * other stats back through a StatReader. The order of calls matters throughout: filed terms count
 * after rebuild_index, and fields written directly reach a value already read after clear_caches.
 * Counters inside formulas and query makers show whether an answer was computed or reused. Errors
 * raised as CheckFailure are compared by their exact text through failure_of, while record reading
 * reports its errors as an Err code.
 */
#include "stats/stat_sheet.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "model/contexts/stat_reader.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "support/holdings_check.h"
#include "support/round_trip.h"

namespace wf {
namespace {

using Terms = std::vector<ValueModifier>;

// Turns a CheckFailure into its message so that a test can compare the whole text. An exception of
// another type passes through and fails the test, and a call that raises nothing gives a text that
// matches no expected message.
std::string failure_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const CheckFailure& failure) {
    return failure.what();
  }
  return "(no failure)";
}

// A sheet with one source's terms indexed, as the assembly leaves it.
StatSheet sheet_with(const Terms& terms, StatMap base = {}) {
  StatSheet sheet;
  sheet.base = std::move(base);
  // The source id is fixed, so a test that files more terms under "i00000001" replaces these,
  // while one that wants to add to them needs another id.
  sheet.set_source("i00000001", terms);
  sheet.rebuild_index();
  return sheet;
}

// A conversion target = factor x input, counting how often its formula runs.
AttributeConversion linear(Id target, Id input, double factor, int* calls = nullptr) {
  // The template's amount of 0 is only a placeholder: the formula's result takes its place on each
  // evaluation, as with strength 10 and factor 1 giving a term of 10. The key "derived" stays on
  // the evaluated term. The lambda holds calls as a plain pointer, so the counter must outlive
  // every sheet that keeps the conversion.
  return AttributeConversion(ValueModifier::flat(target, 0, "derived"), {input},
                             [input, factor, calls](const StatReader& reader) {
                               if (calls != nullptr) ++*calls;
                               return reader.value(input) * factor;
                             });
}

TEST(StatSheet, DefaultsOriginalsAndScopes) {
  StatSheet sheet;
  EXPECT_EQ(sheet.value("turn_action_count"), 1.0);
  EXPECT_EQ(sheet.value("draw_candidate_count"), 3.0);
  EXPECT_EQ(sheet.value("atk"), 0.0);

  // The two stats get the same numbers to show the two ways of combining: a cap takes the lower of
  // 0.5 and 0.3, an ordinary stat adds them to 0.8. original() sees these direct writes at once,
  // with no clear_caches in between.
  sheet.base = {{"damage_cap_ratio", 0.5}, {"atk", 0.5}};
  sheet.permanent = {{"damage_cap_ratio", 0.3}, {"atk", 0.3}};
  EXPECT_EQ(sheet.original("damage_cap_ratio"), 0.3);  // lowest positive
  EXPECT_EQ(sheet.original("atk"), 0.8);
  // originals() lists a stat that has only a permanent part, and the stats whose default is not
  // zero, but leaves out one with neither, such as armor.
  sheet.permanent.set("hp_max", 5);
  StatMap originals = sheet.originals();
  EXPECT_EQ(originals.get("atk"), 0.8);
  EXPECT_EQ(originals.get("hp_max"), 5);
  EXPECT_EQ(originals.get("turn_action_count"), 1);
  EXPECT_EQ(originals.get("draw_candidate_count"), 3);
  EXPECT_FALSE(originals.contains("armor"));

  // A scoped term counts only when the query answers its scope, so each stat here falls back to 0
  // without a match.
  StatSheet scoped = sheet_with({ValueModifier::flat("atk", 7).when({{"action_category", "magic"}}),
                                 ValueModifier::flat("damage", 2).when({{"damage_type", "magical"}})});
  struct Case {
    Id stat;
    Query query;
    double want;
  };
  // Extra query properties do not stop a match, but a missing one does. The fifth row matches
  // through the list: damage_type says physical, yet damage_types also holds magical, so the term
  // of 2 counts. With the list gone, the sixth row gives 0.
  const Case cases[] = {
      {"atk", {{"action_category", "magic"}}, 7},
      {"atk", {{"action_category", Id("magic")}, {"actor_id", "player"}}, 7},
      {"atk", {}, 0},
      {"atk", {{"action_category", "attack"}}, 0},
      {"damage", {{"damage_type", "physical"}, {"damage_types", Array{"physical", "magical"}}}, 2},
      {"damage", {{"damage_type", "physical"}}, 0},
      {"damage", {{"damage_type", "magical"}}, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(scoped.value(c.stat, c.query), c.want)
        << c.stat.str() << " " << c.query.to_record().debug_text();
}

TEST(StatSheet, QueryCachesComputeOnceAndIgnoreUntestedKeys) {
  int calls = 0;
  // The one scoped term on atk makes action_category the only property that can change its value,
  // and the conversion from strength gives the counter something to count. Unscoped atk is 10, and
  // magic adds 5 for 15.
  StatSheet sheet = sheet_with({ValueModifier::flat("atk", 5).when({{"action_category", "magic"}}),
                                ValueModifier::flat("strength", 10)});
  sheet.add_conversion("i00000001", "talent", linear("atk", "strength", 1, &calls));
  EXPECT_EQ(sheet.value("atk"), 10);
  EXPECT_EQ(sheet.value("atk"), 10);
  EXPECT_EQ(calls, 1);
  Query magic = {{"action_category", "magic"}, {"actor_id", "player"}};
  EXPECT_EQ(sheet.value("atk", magic), 15);
  EXPECT_EQ(sheet.value("atk", Query{{"action_category", "magic"}, {"actor_id", "enemy"}, {"x", 1}}), 15);
  EXPECT_EQ(calls, 2);  // the other properties are tested by no term: one key
  // Neither query meets the scope, yet each runs the formula once. The first files its answer
  // under attack and the second under an absent action_category, which is also kept apart from the
  // plain read made without a query.
  EXPECT_EQ(sheet.value("atk", Query{{"action_category", "attack"}}), 10);
  EXPECT_EQ(sheet.value("atk", Query{{"actor_id", "player"}}), 10);
  EXPECT_EQ(calls, 4);  // a present and an absent property are different keys
  EXPECT_EQ(sheet.value("atk", Query{{"action_category", "attack"}}), 10);
  EXPECT_EQ(calls, 4);

  std::shared_ptr<const CalculationReport> report = sheet.explain("atk", magic);
  EXPECT_EQ(calls, 5);  // a value does not stand in for a report
  // These compare shared pointers, so they demand the very same kept report and not merely one
  // with equal contents. The next line adds a single run to the count because its second call
  // finds what the first one made.
  EXPECT_EQ(sheet.explain("atk", magic), report);
  EXPECT_EQ(sheet.explain("atk"), sheet.explain("atk"));
  EXPECT_EQ(calls, 6);
  // A stat without scoped terms serves every query from its unscoped cache.
  EXPECT_EQ(sheet.value("strength", magic), 10);
  // Dropping the caches forces exactly one more run of the formula, for the one query read
  // afterwards.
  sheet.clear_caches();
  EXPECT_EQ(sheet.value("atk", magic), 15);
  EXPECT_EQ(calls, 7);
}

// Whole-sheet reads are kept per term state and query: each answer must still
// be the one a fresh read gives, across queries, term changes and copies.
TEST(StatSheet, WholeSheetReadsFollowQueriesAndTermStates) {
  // Under magic atk is (4 + 5) x 1.25 = 11.25, and elsewhere only the unscoped 4 remains. Strength
  // has no terms, so its base of 3 must come through unchanged under every query.
  StatSheet sheet =
      sheet_with({ValueModifier::flat("atk", 5).when({{"action_category", "magic"}}),
                  ValueModifier::pool_increase("atk", 0.25, "attribute").when({{"action_category", "magic"}}),
                  ValueModifier::flat("atk", 4)},
                 {{"strength", 3}});
  struct Case {
    Query query;
    double atk;
    double increase;
  };
  // The last row passes a list holding magic under action_category itself. That does not match a
  // scope asking for the plain value, unlike the damage_types list, which is a property of its own
  // beside damage_type.
  const Case cases[] = {
      {{}, 4, 0},
      {{{"action_category", "magic"}}, 11.25, 0.25},
      {{{"action_category", "attack"}}, 4, 0},
      {{{"actor_id", "player"}}, 4, 0},
      {{{"action_category", "magic"}, {"actor_id", "enemy"}}, 11.25, 0.25},
      {{{"action_category", Array{"magic"}}}, 4, 0},
  };
  // Twice round, with more queries than the sheet keeps at once.
  for (int round = 0; round < 2; ++round)
    for (const Case& c : cases) {
      EXPECT_EQ(sheet.snapshot(c.query).get("atk"), c.atk) << c.query.to_record().debug_text();
      EXPECT_EQ(sheet.increases(c.query).get("atk"), c.increase) << c.query.to_record().debug_text();
      EXPECT_EQ(sheet.snapshot(c.query).get("strength"), 3);
    }

  // A copy has the same terms, so it may share the generation and the answers kept under it. Once
  // the copy's terms change and its index is rebuilt it needs a generation of its own, or the
  // original's atk of 4 could be given out for the copy's 5.
  StatSheet copy = sheet;
  EXPECT_EQ(copy.generation(), sheet.generation());
  copy.set_source("i00000002", {ValueModifier::flat("atk", 1)});
  copy.rebuild_index();
  EXPECT_EQ(copy.snapshot().get("atk"), 5);
  EXPECT_EQ(sheet.snapshot().get("atk"), 4);
  // No two term states share a generation, even on distinct sheets.
  StatSheet fresh;
  EXPECT_NE(fresh.generation(), sheet.generation());
  EXPECT_NE(copy.generation(), sheet.generation());
  EXPECT_NE(copy.generation(), fresh.generation());
}

// Kept evaluations answer per target, base, scope answers and sheet state, and
// make their query only when it can matter. Trusted: the verified mode makes
// every query, to check each kept answer against one made anew.
TEST(StatSheet, KeptEvaluationsFollowBasesQueriesAndTermStates) {
  // One target has a scoped term and the other does not, which decides whether the query must be
  // made before a kept answer can be found.
  StatSheet sheet = sheet_with({ValueModifier::flat("action_weight", 2).when({{"action_id", "a"}}),
                                ValueModifier::flat("action_capacity", 1)});
  testing_support::UncheckedHoldings trusted;
  int made = 0;
  // The query is handed over as a callable so that evaluate_value can skip building it. The
  // counter records each time it was really built.
  auto weight = [&](double base, Id action) {
    return sheet.evaluate_value("action_weight", base, [&] {
      ++made;
      return Query{{"action_id", action}, {"actor_id", "player"}};
    });
  };
  auto capacity = [&](double base) {
    return sheet.evaluate_value("action_capacity", base, [&] {
      ++made;
      return Query();
    });
  };
  struct Case {
    double base;
    Id action;
    double want;
  };
  // The term of 2 is added to the given base for action a only: 1 gives 3 and 4 gives 6, while b
  // returns the base itself. The last row repeats the first to meet an answer already kept.
  // EXPECT_EQ holds -0.0 and 0 equal, so those two rows check the amount and not the sign.
  const Case cases[] = {{1, "a", 3}, {1, "b", 1}, {4, "a", 6}, {-0.0, "b", 0}, {0, "b", 0}, {1, "a", 3}};
  for (const Case& c : cases) EXPECT_EQ(weight(c.base, c.action), c.want) << c.base << c.action.str();
  EXPECT_EQ(made, 6);  // a scoped target always needs its query
  EXPECT_EQ(capacity(2), 3);
  EXPECT_EQ(capacity(2), 3);
  // A new base is a new key: the answer kept for 2 cannot serve 5. Of the three capacity reads two
  // make their query, which takes the count from 6 to 8.
  EXPECT_EQ(capacity(5), 6);
  EXPECT_EQ(made, 8);  // an unscoped one only when not kept

  sheet.set_source("i00000002", {ValueModifier::flat("action_capacity", 10)});
  sheet.rebuild_index();
  EXPECT_EQ(capacity(2), 13);
  // No clear_caches follows this write, and the kept 13 must still not be handed out. The count of
  // 10 is made up of one query after the new term and one after the new scale. The comparison
  // value comes from evaluate, which does not touch the counter.
  sheet.numerical_scale = 2;  // written directly, as a load does: not kept across it
  EXPECT_EQ(capacity(2), sheet.evaluate("action_capacity", 2, Query(), {}, false).result);
  EXPECT_EQ(made, 10);
}

TEST(StatSheet, ScaleConversionsAndReaders) {
  StatSheet sheet = sheet_with({ValueModifier::flat("roulette_capacity", 10)}, {{"strength", 100}});
  sheet.numerical_scale = 2;
  // The formula must read its input without the scale, because the target is scaled afterwards:
  // 100 x 1 x 2 = 200. Reading the scaled 200 would apply the factor twice and give 400.
  sheet.add_conversion("primary_attributes", "derived", linear("atk", "strength", 1));
  sheet.clear_caches();
  EXPECT_EQ(sheet.scale_of("strength"), 2);
  EXPECT_EQ(sheet.scale_of("roulette_capacity"), 1);
  EXPECT_EQ(sheet.value("strength"), 200);
  EXPECT_EQ(sheet.value("atk"), 200);  // reads strength unscaled, scales once
  // The two factors multiply, 2 x 1.5 = 3, and an exempt stat stays at 1. scale_of follows the
  // fields directly, so nothing has to be cleared first.
  sheet.source_scale = 1.5;
  sheet.scale_exempt_stats = {"agility"};
  EXPECT_EQ(sheet.scale_of("strength"), 3);
  EXPECT_EQ(sheet.scale_of("agility"), 1);
  // The second factor and the exemption are put back so that the readers below work with the scale
  // of 2 that their expected 200 comes from.
  sheet.source_scale = 1;
  sheet.scale_exempt_stats.clear();

  const std::vector<Id> inputs = {"strength", "roulette_capacity"};
  // The flag takes the scale out of value, direct and before_override. original() gives 100
  // through both readers, since it is the amount before scaling.
  StatReader unscaled(sheet, inputs, true);
  StatReader scaled(sheet, inputs);
  EXPECT_EQ(unscaled.value("strength"), 100);
  EXPECT_EQ(scaled.value("strength"), 200);
  EXPECT_EQ(unscaled.direct("strength"), 100);
  EXPECT_EQ(unscaled.before_override("strength"), 100);
  EXPECT_EQ(unscaled.value("roulette_capacity"), 10);
  EXPECT_EQ(unscaled.original("strength"), 100);
  EXPECT_EQ(scaled.original("strength"), 100);
  EXPECT_EQ(unscaled.family_value("roulette_capacity", "talent"), 0);  // the sheet stamps no family itself
  // A stat the sheet can calculate is still refused when the reader's list does not name it. A
  // conversion therefore has to declare every stat its formula reads.
  EXPECT_EQ(failure_of([&] { scaled.value("agility"); }), "Undeclared conversion input: agility");
  EXPECT_EQ(failure_of([&] { scaled.family_value("atk", "derived"); }), "Undeclared conversion input: atk");
}

// A rate as rules apply it: its unscoped terms on a base of 1, whatever the
// stat's own base, so a conversion reads the same rate the rules use.
TEST(StatReader, ARateIsItsTermsOnABaseOfOne) {
  StatSheet sheet =
      sheet_with({ValueModifier::pool_increase("experience", -0.33, "attribute"),
                  ValueModifier::pool_increase("experience", 0.5, "attribute").when({{"reason", "kill"}})},
                 StatMap{{"experience", 5}});
  const std::vector<Id> inputs = {"experience"};
  StatReader reader(sheet, inputs);
  // The rate is 1 x (1 - 0.33) = 0.67. The base of 5 plays no part, and the 0.5 scoped to a kill
  // is left out. The ordinary value uses the same factor on the real base, 5 x 0.67 = 3.35.
  EXPECT_DOUBLE_EQ(reader.rate("experience"), 0.67);
  EXPECT_DOUBLE_EQ(reader.value("experience"), 5 * 0.67);
  // The default of 0.0 makes a missing entry fail here, since the reader's rate is 0.67.
  EXPECT_DOUBLE_EQ(sheet.base_rates().get("experience", 0.0), reader.rate("experience"));
  EXPECT_EQ(failure_of([&] { reader.rate("damage"); }), "Undeclared conversion input: damage");
}

TEST(StatReader, IncreasesFamiliesAndFreeCapacity) {
  ValueModifier talent = ValueModifier::flat("hp_max", 30);
  // The family is set by hand because filing a term under a source does not supply one. A
  // conversion gets its family from the second argument of add_conversion instead.
  talent.source_family = "talent";
  StatSheet sheet = sheet_with({talent, ValueModifier::pool_increase("atk", 0.25, "attribute"),
                                ValueModifier::flat("roulette_capacity", 10)});
  AttributeConversion bonus(ValueModifier::flat("hp_max", 0), {"atk"},
                            [](const StatReader&) { return 12.0; });
  sheet.add_conversion("i00000002", "talent", bonus);
  const std::vector<Id> inputs = {"atk", "hp_max", "roulette_capacity", "action_capacity"};
  StatReader reader(sheet, inputs);
  EXPECT_EQ(reader.increase("atk", "attribute"), 0.25);
  EXPECT_EQ(reader.increase("hp_max", "attribute"), 0);  // listed, unused
  EXPECT_EQ(reader.increase("atk", "growth"), 0);        // not listed
  // A family's value joins its filed terms with its evaluated conversions: 30 + 12 = 42.
  EXPECT_EQ(reader.family_value("hp_max", "talent"), 42);

  Array loadout = {Dict{{"id", "a"},
                        {"category", "attack"},
                        {"normal_attack", true},
                        {"base_cooldown", 0},
                        {"base_capacity", 1}},
                   Dict{{"id", "b"},
                        {"category", "magic"},
                        {"normal_attack", false},
                        {"base_cooldown", 2},
                        {"base_capacity", 3}},
                   Dict{{"id", "c"},
                        {"category", "magic"},
                        {"normal_attack", false},
                        {"base_cooldown", 2},
                        {"base_capacity", 5},
                        {"body_action", true}}};
  // Entries a and b take 1 and 3 out of 10, leaving 6. Entry c is marked as a body action and
  // takes nothing, otherwise its 5 would bring the result down to 1.
  EXPECT_EQ(reader.free_capacity(loadout), 6);
  Array zero = {Dict{{"id", "z"},
                     {"category", "trick"},
                     {"normal_attack", false},
                     {"base_cooldown", 0},
                     {"base_capacity", 0}}};
  EXPECT_EQ(reader.free_capacity(zero), 9);  // a capacity is at least 1
  // Capacity terms scoped to the entry's action, rounded up.
  StatSheet costly = sheet_with({ValueModifier::flat("roulette_capacity", 2),
                                 ValueModifier::flat("action_capacity", 0.5).when({{"action_id", "b"}})});
  StatReader tight(costly, inputs);
  EXPECT_EQ(tight.free_capacity(loadout), 0);  // 1 + ceil(3.5) > 2: never negative
  // The capacities are read from the sheet under the reader's own input rule, so a formula that
  // uses free_capacity has to declare both stats.
  const std::vector<Id> partial = {"roulette_capacity"};
  EXPECT_EQ(failure_of([&] { StatReader(sheet, partial).free_capacity(loadout); }),
            "Free capacity needs roulette_capacity and action_capacity as inputs");
}

TEST(StatSheet, ExchangesSwapFinalValues) {
  StatSheet sheet = sheet_with({ValueModifier::flat("strength", 10), ValueModifier::flat("intelligence", 30),
                                ValueModifier::flat("intelligence", 5).when({{"delivery", "direct"}})});
  // An exchange swaps the results of whole calculations and not single terms. That is why
  // intelligence under a direct delivery reads 10: the scoped 5 belongs to the calculation that
  // strength now shows.
  sheet.exchange_attributes({"strength", "intelligence"});
  EXPECT_EQ(sheet.value("strength"), 30);
  EXPECT_EQ(sheet.value("intelligence"), 10);
  EXPECT_EQ(sheet.value("intelligence", Query{{"delivery", "direct"}}), 10);
  // Extra terms are given for the stat being asked about and land on its exchanged value, 30 + 2 =
  // 32.
  EXPECT_EQ(sheet.value_with("strength", {}, {ValueModifier::flat("strength", 2)}), 32);
  EXPECT_FALSE(sheet.explain("strength")->rebasable);
  // Exchanges build on one another in the order they are made. Strength stands at 30 by now, so
  // agility receives 30 and strength gets agility's 0.
  sheet.exchange_attributes({"strength", "agility"});  // reads the exchanged strength
  EXPECT_EQ(sheet.value("agility"), 30);
  EXPECT_EQ(sheet.value("strength"), 0);
  sheet.reset_sources();
  EXPECT_EQ(sheet.value("agility"), 0);
}

TEST(StatSheet, AbsorbGainsRaisesInputsFirst) {
  StatSheet scaled;
  scaled.numerical_scale = 2;
  // A gain is stated as a rise in the final value. With a scale of 2 the stored term is 5 / 2 =
  // 2.5, which the scale then turns back into 5.
  scaled.absorb_gains({{"strength", 5}});
  ASSERT_EQ(scaled.permanent_modifiers().size(), 1u);
  EXPECT_EQ(scaled.permanent_modifiers()[0].operation, ValueModifier::Operation::FINAL_ADD);
  EXPECT_EQ(scaled.permanent_modifiers()[0].amount, 2.5);
  EXPECT_EQ(scaled.value("strength"), 5);

  StatSheet sheet = sheet_with({}, {{"strength", 10}});
  sheet.add_conversion("primary_attributes", "derived", linear("hp_max", "strength", 10));
  EXPECT_EQ(sheet.value("hp_max"), 100);
  // Strength goes first although it is listed second. Its 5 already lifts hp_max from 100 to 150
  // through the conversion, so only 50 of the asked 100 is stored. Storing the full 100 first
  // would end at 250 once strength rose as well.
  sheet.absorb_gains({{"hp_max", 100}, {"strength", 5}});
  EXPECT_EQ(sheet.value("strength"), 15);
  EXPECT_EQ(sheet.value("hp_max"), 200);
  ASSERT_EQ(sheet.permanent_modifiers().size(), 2u);
  EXPECT_EQ(sheet.permanent_modifiers()[0].target, Id("strength"));
  EXPECT_EQ(sheet.permanent_modifiers()[1].amount, 50);  // the yield of strength gave the rest

  StatSheet infinite = sheet_with({ValueModifier::flat("atk", Numeric::INF)});
  infinite.absorb_gains({{"atk", 5}});
  EXPECT_TRUE(infinite.permanent_modifiers().empty());  // inf - inf is no shortfall
}

TEST(StatSheet, PermanentGrowthAndTerms) {
  StatSheet sheet;
  // Growth follows the same rule as the original values: ordinary stats add up, 3 + 4 = 7, and a
  // cap keeps the lower of 0.6 and 0.4.
  sheet.grow("atk", 3);
  sheet.grow("atk", 4);
  sheet.grow("damage_cap_ratio", 0.6);
  sheet.grow("damage_cap_ratio", 0.4);
  EXPECT_EQ(sheet.permanent.get("atk"), 7);
  EXPECT_EQ(sheet.value("damage_cap_ratio"), 0.4);

  // Terms that act alike merge even when their keys differ. The amounts add to 7 and the first key
  // stays. The scoped term acts under another condition, so it is kept as a second entry.
  sheet.grow_modifier(ValueModifier::flat("atk", 2, "first"));
  sheet.grow_modifier(ValueModifier::flat("atk", 5, "second"));
  sheet.grow_modifier(ValueModifier::flat("atk", 1).when({{"delivery", "direct"}}));
  ASSERT_EQ(sheet.permanent_modifiers().size(), 2u);
  EXPECT_EQ(sheet.permanent_modifiers()[0].amount, 7);
  EXPECT_EQ(sheet.permanent_modifiers()[0].key, Id("first"));
  EXPECT_EQ(sheet.permanent_modifiers()[0].source_uid, "permanent");
  EXPECT_EQ(sheet.permanent_modifiers()[0].source_family, Id("permanent"));
  EXPECT_EQ(sheet.value("atk"), 7);  // appended terms wait for the index
  sheet.rebuild_index();
  EXPECT_EQ(sheet.value("atk"), 14);
  // This merges into the entry of 7 and makes it 8, so atk becomes 7 + 8 = 15 with no rebuild,
  // unlike the appended terms above.
  sheet.grow_modifier(ValueModifier::flat("atk", 1));
  EXPECT_EQ(sheet.value("atk"), 15);  // a merged term is already indexed
  // Two overrides of one stat that disagree cannot both hold. The first is taken and the second
  // raises the failure, where flat terms would simply have been added.
  EXPECT_EQ(failure_of([&] {
              sheet.grow_modifier(ValueModifier::override("armor", 0));
              sheet.grow_modifier(ValueModifier::override("armor", 1));
            }),
            "Conflicting attribute constraints: armor");
}

TEST(StatSheet, BuildOperations) {
  StatSheet sheet = sheet_with({ValueModifier::flat("atk", 5)});
  EXPECT_EQ(sheet.value("atk"), 5);
  // Filing under an id already in use replaces its terms, so after the rebuild atk is 9 + 1 = 10
  // and the old 5 is gone.
  sheet.set_source("i00000001", {ValueModifier::flat("atk", 9)});
  sheet.set_source("i00000002", {ValueModifier::flat("atk", 1)});
  EXPECT_EQ(sheet.value("atk"), 5);  // invisible until the index is rebuilt
  sheet.rebuild_index();
  EXPECT_EQ(sheet.value("atk"), 10);
  EXPECT_EQ(sheet.source_terms("i00000002")[0].source_uid, "i00000002");
  EXPECT_TRUE(sheet.source_terms("i00000009").empty());

  sheet.base.set("atk", 100);
  EXPECT_EQ(sheet.value("atk"), 10);  // direct writes wait for the next assembly
  sheet.clear_caches();
  EXPECT_EQ(sheet.value("atk"), 110);

  // A condition is asked once per build, against the sheet at that moment.
  int asked = 0;
  const std::vector<Id> none;
  // Builds a fresh conversion on each call, because one whose condition failed is dropped and has
  // to be added again to be asked again. The condition has its own input list, apart from the
  // formula's.
  auto conditional = [&] {
    return linear("hp_max", "atk", 1).when_inputs({"atk"}, [&asked](const StatReader& reader) {
      ++asked;
      return reader.value("atk") < 50;
    });
  };
  sheet.add_conversion("i00000001", "talent", conditional());
  EXPECT_EQ(sheet.value("hp_max"), 0);  // held back until resolved
  // Atk is 110 here, so the condition of less than 50 fails and the conversion is dropped.
  sheet.resolve_conditions();
  EXPECT_EQ(sheet.value("hp_max"), 0);
  // Atk falls to 10, which would now meet the condition. The value stays 0 and the count stays 1
  // because later changes do not reopen the decision.
  sheet.base.set("atk", 0);
  sheet.clear_caches();
  EXPECT_EQ(sheet.value("hp_max"), 0);  // dropped for this build
  EXPECT_EQ(asked, 1);
  sheet.add_conversion("i00000001", "talent", conditional());
  sheet.resolve_conditions();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(sheet.value("hp_max"), 10);

  // Gives the conversions of one source as finished terms, with the formula's result as amount and
  // the source's family filled in. A source without conversions gives an empty list.
  Terms evaluated = sheet.conversion_terms("i00000001");
  ASSERT_EQ(evaluated.size(), 1u);
  EXPECT_EQ(evaluated[0].amount, 10);
  EXPECT_EQ(evaluated[0].key, Id("derived"));
  EXPECT_EQ(evaluated[0].source_family, Id("talent"));
  EXPECT_TRUE(sheet.conversion_terms("i00000002").empty());
  sheet.clear_conversions();
  EXPECT_EQ(sheet.value("hp_max"), 0);

  // Terms are checked as they are handed in: a filed term must name a registered target, and an
  // extra term must aim at the stat being calculated.
  EXPECT_EQ(failure_of([&] { sheet.set_source("i00000003", {ValueModifier::flat("nonsense", 1)}); }),
            "Unregistered calculation target: nonsense");
  EXPECT_EQ(failure_of([&] { sheet.value_with("atk", {}, {ValueModifier::flat("armor", 1)}); }),
            "Extra term for armor in a calculation of atk");
}

TEST(StatSheet, DependencyCyclesStop) {
  StatSheet self;
  self.add_conversion("i00000001", "talent", linear("hp_max", "hp_max", 2));
  // Adding a conversion that reads its own target is accepted. The cycle comes to light when the
  // value is read.
  EXPECT_EQ(failure_of([&] { self.value("hp_max"); }), "Attribute dependency cycle: hp_max -> hp_max");
  StatSheet chain;
  chain.add_conversion("i00000001", "talent", linear("atk", "strength", 1));
  chain.add_conversion("i00000001", "talent", linear("strength", "armor", 1));
  chain.add_conversion("i00000001", "talent", linear("armor", "atk", 1));
  EXPECT_EQ(failure_of([&] { chain.value("atk"); }),
            "Attribute dependency cycle: atk -> strength -> armor -> atk");
  // The stop leaves the sheet readable.
  EXPECT_EQ(failure_of([&] { chain.value("strength"); }),
            "Attribute dependency cycle: strength -> armor -> atk -> strength");
}

// Each family lists its stats in the order the sheet files them, every
// family filled in one walk, and a comparison answers as the values do.
TEST(StatSheet, SourceValuesListEachFamilyInTheStatsOrder) {
  // Stamps the family by hand so that a single source can hold terms of several families.
  auto term = [](Id stat, double amount, Id family) {
    ValueModifier made = ValueModifier::flat(stat, amount);
    made.source_family = family;
    return made;
  };
  StatSheet sheet = sheet_with({term("armor", 2, "character"), term("atk", 3, "talent"), term("armor", 5, "talent"),
                                term("atk", -1, "equipment"), term("hp_max", 7, "character"),
                                term("atk", 4, "status"),
                                // A scoped term reads only under its scope: no family lists it.
                                term("armor", 9, "talent").when({{"delivery", "direct"}})},
                               {{"strength", 1}});
  // Talent is given atk before armor, yet armor is expected first, following the sheet's order.
  // The base strength of 1 belongs to no family and is missing here, and the scoped armor of 9 is
  // left out of talent's 5.
  const Dict expected{{"talent", Dict{{"armor", 5.0}, {"atk", 3.0}}},
                      {"equipment", Dict{{"atk", -1.0}}},
                      {"status", Dict{{"atk", 4.0}}},
                      {"character", Dict{{"armor", 2.0}, {"hp_max", 7.0}}}};
  const Dict values = sheet.source_values();
  EXPECT_TRUE(identical(Value(values), Value(expected)));
  // A null result means that the given values already match, so the caller has nothing to take
  // over.
  EXPECT_EQ(sheet.source_values_unless(values), nullptr);

  // Values that differ in one family: the sheet's are handed out whole, the
  // families that agree taken over, the one that differs made.
  const std::vector<std::function<void(Dict&)>> moves = {
      [](Dict& moved) { moved.at("character").as_dict().set("hp_max", 6.0); },
      [](Dict& moved) { moved.at("status").as_dict().set("armor", 1.0); },
      [](Dict& moved) { moved.at("talent").as_dict().erase("atk"); },
      [](Dict& moved) { moved.at("equipment") = Dict(); },
  };
  for (size_t i = 0; i < moves.size(); ++i) {
    SCOPED_TRACE(i);
    StatSheet copy = sheet;
    // The copy may carry the values made by the reads above. Clearing them makes the comparison
    // build its own, which is the path under test.
    copy.clear_caches();
    Dict moved = expected;
    moves[i](moved);
    const Frozen<Dict>* now = copy.source_values_unless(moved);
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(identical(Value(now->get()), Value(expected)));
    // Handed out as kept, not copied.
    EXPECT_TRUE(now->same(copy.shared_source_values()));
    // The yes or no form of the same comparison has to agree with the pointer form.
    EXPECT_FALSE(copy.gives_source_values(moved));
  }
}

TEST(StatSheet, DerivedReadings) {
  ValueModifier equipment = ValueModifier::flat("atk", 4);
  equipment.source_family = "equipment";
  ValueModifier status = ValueModifier::flat("armor", -2);
  status.source_family = "status";
  StatSheet sheet =
      sheet_with({equipment, status, ValueModifier::flat("atk", 1).when({{"delivery", "direct"}}),
                  ValueModifier::pool_increase("damage", 0.5, "final_damage"),
                  ValueModifier::pool_increase("healing", 0.2, "recovery").when({{"reason", "kill"}})},
                 {{"strength", 3}});
  sheet.add_conversion("i00000001", "talent", linear("hp_max", "strength", 2));
  sheet.numerical_scale = 2;
  sheet.clear_caches();

  // Equipment shows its term of 4 as filed, although the scale is 2, while talent's 12 has the
  // scale in it: strength 3 x 2 from the formula x 2. Character has no terms and is still listed,
  // as an empty group.
  Dict values = sheet.source_values();
  EXPECT_EQ(Value(values), Value(Dict{{"talent", Dict{{"hp_max", 12.0}}},
                                      {"equipment", Dict{{"atk", 4.0}}},
                                      {"status", Dict{{"armor", -2.0}}},
                                      {"character", Dict{}}}));
  // Overwrites a family in the returned values and reads the sheet again to show that the caller's
  // changes do not reach it.
  values.set("talent", 0);
  EXPECT_EQ(sheet.source_values().at("equipment"), Value(Dict{{"atk", 4.0}}));  // the copy alone changed

  EXPECT_EQ(sheet.direct("atk").result, 8);     // unscoped terms only, scaled
  EXPECT_EQ(sheet.direct("hp_max").result, 0);  // no conversions
  EXPECT_EQ(sheet.direct_values().get("armor"), -4);

  StatMap rates = sheet.base_rates();
  // The count follows the set of stats that have a rate and not the terms of this sheet. The rates
  // themselves are not scaled: damage is 1 x 1.5 even though the scale is 2.
  EXPECT_EQ(rates.size(), 21u);
  EXPECT_EQ(rates.get("damage"), 1.5);
  EXPECT_EQ(rates.get("healing"), 1.0);
  EXPECT_EQ(sheet.base_rates(Query{{"reason", "kill"}}).get("healing"), 1.2);

  StatMap increases = sheet.increases(Query{{"reason", "kill"}});
  // Stats without an increase are listed too, with 0, so atk can be read without asking first
  // whether it is there.
  EXPECT_EQ(increases.size(), 99u);
  EXPECT_EQ(increases.get("damage"), 0.5);
  EXPECT_EQ(increases.get("healing"), 0.2);
  EXPECT_EQ(sheet.increases().get("healing"), 0);
  EXPECT_EQ(increases.get("atk"), 0);

  StatMap snapshot = sheet.snapshot();
  EXPECT_EQ(snapshot.size(), 99u);
  EXPECT_EQ(snapshot.begin()->first, Id("experience_requirement"));
  EXPECT_EQ(snapshot.get("hp_max"), 12);  // strength read unscaled (3), doubled by the formula, then scaled
  // The scoped term joins in before the scale: (4 + 1) x 2 = 10.
  EXPECT_EQ(sheet.snapshot(Query{{"delivery", "direct"}}).get("atk"), 10);

  // The given base of 10 takes the extra 2 and then the filed increase: 12 x 1.5 = 18. The report
  // counts both the filed and the extra term, and damage is not scaled.
  CalculationReport custom = sheet.evaluate("damage", 10, {}, {ValueModifier::flat("damage", 2)});
  EXPECT_EQ(custom.result, 18);
  EXPECT_EQ(custom.terms.size(), 2u);
  // The filed 4 is scaled to 8 and the extra factor of 3 makes it 24.
  EXPECT_EQ(sheet.explain_with("atk", {}, {ValueModifier::multiply("atk", 3, "x")}).result, 24);
}

TEST(StatSheet, CloneKeepsThePersistedPart) {
  StatSheet sheet = sheet_with({ValueModifier::flat("atk", 5)}, {{"atk", 1}});
  sheet.grow("armor", 2);
  sheet.grow_modifier(ValueModifier::flat("atk", 3));
  sheet.numerical_scale = 1.5;
  sheet.source_scale = 2;
  // A clone takes over what a record holds and leaves the build behind: the source's terms are
  // gone and source_scale is back at 1. The filed 5 must therefore not show up in the clone's atk
  // below.
  StatSheet copy = sheet.clone();
  EXPECT_EQ(copy.to_record(), sheet.to_record());
  EXPECT_EQ(copy.source_scale, 1);
  EXPECT_TRUE(copy.source_terms("i00000001").empty());
  copy.rebuild_index();
  EXPECT_EQ(copy.value("atk"), 6);  // (1 + 3) x 1.5
}

TEST(StatSheet, Record) {
  StatSheet sheet;
  sheet.numerical_scale = 1.25;
  sheet.base = {{"hp_max", 120}, {"strength", 8}};
  sheet.permanent = {{"atk", 3}};
  sheet.grow_modifier(
      ValueModifier::pool_increase("hp_max", 0.1, "attribute", "vigor").when({{"noncombat", true}}));
  sheet.grow_modifier(ValueModifier::override("armor", Numeric::INF));
  Value record = sheet.to_record();
  std::vector<std::string> keys;
  for (const auto& [key, value] : record.as_dict()) keys.push_back(key.as_string());
  // The order of the keys is checked as well as their names. Terms filed by sources have no key
  // here, so they have to be filed again after loading.
  EXPECT_EQ(keys, (std::vector<std::string>{"numerical_scale", "base", "permanent", "permanent_modifiers"}));
  EXPECT_TRUE(round_trips(sheet));
  EXPECT_TRUE(round_trips(StatSheet()));

  StatSheet back;
  ASSERT_EQ(StatSheet::from_record(record, back), Err::OK);
  EXPECT_EQ(back.permanent_modifiers()[0].source_uid, "permanent");
  EXPECT_EQ(back.permanent_modifiers()[0].scope.get("noncombat"), Value(true));
  // Reading a record brings back the permanent terms but the index is built separately, and
  // armor's infinite override is read after that step.
  back.rebuild_index();
  EXPECT_EQ(back.value("armor"), Numeric::INF);

  // Like terms of a record merge as they are read.
  Value doubled = record;
  Array& terms = doubled["permanent_modifiers"].as_array();
  terms.push_back(terms[0]);
  ASSERT_EQ(StatSheet::from_record(doubled, back), Err::OK);
  // Three entries were read and two remain. The sheet already held 0.1 from the earlier read, so
  // an amount of 0.2 also shows that reading replaces the old terms; adding to them would give
  // 0.3.
  EXPECT_EQ(back.permanent_modifiers().size(), 2u);
  EXPECT_NEAR(back.permanent_modifiers()[0].amount, 0.2, 1e-12);

  // A base entry with an unknown name is accepted and kept, whereas a permanent term with an
  // unknown target is refused by the next test.
  Value unknown_base = record;
  unknown_base["base"].as_dict().set("retired_stat", 4);
  EXPECT_EQ(StatSheet::from_record(unknown_base, back), Err::OK);  // kept, never read
  EXPECT_EQ(back.base.get("retired_stat"), 4);
}

TEST(StatSheet, RecordRefusesUntrustedInput) {
  Value good = StatSheet().to_record();
  // Each case starts from a complete record and changes one key, so a refusal can be traced to
  // that change alone.
  auto with = [&](const char* key, Value value) {
    Value changed = good;
    changed[key] = std::move(value);
    return changed;
  };
  auto without = [&](const char* key) {
    Value changed = good;
    changed.as_dict().erase(key);
    return changed;
  };
  Value term = ValueModifier::flat("atk", 1).to_record();
  // Writing a term does not check its target or pool, which lets the test produce records that
  // reading has to refuse.
  Value foreign_term = ValueModifier::flat("nonsense", 1).to_record();
  Value foreign_pool = ValueModifier::pool_increase("crit_chance", 0.1, "attribute").to_record();
  // Each override is well formed by itself. Only the pair conflicts, and reading reports that as
  // INVALID_DATA where grow_modifier raises a failure.
  Value zero = ValueModifier::override("armor", 0).to_record();
  Value one = ValueModifier::override("armor", 1).to_record();
  Value broken_term = term;
  broken_term.as_dict().erase("scope");
  const Value cases[] = {
      Value(Array{}),
      without("numerical_scale"),
      without("base"),
      without("permanent"),
      without("permanent_modifiers"),
      with("numerical_scale", "big"),
      with("base", Array{}),
      with("base", Dict{{"atk", "ten"}}),
      with("base", Dict{{7, 1.0}}),
      with("permanent", Dict{{"atk", Value()}}),
      with("permanent_modifiers", Dict{}),
      with("permanent_modifiers", Array{1}),
      with("permanent_modifiers", Array{broken_term}),
      with("permanent_modifiers", Array{foreign_term}),
      with("permanent_modifiers", Array{foreign_pool}),
      with("permanent_modifiers", Array{zero, one}),
  };
  for (const Value& record : cases) {
    StatSheet out;
    // No record in the table carries a scale of 7, so a read that stored its scale before finding
    // the error would show.
    out.numerical_scale = 7;
    EXPECT_EQ(StatSheet::from_record(record, out), Err::INVALID_DATA) << record.debug_text();
    EXPECT_EQ(out.numerical_scale, 7);  // untouched
  }
}

TEST(AttributeConversion, EvaluateAndGroups) {
  StatSheet sheet = sheet_with({ValueModifier::flat("agility", 250)});
  // The formula counts whole hundreds: agility 250 gives 2 steps after the cast drops the half,
  // and 0.03 x 2 = 0.06. The evaluated term takes everything but the amount from the template,
  // including the scope.
  AttributeConversion crit(
      ValueModifier::pool_increase("hp_max", 0, "attribute", "agile").when({{"delivery", "direct"}}),
      {"agility"},
      [](const StatReader& reader) { return 0.03 * static_cast<int>(reader.value("agility") / 100); });
  const std::vector<Id> inputs = {"agility"};
  ValueModifier term = crit.evaluate(StatReader(sheet, inputs));
  EXPECT_DOUBLE_EQ(term.amount, 0.06);
  EXPECT_EQ(term.key, Id("agile"));
  EXPECT_EQ(term.pool, Id("attribute"));
  EXPECT_EQ(term.operation, ValueModifier::Operation::INCREASE);
  EXPECT_EQ(term.scope, crit.modifier.scope);
  EXPECT_EQ(crit.modifier.amount, 0);  // the template stays as it was

  // Makes one conversion for each stat of the group from a single template. The template's own
  // target is replaced by the stat in turn, while the key, the inputs and the formula are shared
  // by all three.
  std::vector<AttributeConversion> group =
      AttributeGroup::conversions(AttributeGroup::primary(), ValueModifier::flat(Id(), 0, "mirror"), {"luck"},
                                  [](const StatReader& reader) { return reader.value("luck"); });
  ASSERT_EQ(group.size(), 3u);
  EXPECT_EQ(group[2].modifier.target, Id("intelligence"));
  EXPECT_EQ(group[2].modifier.key, Id("mirror"));
  EXPECT_EQ(group[0].inputs, (std::vector<Id>{"luck"}));
}

}  // namespace
}  // namespace wf
