#include "battle/action_metrics.h"

#include <algorithm>
#include <cmath>

#include "model/action_definition.h"
#include "model/numeric.h"
#include "stats/stat_sheet.h"

namespace wf {

Query ActionMetrics::query(const ActionDefinition& action, Id actor_id) {
  return Query{{"actor_id", actor_id},
               {"action_id", action.id},
               {"action_category", ActionDefinition::category_name(action.category)},
               {"normal_attack", action.normal_attack},
               {"base_cooldown", action.cooldown_turns}};
}

int64_t ActionMetrics::stat_capacity(const StatSheet& stats, const ActionDefinition& action) {
  static const Id ACTION_CAPACITY("action_capacity");
  const double value = Numeric::normalized(
      stats.evaluate(ACTION_CAPACITY, static_cast<double>(action.base_capacity), query(action), {}, false)
          .result);
  // A capacity beyond any wheel is as good as the largest count.
  if (value >= static_cast<double>(INT64_MAX)) return INT64_MAX;
  return std::max<int64_t>(1, static_cast<int64_t>(std::ceil(value)));
}

double ActionMetrics::stat_weight(const StatSheet& stats, const ActionDefinition& action, Id actor_id) {
  static const Id ACTION_WEIGHT("action_weight");
  return clamp_weight(
      stats.evaluate(ACTION_WEIGHT, action.weight, query(action, actor_id), {}, false).result);
}

double ActionMetrics::clamp_weight(double value) {
  if (value <= 0) return 0.0;
  return std::clamp(Numeric::normalized(value), 1.0, MAX_WEIGHT);
}

}  // namespace wf
