/*
 * Computes the critical damage of one attack and turns its result into a record and back. While
 * the attack is being resolved, critical_amount adds its figures to calculation_record, so it
 * belongs before the record is made. record_dict writes the leading entries and then the two large
 * dictionaries; take_record_dict does the same and empties the result's own hold on them.
 * from_record reads the same keys back and rejects a record whose parts disagree. A small hash
 * table, built once at start-up, answers whether a key belongs to the record.
 */
#include "model/records/attack_result.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "content/kit/names.h"
#include "model/records/attack_request.h"
#include "platform/record.h"

namespace wf {

namespace {

Array dict_list(const std::vector<Dict>& dicts) {
  Array out;
  out.reserve(dicts.size());
  for (const Dict& d : dicts) out.emplace_back(d);
  return out;
}

// Stops at the first entry that is not a dictionary and leaves the earlier ones in out, so a
// caller must drop its result on false.
bool read_dict_list(RecordReader& r, std::string_view key, std::vector<Dict>& out) {
  for (const Value& item : r.array(key)) {
    if (!item.is_dict()) return false;
    out.push_back(item.as_dict());
  }
  return true;
}

// The record's keys, in record order.
const Id COMPONENTS("components"), ARMOR_REDUCTION("armor_reduction"), IMMUNE("immune"),
    EFFECTIVE_HP_LOSS("effective_hp_loss"), HIT("hit"), EVADED("evaded"), AFTER_DEFENSE("after_defense"),
    BLOCKED("blocked"), BLOCKED_FLAT("blocked_flat"), BLOCKED_RATIO("blocked_ratio"), HP_LOSS("hp_loss"),
    PROTECTIONS("protections"), DEFENSE("defense"), CALCULATION("calculation");
using names::TARGET_ID, names::INDEX, names::CANCELLED, names::CRITICAL, names::CRITICAL_COUNT,
    names::CRITICAL_PROBABILITIES, names::BASE, names::PREVENTED;

// The 22 keys feed the lookup table and set the room a record reserves. An entry added to the
// record needs its key here too, or is_record_key denies it.
const Id RECORD_KEYS[] = {
    COMPONENTS, TARGET_ID,     ARMOR_REDUCTION, IMMUNE,       EFFECTIVE_HP_LOSS, INDEX,
    HIT,        EVADED,        CANCELLED,       CRITICAL,     CRITICAL_COUNT,    CRITICAL_PROBABILITIES,
    BASE,       AFTER_DEFENSE, BLOCKED,         BLOCKED_FLAT, BLOCKED_RATIO,     HP_LOSS,
    PREVENTED,  PROTECTIONS,   DEFENSE,         CALCULATION};

// The record keys in an open-addressed table of 64 slots: a key is one of them
// exactly when it sits in the run of filled slots that starts at its home.
class RecordKeyTable {
 public:
  RecordKeyTable() {
    for (Id key : RECORD_KEYS) {
      // A taken slot sends the key on to the next one, wrapping from 63 to 0. An empty Id marks a
      // free slot.
      size_t at = home(key);
      while (!slots_[at].empty()) at = (at + 1) % SLOTS;
      slots_[at] = key;
    }
  }
  // The walk ends because a table at most half full has free slots. An empty key answers false,
  // since filled slots hold only non-empty ones.
  bool holds(Id key) const {
    for (size_t at = home(key); !slots_[at].empty(); at = (at + 1) % SLOTS)
      if (slots_[at] == key) return true;
    return false;
  }

