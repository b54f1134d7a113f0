/*
 * Follows an attack from its request to its stored result: the bounds and flags of a request, the
 * critical amount of a result, and the record written from and read back into a result.
 * critical_amount is more than a query, since it also notes the count and multiplier in
 * calculation_record, which becomes part of the record. The record tests share sample_result and
 * compare against records made anew from it. Their main concern is ownership: records share bodies
 * with the result, may take them over, and must not change afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/records/attack_request.h"
#include "model/records/attack_result.h"
#include "support/round_trip.h"

namespace wf {
namespace {

// The ceiling of a request's amount, used further down as the ceiling of the critical amount as
// well.
constexpr double MAX = AttackRequest::MAX_AMOUNT;

TEST(AttackRequest, AmountsStayWithinZeroAndTheLargestFinite) {
  struct Case {
    double in, amount;
  };
  // NaN needs care because every ordered comparison with it is false, so a plain clamp can let it
  // through. Here it ends at MAX like positive infinity, while negative infinity ends at 0.
  const Case cases[] = {{-5, 0}, {INFINITY, MAX}, {NAN, MAX}, {-INFINITY, 0}, {12.5, 12.5}};
  for (const Case& c : cases) EXPECT_EQ(AttackRequest(c.in).amount, c.amount) << c.in;
  EXPECT_EQ(static_cast<int>(AttackRequest::DamageType::TRUE_DAMAGE), 2);  // stored ordinal
  // This name, and not the stored number, is the form a query carries under damage_type.
  EXPECT_EQ(AttackRequest::type_name(AttackRequest::DamageType::TRUE_DAMAGE), Id("true"));
}

TEST(AttackRequest, DeliveryShortcutsSetTheirFlags) {
  AttackRequest additional = AttackRequest(100).as_additional("burn");
  EXPECT_FALSE(additional.is_attack);
  EXPECT_FALSE(additional.can_crit);
  EXPECT_FALSE(additional.can_evade);
  EXPECT_FALSE(additional.reflection);
  EXPECT_EQ(additional.delivery, Id("additional"));
  EXPECT_EQ(additional.effect_key, Id("burn"));

  // A reflection has the same delivery as an additional hit, so the delivery alone cannot tell
  // them apart; the reflection flag has to be read.
  AttackRequest reflection = AttackRequest(100).as_reflection("thorns");
  EXPECT_TRUE(reflection.reflection);
  EXPECT_FALSE(reflection.is_attack);
  EXPECT_EQ(reflection.delivery, Id("additional"));

  // Unlike the two above, a counter still is an attack and keeps criticals and lifesteal, though
  // it cannot be evaded. The damage type given at construction survives the shortcut.
  AttackRequest counter = AttackRequest(100, AttackRequest::DamageType::MAGICAL).as_counter("riposte");
  EXPECT_TRUE(counter.counter);
  EXPECT_TRUE(counter.can_crit);
  EXPECT_TRUE(counter.is_attack);
  EXPECT_TRUE(counter.can_lifesteal);
  EXPECT_FALSE(counter.can_evade);
  EXPECT_EQ(counter.delivery, Id("counter"));
  EXPECT_EQ(counter.damage_type, AttackRequest::DamageType::MAGICAL);
}

TEST(AttackRequest, QueryKeysAndNormalAttackFlags) {
  AttackRequest request(10, AttackRequest::DamageType::MAGICAL);
  request.normal_attack_effects = true;
  Query q = request.query();
  std::vector<Id> keys;
  for (const auto& [key, value] : q) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<Id>{"reflection", "counter", "shield_only", "damage_type", "normal_attack",
                                   "delivery", "is_attack", "normal_attack_effects"}));
  EXPECT_EQ(q.get("damage_type"), Value("magical"));
  EXPECT_EQ(q.get("normal_attack"), Value(false));
  EXPECT_EQ(q.get("normal_attack_effects"), Value(true));
  // The implication runs one way: effects alone left normal_attack false above, while counting as
  // a normal attack turns on both keys, even with the effects flag off.
  request.normal_attack_effects = false;
  request.counts_as_normal_attack = true;
  EXPECT_EQ(request.query().get("normal_attack"), Value(true));
  EXPECT_EQ(request.query().get("normal_attack_effects"), Value(true));
}

TEST(AttackRequest, CopyIsIndependent) {
  AttackRequest request(50);
  request.ignore_shields = true;
  request.ignore_immunity = true;
  request.modifiers.push_back(ValueModifier::flat("crit_chance", 0.1));
  request.extra_damage_types.push_back("fire");
  AttackRequest copy = request.copy();
  EXPECT_TRUE(copy.ignore_shields);
  EXPECT_TRUE(copy.ignore_immunity);
  // One write goes to an element inside a list and the next to a list itself, so a copy that
  // shared either list would change the request's 0.1 or its size of 1.
  copy.modifiers[0].amount = 0.5;
  copy.extra_damage_types.push_back("ice");
  EXPECT_EQ(request.modifiers[0].amount, 0.1);
  EXPECT_EQ(request.extra_damage_types.size(), 1u);
}

TEST(AttackResult, CriticalAmount) {
  struct Case {
    bool critical;
    int criticals;
    double multiplier, bonus, pre, absolute, want;
  };
  // The amount is pre x (multiplier + bonus)^criticals x absolute. With no criticals the power is
  // 1, so the first row is 100 x 1.5 = 150 despite its multiplier of 2. In the overflow row 1e10
  // squared times 1e300 would be 1e320, beyond the range of a double.
  const Case cases[] = {
      {false, 0, 2, 0, 100, 1.5, 150},    // no critical: the absolute bonus only
      {true, 2, 2, 0.5, 100, 1, 625},     // (2 + 0.5)^2
      {true, 1, 2, 0, 100, 1, 200},       //
      {true, 2, 0.5, -0.5, 100, 1, 0},    // multiplier plus bonus at 0
      {true, 1, 2, 0, 0, 1, 0},           // nothing before criticals
      {false, 0, 1, 0, 100, 0, 0},        // absolute multiplier 0
      {true, 2, 1e10, 0, 1e300, 1, MAX},  // overflow ends at the largest finite
      {false, 0, 1, 0, 1e300, 1e300, MAX},
  };
  for (const Case& c : cases) {
    AttackResult result;
    result.critical = c.critical;
    // The number of criticals is the length of this list; the value 0.25 does not enter the
    // amount.
    result.critical_probabilities.assign(static_cast<size_t>(c.criticals), 0.25);
    result.critical_multiplier = c.multiplier;
    result.pre_critical = c.pre;
    result.absolute_multiplier = c.absolute;
    EXPECT_DOUBLE_EQ(result.critical_amount(c.bonus), c.want) << c.pre << " x " << c.multiplier;
    // The count is noted for a critical hit even when the amount comes to 0, and left out for any
    // other hit.
    EXPECT_EQ(result.calculation_record.contains("critical_count"), c.critical);
  }
  AttackResult doubled;
  doubled.critical = true;
  doubled.critical_probabilities = {0.5, 0.3};
  doubled.critical_multiplier = 2;
  doubled.pre_critical = 100;
  // Called for what it writes. The multiplier noted is the one for a single critical, 2 + 0.5 =
  // 2.5, and not the combined 6.25.
  doubled.critical_amount(0.5);
  EXPECT_EQ(doubled.calculation_record.at("critical_multiplier"), Value(2.5));
  EXPECT_EQ(doubled.calculation_record.at("critical_count"), Value(2));
}

// The numbers fit together: 120 less 19.5 armour and 10 blocked (4 flat + 6 by ratio) is 90.5, and
// less 10.5 prevented is 80. Three probabilities go with the critical count of 3; change them
// together, as a record whose count alone differs is refused below.
AttackResult sample_result() {
  AttackResult r;
  r.index = 2;
  r.hit = true;
  r.critical = true;
  r.critical_probabilities = {0.4, 0.2, 0.1};
  r.base = 120;
  r.after_defense = 90.5;
  r.blocked = 10;
  r.blocked_flat = 4;
  r.blocked_ratio = 6;
  r.hp_loss = 80;
  r.effective_hp_loss = 60;
  r.target_id = "enemy";
  r.armor_reduction = 19.5;
  r.prevented = 10.5;
  r.protections = {Dict{{"source_uid", "i00000004"}, {"kind", "shield"}, {"prevented", 10.5}}};
  r.components = {Dict{{"damage_type", "fire"}, {"hp_loss", 40.0}}};
  r.defense_record = {{"armor_factor", 0.8}};
  r.calculation_record = {{"critical_count", 3}};
  r.local_modifiers.push_back(ValueModifier::flat("damage", 5));  // not recorded
  return r;
}

TEST(AttackResult, RecordKeysInOrderAndRoundTrip) {
  Value record = sample_result().to_record();
  // The order is compared as well as the names. The two inner records appear under the shorter
  // keys defense and calculation.
  EXPECT_EQ(keys_of(record), (std::vector<std::string>{"components",
                                                       "target_id",
                                                       "armor_reduction",
                                                       "immune",
                                                       "effective_hp_loss",
                                                       "index",
                                                       "hit",
                                                       "evaded",
                                                       "cancelled",
                                                       "critical",
                                                       "critical_count",
                                                       "critical_probabilities",
                                                       "base",
                                                       "after_defense",
                                                       "blocked",
                                                       "blocked_flat",
                                                       "blocked_ratio",
                                                       "hp_loss",
                                                       "prevented",
                                                       "protections",
                                                       "defense",
                                                       "calculation"}));
  EXPECT_EQ(record["critical_count"], Value(3));
  EXPECT_TRUE(round_trips(sample_result()));
  // A result with nothing filled in must survive as well, so reading may not insist on a critical
  // or on any protections.
  EXPECT_TRUE(round_trips(AttackResult{}));
}

// A record holds the result's defense and calculation bodies as they stand,
// and a write to the result after it was recorded leaves that record as it was.
TEST(AttackResult, ARecordKeepsItsPartsThroughLaterWritesToTheResult) {
  AttackResult result = sample_result();
  const Value record = result.to_record();
  // Equal addresses mean that the record shares the result's dictionary instead of holding a copy,
  // so the writes below must first part the two.
  EXPECT_EQ(&record["calculation"].as_dict(), &result.calculation_record.get());
  EXPECT_EQ(&record["defense"].as_dict(), &result.defense_record.get());
  result.pre_critical = 100;
  result.critical_multiplier = 2;
  result.critical_amount(0.5);
  result.defense_record.set(Id("reduction"), Value(Dict{{"result", 0.1}}));
  EXPECT_TRUE(identical(record, sample_result().to_record()));
  // A new record does show both writes, so the check above did not pass merely because nothing was
  // written.
  const Value later = result.to_record();
  EXPECT_EQ(later["calculation"]["critical_multiplier"], Value(2.5));
  EXPECT_EQ(later["defense"]["reduction"]["result"], Value(0.1));
}

// The last writer takes the record with the result's own calculation and
// defense records moved in: it is the record a copy makes, with room asked
// for or not, and kept as the final record it is what the result records.
TEST(AttackResult, TheTakenRecordIsTheCopiedOneAndStaysTheResultsRecord) {
  AttackResult result = sample_result();
  // This has to come before take_record_dict, which moves the calculation and defense records out
  // of the result.
  const Value copied(result.record_dict(0));
  EXPECT_TRUE(identical(Value(result.record_dict(5)), copied));
  Dict taken = result.take_record_dict();
  EXPECT_TRUE(identical(Value(taken), copied));
  // From here on to_record answers with the kept record. It could not be rebuilt from the result,
  // whose parts have moved away.
  result.final_record = Value(std::move(taken));
  EXPECT_TRUE(identical(result.to_record(), copied));
}

// Attack facts join the record and the query by this test alone, so a record
// key it missed would appear twice when the query carries it.
TEST(AttackResult, RecordKeyTestKnowsEveryRecordKey) {
  const Value record = sample_result().to_record();
  for (const auto& [key, value] : record.as_dict())
    EXPECT_TRUE(AttackResult::is_record_key(Id(key.as_string()))) << key.text();
  // critical_index sits close to critical_count and critical_probabilities, so a test by prefix
  // would fail here.
  for (const char* other : {"actor_id", "target_hp_after", "is_attack", "critical_index"})
    EXPECT_FALSE(AttackResult::is_record_key(Id(other))) << other;
}

TEST(AttackResult, MalformedRecordsAreInvalidData) {
  Value good = sample_result().to_record();
  AttackResult out;
  for (const auto& [key, value] : good.as_dict()) {
    // Each pass erases one key from its own copy, which shows that every key is required and
    // leaves the dictionary being walked untouched.
    Value missing = good;
    missing.as_dict().erase(key);
    EXPECT_EQ(AttackResult::from_record(missing, out), Err::INVALID_DATA) << key.text();
  }
  Value wrong_count = good;
  // The sample has three critical probabilities, so a count of 1 contradicts the rest of the
  // record.
  wrong_count["critical_count"] = 1;
  EXPECT_EQ(AttackResult::from_record(wrong_count, out), Err::INVALID_DATA);
  Value bad_protection = good;
  bad_protection["protections"] = Array{1};
  EXPECT_EQ(AttackResult::from_record(bad_protection, out), Err::INVALID_DATA);
  Value bad_probability = good;
  // Still three entries, so the length agrees with the count and the text among them is the only
  // fault.
  bad_probability["critical_probabilities"] = Array{"x", 0.2, 0.1};
  EXPECT_EQ(AttackResult::from_record(bad_probability, out), Err::INVALID_DATA);
  EXPECT_EQ(AttackResult::from_record(Value(3), out), Err::INVALID_DATA);
  // The sample's index is 2, so a read that filled in fields before failing would show here.
  EXPECT_EQ(out.index, 0);  // untouched on failure
}

}  // namespace
}  // namespace wf
