#include "model/records/resource_result.h"

#include "content/kit/names.h"

namespace wf {

namespace {

// Interned once: a record is written for every resource change.
using names::REQUESTED, names::RESOLVED, names::ACTUAL, names::OVERFLOW_AMOUNT, names::CRITICAL,
    names::CRITICAL_COUNT, names::CRITICAL_PROBABILITIES;

}  // namespace

Dict ResourceResult::to_record(size_t spare) const {
  Array probabilities;
  for (double probability : critical_probabilities) probabilities.push_back(probability);
  // Written once per resource change: appended, the keys being distinct.
  Dict record;
  record.reserve(7 + spare);
  record.append(REQUESTED, requested);
  record.append(RESOLVED, resolved);
  record.append(ACTUAL, actual);
  record.append(OVERFLOW_AMOUNT, overflow);
  record.append(CRITICAL, critical);
  record.append(CRITICAL_COUNT, static_cast<int64_t>(critical_probabilities.size()));
  record.append(CRITICAL_PROBABILITIES, std::move(probabilities));
  return record;
}

}  // namespace wf
