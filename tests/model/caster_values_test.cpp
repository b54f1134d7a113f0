#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>

#include "model/records/effect_instance.h"
#include "model/values/stat_map.h"
#include "platform/err.h"
#include "platform/value.h"
#include "platform/value_codec.h"

namespace wf {
namespace {

// Values taken from a sheet's map must read, write and compare as the map's
// record does, whether or not the record was made yet.
StatMap caster_values_test_map() {
  StatMap stats;
  stats.append(Id("atk"), 12.5);
  stats.append(Id("crit"), -0.0);
  stats.append(Id("hp_max"), std::numeric_limits<double>::quiet_NaN());  // stored as +inf
  return stats;
}

Bytes caster_values_test_bytes(const EffectInstance& status) {
  Bytes out;
  {
    ValueWriter writer(out);
    status.write(writer);
  }
  return out;
}

TEST(CasterValues, ValuesFromAMapAreItsRecordInEveryForm) {
  const StatMap stats = caster_values_test_map();
  EffectInstance from_map, from_record;
  from_map.caster_values = CasterValues(stats);
  from_record.caster_values = stats.to_record().as_dict();

  EXPECT_EQ(caster_values_test_bytes(from_map), caster_values_test_bytes(from_record));
  EXPECT_TRUE(identical(from_map.to_record(), from_record.to_record()));
  EXPECT_TRUE(identical(Value(from_map.caster_values), Value(from_record.caster_values)));
  EXPECT_TRUE(from_map.caster_values.holds(stats));
  EXPECT_TRUE(from_record.caster_values.holds(stats));
  ASSERT_NE(from_map.caster_values.kept_stats(), nullptr);
  StatMap stored;  // the map the record gives
  stored.append(Id("atk"), 12.5);
  stored.append(Id("crit"), -0.0);
  stored.append(Id("hp_max"), std::numeric_limits<double>::infinity());
  EXPECT_TRUE(same_bits(from_map.caster_values.kept_stats()->get(), stored));

  StatMap other = stats;
  other.set(Id("crit"), 0.0);  // equal, but another record
  EXPECT_FALSE(from_map.caster_values.holds(other));
  EXPECT_FALSE(from_record.caster_values.holds(other));
}

TEST(CasterValues, AChangeDropsTheKeptMapAndAMoveLeavesNothing) {
  CasterValues values(caster_values_test_map());
  CasterValues copy = values;
  copy.set("atk", 1.0);
  EXPECT_EQ(copy.kept_stats(), nullptr);
  EXPECT_EQ(copy.at("atk"), Value(1.0));
  EXPECT_EQ(values.at("atk"), Value(12.5));  // the copy shared nothing it changed

  CasterValues moved = std::move(values);
  EXPECT_EQ(moved.size(), 3u);
  EXPECT_EQ(values.size(), 0u);  // NOLINT: a moved-from value is empty, not broken
  EXPECT_EQ(Value(values.get()), Value(Dict()));
}

// Values taken from a sheet's shared map, which is held as it is unless a
// real in it needs the record's form: every form reads, writes and compares
// as the record of the map does, and the map a context reads is that record's.
TEST(CasterValues, ValuesFromASharedMapAreItsRecordInEveryForm) {
  StatMap plain;
  plain.append(Id("atk"), 12.5);
  plain.append(Id("crit"), -0.0);
  StatMap stored = caster_values_test_map();  // the NaN as its record gives it back
  stored.set(Id("hp_max"), std::numeric_limits<double>::infinity());
  struct Case {
    const char* name;
    StatMap stats, recorded;
  };
  const Case cases[] = {{"no NaN", plain, plain}, {"a NaN", caster_values_test_map(), stored}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto shared = std::make_shared<const StatMap>(c.stats);
    EffectInstance from_map, from_record, read_back;
    from_map.caster_values = CasterValues(shared);
    from_record.caster_values = c.stats.to_record().as_dict();
    ASSERT_EQ(from_map.read_back(read_back), Err::OK);
    for (const EffectInstance* status : {&from_map, &read_back}) {
      EXPECT_EQ(caster_values_test_bytes(*status), caster_values_test_bytes(from_record));
      EXPECT_TRUE(identical(status->to_record(), from_record.to_record()));
      ASSERT_NE(status->caster_values.written_map(), nullptr);
      EXPECT_TRUE(same_bits(*status->caster_values.written_map(), c.recorded));
      EXPECT_TRUE(status->caster_values.holds(c.stats));
      EXPECT_TRUE(status->caster_values.holds(shared));
      ASSERT_NE(status->caster_values.kept_stats(), nullptr);
      EXPECT_TRUE(same_bits(status->caster_values.kept_stats()->get(), c.recorded));
    }
    EXPECT_TRUE(identical(Value(from_map.caster_values), Value(from_record.caster_values)));
  }
}

// The kept map object stands for the values only while they are the ones made
// from it: a change, a new record or a move must stop it answering for them.
TEST(CasterValues, ASharedMapHoldsOnlyWhileTheValuesAreUnchanged) {
  const auto shared = std::make_shared<const StatMap>(caster_values_test_map());
  CasterValues values(shared);
  EXPECT_TRUE(identical(Value(values), caster_values_test_map().to_record()));
  EXPECT_TRUE(values.holds(shared));
  EXPECT_TRUE(CasterValues(values).holds(shared));  // a copy holds the same values

  CasterValues changed = values;
  changed.set("atk", 1.0);
  EXPECT_FALSE(changed.holds(shared));
  CasterValues replaced = values;
  replaced = Dict{{"atk", 12.5}};
  EXPECT_FALSE(replaced.holds(shared));
  CasterValues moved = std::move(values);
  EXPECT_TRUE(moved.holds(shared));
  EXPECT_FALSE(values.holds(shared));  // NOLINT: a moved-from value is empty

  // Another map object with the same bits still holds, by comparing.
  EXPECT_TRUE(moved.holds(std::make_shared<const StatMap>(caster_values_test_map())));
}

// Values shared from a status's are what values made from the map would be,
// and only while they are still those: each edit is compared with the plain path.
TEST(CasterValues, SharedValuesAreTheMadeOnesOrNone) {
  const auto shared = std::make_shared<const StatMap>(caster_values_test_map());
  struct Case {
    const char* name;
    void (*edit)(CasterValues&);
    bool shares;
  };
  const Case cases[] = {
      {"unchanged", [](CasterValues&) {}, true},
      {"record made", [](CasterValues& v) { v.get(); }, true},
      {"stat set", [](CasterValues& v) { v.set("atk", 1.0); }, false},
      {"record replaced",
       [](CasterValues& v) {
         v = Dict{{"atk", 12.5}};
       },
       false},
      {"moved from", [](CasterValues& v) { CasterValues taken = std::move(v); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EffectInstance held;
    held.caster_values = CasterValues(shared);
    c.edit(held.caster_values);
    const std::optional<CasterValues> from = held.caster_values.shared_from(shared);
    ASSERT_EQ(from.has_value(), c.shares);
    // Another map object with the same bits is not the one the values came from.
    EXPECT_FALSE(held.caster_values.shared_from(std::make_shared<const StatMap>(*shared)).has_value());
    if (!from) continue;
    EffectInstance plain, sharing;
    plain.caster_values = CasterValues(shared);
    sharing.caster_values = *from;
    EXPECT_EQ(caster_values_test_bytes(sharing), caster_values_test_bytes(plain));
    EXPECT_TRUE(identical(sharing.to_record(), plain.to_record()));
    EXPECT_TRUE(sharing.caster_values.holds(shared));
    // A change of the shared values leaves the status they came from alone.
    sharing.caster_values.set("atk", 1.0);
    EXPECT_EQ(held.caster_values.at("atk"), Value(12.5));
  }
}

}  // namespace
}  // namespace wf
