#include "model/records/resource_result.h"

namespace wf {

Dict ResourceResult::to_record() const {
  Array probabilities;
  for (double probability : critical_probabilities) probabilities.push_back(probability);
  return Dict{{"requested", requested},
              {"resolved", resolved},
              {"actual", actual},
              {"overflow", overflow},
              {"critical", critical},
              {"critical_count", static_cast<int64_t>(critical_probabilities.size())},
              {"critical_probabilities", std::move(probabilities)}};
}

}  // namespace wf
