// One calculation explained: the base, the value after the flat terms, each pool
// and factor, the value before overrides and the result. Reports are rescaled in
// place and can be re-run on another base; their record is display data.
#pragma once

#include <vector>

#include "model/records/value_modifier.h"
#include "platform/value.h"

namespace wf {

class CalculationProfile;

class CalculationReport {
 public:
  bool rebasable = true;  // false for a report on an exchanged value
  double base = 0;
  double flat_total = 0;      // plain sum of the ADD amounts, whatever the stacking rule
  std::string flat_stacking;  // details only
  double after_flat = 0;
  Array pools;                       // details only: {"pool", "increase", "multiplier"} in profile order
  Array factors;                     // details only: {"source_uid", "key", "ratio"} in term order
  std::vector<ValueModifier> terms;  // details only: copies of the input terms
  double before_override = 0;
  double result = 0;
  double final_factor = 1.0;

  // Multiplies result and before_override (and final_factor) by factor.
  CalculationReport& scaled(double factor);
  // The recorded terms on a new base (the old one when not rebasable), then the old scaling.
  CalculationReport recalculate(double new_base, const CalculationProfile& profile,
                                bool details = true) const;
  // The summed increase of one pool, 0 when the report has no entry for it.
  double increase(Id pool) const;

  Value to_record() const&;
  // The same record, taking the lists and the terms' texts out of a report the
  // caller is done with.
  Value to_record() &&;
  // The same record as a dictionary of its own, with room for extra keys the
  // caller appends: neither shared nor grown on the way.
  Dict to_record_dict(size_t extra_keys) &&;

 private:
  template <class Report>
  static Value record_of(Report&& report);
  template <class Report>
  static Dict record_dict_of(Report&& report, size_t extra_keys);
};

}  // namespace wf
