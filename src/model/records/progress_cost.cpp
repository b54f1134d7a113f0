/*
 * Builds a progress cost and checks it at once, so that NaN, infinity, negative amounts and empty
 * names stop here.
 */
#include "model/records/progress_cost.h"

#include <cmath>

#include "platform/check.h"

namespace wf {

ProgressCost::ProgressCost(std::string source, Id progress_key, double value)
    : source_uid(std::move(source)), key(progress_key), amount(value) {
  // Tests the members, as the source parameter has already been moved from.
  WF_CHECK(!source_uid.empty() && !key.empty() && std::isfinite(amount) && amount >= 0,
           "Invalid progress cost: '%s' / '%s' / %g", source_uid, key.str(), amount);
}

}  // namespace wf
