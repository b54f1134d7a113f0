// The record of one luck check: the chance of one try and of the whole check,
// the tries and rounds, whether it succeeded and the factor for the effects
// that follow. The luck rules fill it; requesters read it afterwards.
#pragma once

#include <cstdint>

#include "platform/err.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class LuckResult {
 public:
  // Data of a "luck_checked" fact; luck_guaranteed is not part of it.
  Dict to_fact_data(Id actor, Id key) const;

  // Every field, in field order.
  Value to_record() const;
  static Err from_record(const Value& record, LuckResult& out);

  bool success = false;  // false in a preview
  double luck = 0.0;
  bool luck_guaranteed = false;
  double probability = 0.0;         // percent
  double single_probability = 0.0;  // percent
  int64_t choices = 1;
  int64_t required_successes = 1;
  double outcome_multiplier = 1.0;
};

}  // namespace wf
