#include "battle/loadout_check.h"

#include <algorithm>

#include "platform/record.h"

namespace wf {

bool LoadoutCheck::acceptable_after(const LoadoutCheck& previous) const {
  if (errors.empty()) return true;
  auto overflow = [](const LoadoutCheck& check) { return std::max<int64_t>(0, check.used - check.capacity); };
  return overflow_only && overflow(*this) < overflow(previous);
}

Value LoadoutCheck::to_record() const {
  Dict record;
  record.reserve(6);
  record.append("valid", errors.empty());
  record.append("capacity", capacity);
  record.append("used", used);
  Dict cost_record;
  for (const auto& [id, cost] : costs) cost_record.append(id, cost);
  record.append("costs", std::move(cost_record));
  record.append("errors", Array(errors.begin(), errors.end()));
  record.append("zero_weight_actions", id_array(zero_weight_actions));
  return record;
}

}  // namespace wf
