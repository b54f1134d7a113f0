/*
 * Fills a stat table in three passes where a later write wins, so an override of talent_slots to 8
 * replaces the 24 written just before it.
 */
#include "run/base_stat_defaults.h"

#include "model/values/calculation_rules.h"

namespace wf {

StatMap BaseStatDefaults::stat_table(const StatMap& overrides) {
  const CalculationRules& rules = CalculationRules::standard();
  StatMap table;
  table.reserve(rules.targets().size());
  for (Id target : rules.targets()) table.set(target, rules.profile(target).default_value);
  table.set("talent_slots", TALENT_SLOTS);
  table.set("inventory_slots", INVENTORY_SLOTS);
  table.set("equipment_slots", EQUIPMENT_SLOTS);
  for (const auto& [stat, value] : overrides) table.set(stat, value);
  return table;
}

}  // namespace wf
