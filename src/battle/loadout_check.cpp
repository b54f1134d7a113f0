/*
 * Decides whether a checked loadout may replace the one before it, and writes a check out as a
 * record.
 */
#include "battle/loadout_check.h"

#include <algorithm>

#include "platform/record.h"

namespace wf {

namespace {

// Interned once: a check is recorded for every loadout change.
const Id VALID("valid"), CAPACITY("capacity"), USED("used"), COSTS("costs"), ERRORS("errors"),
    ZERO_WEIGHT_ACTIONS("zero_weight_actions");

}  // namespace

bool LoadoutCheck::acceptable_after(const LoadoutCheck& previous) const {
  if (errors.empty()) return true;
  // With capacity 10, going from 14 used to 12 is accepted, as an overflow of 2 is below 4;
  // staying at 14 is refused.
  auto overflow = [](const LoadoutCheck& check) { return std::max<int64_t>(0, check.used - check.capacity); };
  return overflow_only && overflow(*this) < overflow(previous);
}

Value LoadoutCheck::to_record() const {
  Dict record;
  record.reserve(6);
  // Validity is derived from the errors here, so it cannot disagree with them.
  record.append(VALID, errors.empty());
  record.append(CAPACITY, capacity);
  record.append(USED, used);
  Dict cost_record;
  for (const auto& [id, cost] : costs) cost_record.append(id, cost);
  record.append(COSTS, std::move(cost_record));
  record.append(ERRORS, Array(errors.begin(), errors.end()));
  record.append(ZERO_WEIGHT_ACTIONS, id_array(zero_weight_actions));
  return record;
}

}  // namespace wf
