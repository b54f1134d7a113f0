// The check of a loadout: the wheel's capacity, what each action costs of it,
// the actions refused for weighing nothing and the errors shown to the player.
// Not persisted: the engine view and the loadout preview carry its record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/values/count_map.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class StatSheet;

struct LoadoutCheck {
  // A check with errors is acceptable only when they come from the capacity
  // alone and it overflows less than previous: an overfull wheel can shrink
  // step by step.
  bool acceptable_after(const LoadoutCheck& previous) const;
  // {"valid", "capacity", "used", "costs", "errors", "zero_weight_actions"}
  Value to_record() const;

  int64_t capacity = 0;
  int64_t used = 0;
  CountMap costs;  // action id -> capacity points
  std::vector<Id> zero_weight_actions;
  std::vector<std::string> errors;
  // The sheet a preview was computed with; unset for the current check, whose
  // sheet is the player's own.
  std::shared_ptr<const StatSheet> stats;
  bool overflow_only = false;
};

}  // namespace wf