 private:
  static constexpr size_t SLOTS = 64;
  static_assert(std::size(RECORD_KEYS) * 2 < SLOTS, "the table stays at most half full");
  // Shifting by 58 keeps the top 6 bits, a number from 0 to 63, so the shift and SLOTS must change
  // together.
  static size_t home(Id key) { return (key.hash() * 0x9e3779b97f4a7c15ULL) >> 58; }
  std::array<Id, SLOTS> slots_{};
};

// Filled with the keys above at start-up, so that asking needs no guard.
const RecordKeyTable RECORD_KEY_TABLE;

}  // namespace

// With pre_critical 100, a multiplier of 1.5, two successful rolls and an absolute multiplier of
// 1.2 this gives 100 * 2.25 * 1.2 = 270.
double AttackResult::critical_amount(double bonus) {
  double multiplier = 1;
  int64_t count = 0;
  if (critical) {
    // The floor at 0 matters for even counts: squaring a negative multiplier would turn it into
    // positive damage.
    multiplier = std::max(0.0, Numeric::normalized(critical_multiplier + bonus));
    count = critical_count();
    calculation_record.set("critical_multiplier", multiplier);
    calculation_record.set("critical_count", count);
  }
  // Also keeps zero and negative factors away from the logarithms below. With a count of 0 the
  // multiplier is not looked at, as its power is 1 anyway.
  if (pre_critical <= 0 || absolute_multiplier <= 0 || (count > 0 && multiplier <= 0)) return 0;
  double amount = pre_critical * std::pow(multiplier, static_cast<double>(count)) * absolute_multiplier;
  if (std::isfinite(amount)) return amount;
  // The product overflowed: add logarithms so the clamp sees the true size.
  double s = std::log(pre_critical) + std::log(absolute_multiplier);
  // For 1 * 1e200^2 * 1e-100 the power alone is infinite, yet the sum is 0 - 230.3 + 921.0, whose
  // exponential is about 1e300.
  if (count > 0) s += static_cast<double>(count) * std::log(multiplier);
  return AttackRequest::clamp_amount(std::exp(s));
}

bool AttackResult::is_record_key(Id key) {
  return RECORD_KEY_TABLE.holds(key);
}

// Once final_record is set it wins over the fields, so a field changed later does not show here.
Value AttackResult::to_record() const {
  return final_record.is_null() ? Value(record_dict(0)) : final_record;
}

Dict AttackResult::record_dict(size_t spare) const {
  Dict record = leading_record(spare);
  // Shared, not copied: the two large records go into every fact of the attack.
  record.append(DEFENSE, defense_record.shared());
  record.append(CALCULATION, calculation_record.shared());
  return record;
}

Dict AttackResult::take_record_dict() {
  // Must come before the clearing below, which would otherwise leave both entries empty.
  Dict record = record_dict(0);
  // Let go, not copied: the record alone holds them from here on.
  defense_record.clear();
  calculation_record.clear();
  return record;
}

// Appends 20 entries in the order of RECORD_KEYS; the room left over is for the two dictionaries
// and the caller's spare entries.
Dict AttackResult::leading_record(size_t spare) const {
  Array probabilities(critical_probabilities.begin(), critical_probabilities.end());
  Dict record;
  record.reserve(std::size(RECORD_KEYS) + spare);
  record.append(COMPONENTS, dict_list(components));
  record.append(TARGET_ID, target_id);
  record.append(ARMOR_REDUCTION, armor_reduction);
  record.append(IMMUNE, immune);
  record.append(EFFECTIVE_HP_LOSS, effective_hp_loss);
  record.append(INDEX, index);
  record.append(HIT, hit);
  record.append(EVADED, evaded);
  record.append(CANCELLED, cancelled);
  record.append(CRITICAL, critical);
  record.append(CRITICAL_COUNT, critical_count());
  record.append(CRITICAL_PROBABILITIES, std::move(probabilities));
  record.append(BASE, base);
  record.append(AFTER_DEFENSE, after_defense);
  record.append(BLOCKED, blocked);
  record.append(BLOCKED_FLAT, blocked_flat);
  record.append(BLOCKED_RATIO, blocked_ratio);
  record.append(HP_LOSS, hp_loss);
  record.append(PREVENTED, prevented);
  record.append(PROTECTIONS, dict_list(protections));
  return record;
}

// Fills a local result and moves it to out only on success, so a failed read leaves out as it was.
// Fields outside the record keep their defaults.
Err AttackResult::from_record(const Value& record, AttackResult& out) {
  RecordReader r(record);
  AttackResult result;
  bool lists_ok = read_dict_list(r, "components", result.components);
  result.target_id = r.id("target_id");
  result.armor_reduction = r.real("armor_reduction");
  result.immune = r.boolean("immune");
  result.effective_hp_loss = r.real("effective_hp_loss");
  result.index = r.integer("index");
  result.hit = r.boolean("hit");
  result.evaded = r.boolean("evaded");
  result.cancelled = r.boolean("cancelled");
  result.critical = r.boolean("critical");
  int64_t count = r.integer("critical_count");
  for (const Value& p : r.array("critical_probabilities")) {
    // An entry that is not a number is left out, and the flag remembers it so that the whole
    // record is refused at the end.
    lists_ok = lists_ok && p.is_number();
    if (p.is_number()) result.critical_probabilities.push_back(p.as_real());
  }
  result.base = r.real("base");
  result.after_defense = r.real("after_defense");
  result.blocked = r.real("blocked");
  result.blocked_flat = r.real("blocked_flat");
  result.blocked_ratio = r.real("blocked_ratio");
  result.hp_loss = r.real("hp_loss");
  result.prevented = r.real("prevented");
  lists_ok = read_dict_list(r, "protections", result.protections) && lists_ok;
  result.defense_record = r.dict("defense");
  result.calculation_record = r.dict("calculation");
  // The count is derived from the probabilities; a record where they disagree was edited.
  if (!r.ok() || !lists_ok || count != result.critical_count()) return Err::INVALID_DATA;
  out = std::move(result);
  return Err::OK;
}

}  // namespace wf
