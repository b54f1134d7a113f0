// What one use of an action, a choice or a paid effect costs: amounts of hit
// points, mana and gold (in the order they were first added), costs paid out of
// progress values of content instances, and the conversions that pricing
// applied. Amounts are never negative or NaN; progress costs are merged per
// instance and key.
#pragma once

#include <string>
#include <vector>

#include "model/records/progress_cost.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class CostPlan {
 public:
  // Adds the normalized amount (NaN counts as +infinity) to the resource, which
  // starts at 0; a negative amount is a programming error.
  CostPlan& add(Id resource, double amount);
  CostPlan& add_fraction(Id resource, double balance, double fraction);
  // fraction x max(0, balance), with 0 x infinity = 0; a negative fraction is a
  // programming error.
  static double fraction_of(double balance, double fraction);
  CostPlan& add_progress(std::string source_uid, Id key, double amount);

  Dict amounts;  // resource ("hp", "mp", "gold") to real
  std::vector<ProgressCost> progress_costs;
  std::vector<Dict> conversions;  // {"from", "to", "amount"}, filled by pricing
};

}  // namespace wf
