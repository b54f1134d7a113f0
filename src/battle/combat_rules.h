// The run-wide combat constants and the armour formula. Nothing in a run
// changes them; the engine owns one instance and writes it into every
// checkpoint, and previews share the instance of the engine they copy.
#pragma once

#include "platform/err.h"
#include "platform/value.h"

namespace wf {

class CombatRules {
 public:
  // The damage factor of an armour value: 1 at 0, toward 0 as armour grows,
  // toward 2 (never reaching it) as it falls below 0. armor_scale must be above 0.
  double armor_factor(double armor) const;

  // All four keys, each a number; a scale that is not finite and above 0 is refused.
  Value to_record() const;
  // The record straight into a ValueWriter or a ValueBuilder.
  template <class Out>
  void write(Out& out) const;
  static Err from_record(const Value& record, CombatRules& out);

  double armor_scale = 100.0;
  double continuation_chance = 0.25;
  double escape_base_percent = 50.0;
  double escape_percent_per_level = 3.0;
};

}  // namespace wf
