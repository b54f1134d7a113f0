/*
 * Checks the records that hold content at run time: writing and reading them back, copying,
 * freezing their progress, merging their modifiers, and counting how often progress crosses a
 * threshold. Two sample functions return fresh instances by value, so each test can alter its own.
 * Bad records are expected to come back as INVALID_DATA, whereas a broken precondition is caught
 * through check_message and compared by its text. EffectInstance extends ContentInstance but reads
 * back only part of the base fields, which several tests depend on.
 */
#include "model/records/content_instance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/records/effect_instance.h"
#include "model/records/progress_accumulation.h"
#include "model/values/calculation_rules.h"
#include "support/check_message.h"
#include "support/round_trip.h"

namespace wf {
namespace {

using Location = ContentInstance::Location;

// Values are chosen away from the defaults, such as quantity 3 instead of 1 and owner "enemy"
// instead of "player". A field lost between writing and reading would fall back to its default and
// be noticed.
ContentInstance sample_instance() {
  ContentInstance i;
  i.location = Location::DORMANT;
  i.uid = "i00000012";
  i.definition_id = "T264";
  i.order = 12;
  i.owner_id = "enemy";
  i.progress = {{"charge", 2}, {"flags", Dict{{"seen", true}}}, {"timer", 1.5}};
  i.equipped = true;
  i.quantity = 3;
  i.permanent_action = false;
  i.action_sources = {"i00000002", "i00000007"};
  i.item_growth = {{"atk", 4.0}, {"armor", 1.5}};
  i.enhancement = 0.25;
  // Two modifiers of different kinds, one with a scope and one without, so that a round trip has
  // both an order and a scope to preserve.
  i.accumulated.push_back(ValueModifier::flat("atk", 3, "forge").when({{"damage_type", "fire"}}));
  i.accumulated.push_back(ValueModifier::pool_increase("hp_max", 0.1, CalculationRules::ATTRIBUTE));
  return i;
}

// Leaves base fields such as quantity, location and item_growth at their defaults. Reading an
// effect skips them, so a value set here would be lost and the round trip would fail.
EffectInstance sample_status() {
  EffectInstance s;
  s.uid = "i00000020";
  s.definition_id = "status.talent.titan_growth";
  s.order = 20;
  s.owner_id = "enemy";
  s.progress = {{"shield", 40.0}};
  s.accumulated.push_back(ValueModifier::multiply("damage", 1.2, "rage"));
  s.suspended_remaining = 2;
  s.copy_lineage = {"player"};
  s.caster_id = "player";
  // Given as a real number, which is the form caster values have after being read back.
  s.caster_values = {{"atk", 150.0}};
  s.snapshot_caster = false;
  s.bound_source_uid = "i00000003";
  s.effect_key = "burn";
  s.clock = GameClock::Unit::BATTLE;
  s.applied_tick = 4;
  s.expires_at = 7;
  s.charges = 2;
  return s;
}

TEST(ContentInstance, LocationOrdinalsAreStored) {
  // These numbers go into records, so the enumerators must keep their positions. DORMANT at 3 is
  // also why the malformed cases use 4 as a location that is too high.
  EXPECT_EQ(static_cast<int>(Location::OWNED), 0);
  EXPECT_EQ(static_cast<int>(Location::DORMANT), 3);
  ContentInstance fresh;
  EXPECT_EQ(fresh.owner_id, Id("player"));
  EXPECT_EQ(fresh.quantity, 1);
  EXPECT_TRUE(fresh.permanent_action);
}

TEST(ContentInstance, RecordKeysAndRoundTrip) {
  ContentInstance original = sample_instance();
  Value record = original.to_record();
  // The keys are compared as an ordered list, so moving a field in to_record() fails here even if
  // every value is still written.
  EXPECT_EQ(keys_of(record),
            (std::vector<std::string>{"enhancement", "location", "uid", "definition_id", "order", "owner_id",
                                      "progress", "equipped", "quantity", "permanent_action",
                                      "action_sources", "item_growth", "accumulated"}));
  EXPECT_TRUE(round_trips(original));
  // A default instance covers the empty containers and unset ids that the sample fills.
  EXPECT_TRUE(round_trips(ContentInstance{}));

  ContentInstance back;
  ASSERT_EQ(ContentInstance::from_record(record, back), Err::OK);
  EXPECT_EQ(back.location, Location::DORMANT);
  EXPECT_EQ(back.order, 12);
  EXPECT_EQ(back.accumulated, original.accumulated);  // order and scope kept
}

TEST(EffectInstance, RecordRoundTripsItsOwnFields) {
  EffectInstance original = sample_status();
  Value record = original.to_record();
  std::vector<std::string> tail;
  // The first 13 keys are the base ones listed in the ContentInstance test; what follows belongs
  // to the effect. A key added to the base moves this boundary, so the 13 must change with it.
  for (size_t i = 13; i < record.as_dict().size(); ++i)
    tail.push_back(record.as_dict().entries()[i].first.text());
  EXPECT_EQ(tail, (std::vector<std::string>{"suspended_remaining", "copy_lineage", "caster_id",
                                            "caster_values", "snapshot_caster", "bound_source_uid",
                                            "effect_key", "clock", "expires_at", "applied_tick", "charges"}));
  EXPECT_TRUE(round_trips(original));
  EffectInstance back;
  ASSERT_EQ(EffectInstance::from_record(record, back), Err::OK);
  EXPECT_EQ(back.clock, GameClock::Unit::BATTLE);
  EXPECT_EQ(back.copy_lineage, std::vector<Id>{"player"});
  EXPECT_EQ(back.accumulated, original.accumulated);
  EXPECT_EQ(back.expires_at, 7);
  EXPECT_EQ(back.applied_tick, 4);
}

// Reading ignores the quantity of 9, the location of 2 and the missing item_growth, and the fields
// keep their defaults. This does not hold for every base key: a record without accumulated is
// refused in the malformed test.
TEST(EffectInstance, BaseKeysAreWrittenButNotRead) {
  Value record = sample_status().to_record();
  record["quantity"] = 9;
  record["location"] = 2;
  record.as_dict().erase("item_growth");
  EffectInstance back;
  ASSERT_EQ(EffectInstance::from_record(record, back), Err::OK);
  EXPECT_EQ(back.quantity, 1);
  EXPECT_EQ(back.location, Location::OWNED);
}

// A status read back without its record must be what its record reads back
// as, whatever form its fields are in, and fail where the record fails.
TEST(EffectInstance, AReadBackWithoutTheRecordIsTheRecordReadBack) {
  StatMap stats;
  stats.append(Id("atk"), 12.5);
  // Negative zero equals 0.0 under ==, so a conversion that drops its sign would go unnoticed by
  // an ordinary comparison.
  stats.append(Id("hp_max"), -0.0);
  struct Case {
    const char* status;
    std::function<void(EffectInstance&)> make;
    bool reads_back;
  };
  const Case cases[] = {
      {"with terms, which go through their records", [](EffectInstance&) {}, true},
      {"without terms", [](EffectInstance& s) { s.accumulated.clear(); }, true},
      {"with whole caster values, which read back as reals",
       [](EffectInstance& s) {
         s.accumulated.clear();
         s.caster_values = Dict{{"atk", 150}, {"crit", 2}};
       },
       true},
      {"with caster values of a map",
       [&stats](EffectInstance& s) {
         s.accumulated.clear();
         s.caster_values = CasterValues(stats);
       },
       true},
      {"with base fields away from their defaults",
       [](EffectInstance& s) {
         s.accumulated.clear();
         // None of these base values may survive on either route. The checks at the end of the
         // loop then mean something: quantity goes from 4 back to 1, and item_growth ends up
         // empty.
         s.quantity = 4;
         s.equipped = true;
         s.location = Location::DORMANT;
         s.item_growth = {{"atk", 1.0}};
         s.enhancement = 2;
         s.action_sources = {"i00000001"};
       },
       true},
      {"with caster values that are no numbers",
       [](EffectInstance& s) {
         s.accumulated.clear();
         s.caster_values = Dict{{"atk", "strong"}};
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    EffectInstance status = sample_status();
    // Nested arrays and maps in progress pass through both routes in each case. This is set before
    // make() runs, so the case's own edit comes last.
    status.progress = {{"shield", 40.0}, {"marks", Array{1, 2.5}}, {"seen", Dict{{"player", true}}}};
    c.make(status);
    EffectInstance through_record, read_back;
    // The slow route through a record gives the reference result. read_back() must return the same
    // error code, and on success the same contents.
    const Err recorded = EffectInstance::from_record(status.to_record(), through_record);
    ASSERT_EQ(recorded, c.reads_back ? Err::OK : Err::INVALID_DATA);
    ASSERT_EQ(status.read_back(read_back), recorded);
    // After a failed read there are no contents to compare, only the error codes checked above.
    if (!c.reads_back) continue;
    EXPECT_TRUE(identical(read_back.to_record(), through_record.to_record()));
    EXPECT_TRUE(identical(Value(read_back.caster_values), Value(through_record.caster_values)));
    EXPECT_EQ(read_back.quantity, 1);
    EXPECT_TRUE(read_back.item_growth.empty());
  }
}

TEST(ContentInstance, MalformedRecordsAreInvalidData) {
  Value good = sample_instance().to_record();
  ContentInstance out;
  // A marker for the check further down: after all the failed reads, out must still hold this uid,
  // so a refused record leaves its target unchanged.
  out.uid = "untouched";
  // Drops one key at a time from a good record. Each must cause a refusal, so no field of a
  // ContentInstance is optional when read.
  for (const auto& [key, value] : good.as_dict()) {
    Value missing = good;
    missing.as_dict().erase(key);
    EXPECT_EQ(ContentInstance::from_record(missing, out), Err::INVALID_DATA) << key.text();
  }
  struct Case {
    const char* key;
    Value value;
  };
  // Each case spoils one field of a good record. Locations 4 and -1 lie just outside 0 to 3, order
  // 1.5 is not whole, equipped 1 is a number and not a boolean, and the second action source is no
  // text. One growth map has a number as its key, and the accumulated entry holds nothing but a
  // target.
  const Case cases[] = {{"location", 4},
                        {"location", -1},
                        {"uid", 5},
                        {"order", 1.5},
                        {"progress", Array{}},
                        {"equipped", 1},
                        {"action_sources", Array{"i00000001", 2}},
                        {"item_growth", Dict{{"atk", "much"}}},
                        {"item_growth", Dict{{7, 1.0}}},
                        {"accumulated", Array{Dict{{"target", "atk"}}}},
                        {"enhancement", "high"}};
  for (const Case& c : cases) {
    Value bad = good;
    bad[c.key] = c.value;
    EXPECT_EQ(ContentInstance::from_record(bad, out), Err::INVALID_DATA)
        << c.key << " " << c.value.debug_text();
  }
  EXPECT_EQ(ContentInstance::from_record(Value(Array{}), out), Err::INVALID_DATA);
  EXPECT_EQ(out.uid, "untouched");

  Value status = sample_status().to_record();
  EffectInstance effect_out;
  for (const char* key :
       {"suspended_remaining", "copy_lineage", "caster_values", "clock", "charges", "accumulated"}) {
    Value missing = status;
    missing.as_dict().erase(key);
    EXPECT_EQ(EffectInstance::from_record(missing, effect_out), Err::INVALID_DATA) << key;
  }
  Value bad_clock = status;
  // UNIT_COUNT has the right type but names no unit, so the value itself has to be checked and not
  // just its type.
  bad_clock["clock"] = GameClock::UNIT_COUNT;
  EXPECT_EQ(EffectInstance::from_record(bad_clock, effect_out), Err::INVALID_DATA);
}

// Writes go to the copy and reads come from the original. A map, a list, a modifier inside a list
// and the growth map are each tried, since any of them could be shared by mistake.
TEST(ContentInstance, CopiesShareNothing) {
  ContentInstance original = sample_instance();
  ContentInstance copy = original.copy();
  copy.progress.set("charge", 99);
  copy.action_sources.push_back("i00000099");
  copy.accumulated[0].amount = 50;
  copy.item_growth.set("atk", 0.0);
  EXPECT_EQ(original.progress.at("charge"), Value(2));
  EXPECT_EQ(original.action_sources.size(), 2u);
  EXPECT_EQ(original.accumulated[0].amount, 3);
  EXPECT_EQ(original.item_growth.at("atk"), Value(4.0));
  EXPECT_TRUE(identical(copy.to_record()["uid"], original.to_record()["uid"]));

  EffectInstance status = sample_status();
  EffectInstance status_copy = status.copy();
  EXPECT_TRUE(identical(status_copy.to_record(), status.to_record()));
  status_copy.caster_values.set("atk", 1.0);
  EXPECT_EQ(status.caster_values.at("atk"), Value(150.0));
}

// The frozen progress is compared again only once the revision moved: every
// write through edit_progress(), and every assignment, shows in it; a write
// around the revision is caught while the holdings are checked.
TEST(ContentInstance, FrozenProgressFollowsTheRevision) {
  struct Case {
    const char* name;
    std::function<void(ContentInstance&)> write;
    Dict expected;
  };
  // In the nested case the write goes through a reference into an inner map, and the frozen copy
  // must still notice it. The assigned case copies only the base part of an effect into the
  // instance, so progress becomes that of sample_status(): shield 40.0.
  const std::vector<Case> cases = {
      {"set",
       [](ContentInstance& i) { i.edit_progress().set("charge", 3); },
       {{"charge", 3}, {"flags", Dict{{"seen", true}}}, {"timer", 1.5}}},
      {"nested",
       [](ContentInstance& i) { i.edit_progress().at("flags").as_dict().set("seen", false); },
       {{"charge", 2}, {"flags", Dict{{"seen", false}}}, {"timer", 1.5}}},
      {"erased",
       [](ContentInstance& i) { i.edit_progress().erase("timer"); },
       {{"charge", 2}, {"flags", Dict{{"seen", true}}}}},
      {"cleared", [](ContentInstance& i) { i.edit_progress().clear(); }, {}},
      {"assigned", [](ContentInstance& i) { i = sample_status().copy(); }, {{"shield", 40.0}}},
      {"accumulated on",
       [](ContentInstance& i) {
         i.progress.set("charge", 5);  // a term's renewal covers a write beside it
         i.accumulate(ValueModifier::flat("atk", 1, "k"));
       },
       {{"charge", 5}, {"flags", Dict{{"seen", true}}}, {"timer", 1.5}}},
  };
  for (const Case& c : cases) {
    ContentInstance instance = sample_instance();
    const Frozen<Dict>& first = instance.frozen_progress();
    // Comparing addresses shows that a second call without a write returns the kept object and
    // does not build another.
    EXPECT_EQ(&instance.frozen_progress().get(), &first.get()) << c.name << ": made again unchanged";
    c.write(instance);
    // The first look has to pick up the write; the second asks again with nothing changed and must
    // give the same contents.
    for (int look = 0; look < 2; ++look)
      EXPECT_TRUE(same_bits(instance.frozen_progress().get(), c.expected)) << c.name << " look " << look;
  }

  ContentInstance around = sample_instance();
  // Freezes the progress first, so that there is a kept copy for the later direct writes to
  // disagree with.
  around.frozen_progress();
  // Writing to progress directly leaves the revision where it was, so the next look finds contents
  // that differ under the same revision and the check fails. Code that changes progress should go
  // through edit_progress().
  around.progress.set("charge", 3);
  EXPECT_NE(check_message([&] { around.frozen_progress(); }).find("unchanged revision"), std::string::npos);
  around.progress.clear();
  EXPECT_NE(check_message([&] { around.frozen_progress(); }).find("unchanged revision"), std::string::npos);
}

TEST(ContentInstance, AccumulateMergesLikeTerms) {
  ContentInstance i;
  // Same target, kind and key, so the amounts add up in one entry: 2 + 3 = 5, and the stamped term
  // below makes it 6.
  i.accumulate(ValueModifier::flat("atk", 2, "k"));
  i.accumulate(ValueModifier::flat("atk", 3, "k"));
  ASSERT_EQ(i.accumulated.size(), 1u);
  EXPECT_EQ(i.accumulated[0].amount, 5);

  ValueModifier stamped = ValueModifier::flat("atk", 1, "k");
  stamped.source_uid = "i00000001";  // stamps play no part
  i.accumulate(stamped);
  EXPECT_EQ(i.accumulated.size(), 1u);
  EXPECT_EQ(i.accumulated[0].amount, 6);

  // Each of these differs from the first entry in one respect: a scope, another key, another kind.
  // None may merge, so the list grows from 1 to 4.
  i.accumulate(ValueModifier::flat("atk", 1, "k").when({{"action_category", "attack"}}));
  i.accumulate(ValueModifier::flat("atk", 1, "other"));
  i.accumulate(ValueModifier::pool_increase("atk", 0.1, CalculationRules::ATTRIBUTE, "k"));
  EXPECT_EQ(i.accumulated.size(), 4u);

  // Merging follows the target's stacking rule (remaining product here).
  ContentInstance reduction;
  // What remains is multiplied: 1 - (1 - 0.5) * (1 - 0.5) = 0.75, where plain addition would give
  // 1.0.
  reduction.accumulate(ValueModifier::flat("absolute_damage_reduction", 0.5));
  reduction.accumulate(ValueModifier::flat("absolute_damage_reduction", 0.5));
  EXPECT_DOUBLE_EQ(reduction.accumulated[0].amount, 0.75);

  ContentInstance fixed;
  // Two overrides of the same target with different values, 0 and 5, have no common result, so
  // accumulating the second fails a check and does not replace the first.
  fixed.accumulate(ValueModifier::override("armor", 0));
  EXPECT_EQ(check_message([&] { fixed.accumulate(ValueModifier::override("armor", 5)); }),
            "Conflicting attribute constraints: armor");
}

TEST(ProgressAccumulation, CrossingsAndRemainders) {
  constexpr double INF = INFINITY;
  struct Case {
    double previous, amount, threshold;
    // A double, so that it can hold infinity; count() is the whole number taken from it and stops
    // at MAX_COUNT.
    double crossings;
    int64_t count;
    double remainder;
  };
  // In the second case 4.5 + 10 = 14.5 holds 6 twice and leaves 2.5. An infinite threshold is not
  // reached by a finite total, so 3 + 2 stays as 5. A total below zero, -10 + 3, gives no crossing
  // and a remainder of 0, not -7. A NaN amount is treated like an infinite one, and infinity
  // against an infinite threshold counts as one crossing.
  const Case cases[] = {
      {5, 1, 6, 1, 1, 0},
      {4.5, 10, 6, 2, 2, 2.5},
      {3, 2, INF, 0, 0, 5},
      {-10, 3, 6, 0, 0, 0},
      {INF, 1, 6, INF, ProgressAccumulation::MAX_COUNT, 0},
      {0, NAN, 6, INF, ProgressAccumulation::MAX_COUNT, 0},
      {INF, 0, INF, 1, 1, 0},
      {0, 1e300, 1e-300, INF, ProgressAccumulation::MAX_COUNT,
       std::fmod(1e300, 1e-300)},  // overflowing ratio
      {0, 0, 6, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ProgressAccumulation p("i00000005", "charge", c.previous, c.amount, c.threshold);
    EXPECT_EQ(p.crossings, c.crossings) << c.previous << " + " << c.amount << " / " << c.threshold;
    EXPECT_EQ(p.count(), c.count) << c.previous << " + " << c.amount;
    EXPECT_DOUBLE_EQ(p.remainder, c.remainder) << c.previous << " + " << c.amount;
    // There is one effect even when nothing was crossed, because the stored progress must still be
    // set to the remainder.
    ASSERT_EQ(p.effects.size(), 1u);
    const RuleEffect& e = *p.effects[0];
    EXPECT_EQ(e.kind, RuleEffect::Kind::SET_PROGRESS);
    EXPECT_EQ(e.target_uid, "i00000005");
    EXPECT_EQ(e.entry_key, Id("charge"));
    EXPECT_EQ(e.entry_value, Value(c.remainder));
  }
  // 9.3e18 is more than a signed 64-bit integer can hold, about 9.22e18, so the count must be
  // capped before it is converted.
  ProgressAccumulation huge("i00000005", "k", 0, 9.3e18, 1);
  EXPECT_EQ(huge.count(), ProgressAccumulation::MAX_COUNT);
  ProgressAccumulation just_below("i00000005", "k", 0, 4611686018427387904.0, 1);  // 2^62
  // A power of two is exact as a double and this one fits the integer type, so it must come back
  // unchanged; capping may not start below it.
  EXPECT_EQ(just_below.count(), 4611686018427387904);
}

// The limits differ: an amount of 0 is allowed, as the last case of the previous test shows, but a
// threshold of 0 is refused because the total is divided by it. Negative infinity is refused as
// well, although positive infinity is a valid threshold.
TEST(ProgressAccumulation, RejectsNegativeAmountsAndThresholds) {
  EXPECT_EQ(check_message([] { ProgressAccumulation("i1", "k", 0, -1, 6); }),
            "Accumulated amount cannot be negative: -1");
  EXPECT_EQ(check_message([] { ProgressAccumulation("i1", "k", 0, 1, 0); }),
            "Accumulation threshold must be positive: 0");
  EXPECT_EQ(check_message([] { ProgressAccumulation("i1", "k", 0, 1, -INFINITY); }),
            "Accumulation threshold must be positive: -inf");
}

}  // namespace
}  // namespace wf
