/*
 * Sums costs into a plan, merging repeated resources and repeated progress keys so that each has
 * one entry. Values are checked on the way in, and add_fraction reaches add through fraction_of,
 * so both share its checks.
 */
#include "model/records/cost_plan.h"

#include <algorithm>
#include <cmath>

#include "model/values/numeric.h"
#include "platform/check.h"

namespace wf {

CostPlan& CostPlan::add(Id resource, double value) {
  value = Numeric::normalized(value);
  WF_CHECK(value >= 0, "Negative cost of %s: %g", resource.str(), value);
  Value* current = amounts.find(resource);
  // A repeated resource keeps its first position: 5 and then 3 on one resource leave a single
  // entry of 8.
  if (current == nullptr)
    amounts.append(resource, value);  // absent: no second search
  else
    *current = Numeric::sum(current->as_real(), value);
  return *this;
}

CostPlan& CostPlan::add_fraction(Id resource, double balance, double fraction) {
  return add(resource, fraction_of(balance, fraction));
}

double CostPlan::fraction_of(double balance, double fraction) {
  fraction = Numeric::normalized(fraction);
  WF_CHECK(fraction >= 0, "Negative cost fraction: %g", fraction);
  // A balance of 200 at 0.25 costs 50; a balance of -30 is raised to 0 and costs nothing.
  return Numeric::product(std::max(0.0, Numeric::normalized(balance)), fraction);
}

CostPlan& CostPlan::add_progress(std::string source_uid, Id key, double value) {
  for (ProgressCost& cost : progress_costs) {
    if (cost.source_uid != source_uid || cost.key != key) continue;
    WF_CHECK(std::isfinite(value) && value >= 0, "Invalid progress cost: '%s' / '%s' / %g", source_uid,
             key.str(), value);
    // The merged amount keeps the progress cost's own bound: finite.
    double total = cost.amount + value;
    // Two finite amounts can still overflow, as 1e308 twice does, so the total is checked before
    // it is stored.
    WF_CHECK(std::isfinite(total), "Invalid progress cost: '%s' / '%s' / %g", source_uid, key.str(), total);
    cost.amount = total;
    return *this;
  }
  progress_costs.emplace_back(std::move(source_uid), key, value);
  return *this;
}

}  // namespace wf
