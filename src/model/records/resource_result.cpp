#include "model/records/resource_result.h"

namespace wf {

Dict ResourceResult::to_record() const {
  Array probabilities;
  for (double probability : critical_probabilities) probabilities.push_back(probability);
  // Written once per resource change: appended, the keys being distinct.
  Dict record;
  record.reserve(9);  // room for the two keys a fact adds
  record.append("requested", requested);
  record.append("resolved", resolved);
  record.append("actual", actual);
  record.append("overflow", overflow);
  record.append("critical", critical);
  record.append("critical_count", static_cast<int64_t>(critical_probabilities.size()));
  record.append("critical_probabilities", std::move(probabilities));
  return record;
}

}  // namespace wf
