/*
 * Lets a conversion read a stat sheet, but only through the stats it declared as inputs: each read
 * checks the declaration before it touches the sheet. The value, before-override and direct reads
 * also divide by the stat's scale when the reader is unscaled; the other reads leave the scale
 * alone.
 */
#include "model/contexts/stat_reader.h"

#include <algorithm>
#include <cmath>

#include "content/kit/names.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "stats/stat_sheet.h"

namespace wf {

namespace {

using names::ROULETTE_CAPACITY;
const Id ACTION_CAPACITY("action_capacity");
// Read of every loadout entry whenever free capacity is asked: the keys are made once.
const Id BODY_ACTION("body_action"), CATEGORY("category"), BASE_COOLDOWN("base_cooldown"),
    BASE_CAPACITY("base_capacity"), ACTION_CATEGORY("action_category");

// The static null gives an absent key a reference that outlives the call.
const Value& entry_value(const Dict& entry, Id key) {
  static const Value null;
  const Value* found = entry.find(key);
  return found == nullptr ? null : *found;
}

}  // namespace

void StatReader::require(Id stat) const {
  WF_CHECK(std::find(declared_inputs_.begin(), declared_inputs_.end(), stat) != declared_inputs_.end(),
           "Undeclared conversion input: %s", stat.str());
}

// Also makes the declaration check, so callers that take their divisor here need no require of
// their own. With unscaled_ set, a sheet value of 300 at scale 3 reads as 100; otherwise the
// divisor of 1 changes nothing.
double StatReader::scale_divisor(Id stat) const {
  require(stat);
  return unscaled_ ? sheet_.scale_of(stat) : 1.0;
}

double StatReader::value(Id stat, const Query& query) const {
  double divisor = scale_divisor(stat);
  return Numeric::normalized(Numeric::normalized(sheet_.value(stat, query)) / divisor);
}

double StatReader::before_override(Id stat, const Query& query) const {
  double divisor = scale_divisor(stat);
  return Numeric::normalized(Numeric::normalized(sheet_.explain(stat, query)->before_override) / divisor);
}

double StatReader::rate(Id stat) const {
  require(stat);
  // Evaluates a base of 1 in place of the stat's own value, so the result is what the sheet makes
  // of one unit.
  return Numeric::normalized(sheet_.evaluate(stat, 1.0, Query(), {}, false).result);
}

double StatReader::direct(Id stat) const {
  double divisor = scale_divisor(stat);
  return Numeric::normalized(Numeric::normalized(sheet_.direct(stat, false).result) / divisor);
}

double StatReader::original(Id stat) const {
  require(stat);
  return sheet_.original(stat);
}

double StatReader::increase(Id stat, Id pool) const {
  require(stat);
  return sheet_.explain(stat)->increase(pool);
}

double StatReader::family_value(Id stat, Id family) const {
  require(stat);
  return sheet_.family_value(stat, family);
}

double StatReader::free_capacity(const Array& loadout) const {
  auto declared = [&](Id stat) {
    return std::find(declared_inputs_.begin(), declared_inputs_.end(), stat) != declared_inputs_.end();
  };
  // Checked before the loop, so an undeclared input fails even with an empty loadout.
  WF_CHECK(declared(ROULETTE_CAPACITY) && declared(ACTION_CAPACITY),
           "Free capacity needs roulette_capacity and action_capacity as inputs");
  double used = 0;
  for (const Value& item : loadout) {
    const Dict& entry = item.as_dict();
    const Value& body = entry_value(entry, BODY_ACTION);
    // Body actions take up no capacity; an entry without the flag is counted.
    if (body.is_bool() && body.as_bool()) continue;
    Query query = {{names::ACTOR_ID, "player"},
                   {names::ACTION_ID, entry_value(entry, names::ID)},
                   {ACTION_CATEGORY, entry_value(entry, CATEGORY)},
                   {names::NORMAL_ATTACK, entry_value(entry, names::NORMAL_ATTACK)},
                   {BASE_COOLDOWN, entry_value(entry, BASE_COOLDOWN)}};
    double base_capacity = entry_value(entry, BASE_CAPACITY).as_real();
    double capacity = std::ceil(sheet_.evaluate(ACTION_CAPACITY, base_capacity, query, {}, false).result);
    // Each entry is rounded up and takes at least 1: results of 2.2 and 0.4 use 3 and 1, which
    // leaves 6 of a roulette capacity of 10.
    used = Numeric::sum(used, std::fmax(1.0, capacity));
  }
  // A loadout that uses more than the capacity gives 0, not a negative number.
  return std::fmax(0.0, Numeric::difference(sheet_.value(ROULETTE_CAPACITY), used));
}

}  // namespace wf
