/*
 * Builds the stat terms of a piece of equipment: the configured modifiers first, then the growth
 * of the item instance as flat terms. The context overload only fetches that growth and passes it
 * to the other.
 */
#include "model/definitions/equipment_definition.h"

#include "model/contexts/context_reads.h"

namespace wf {

EquipmentDefinition::EquipmentDefinition() {
  kind = Kind::EQUIPMENT;
  category = Category::WEAPON;
}

std::vector<ValueModifier> EquipmentDefinition::equipment_modifiers(const ModifierContext& context) const {
  return equipment_modifiers(context_reads::item_growth(context));
}

std::vector<ValueModifier> EquipmentDefinition::equipment_modifiers(const Dict& item_growth) const {
  std::vector<ValueModifier> terms = stat_modifiers;
  terms.reserve(terms.size() + item_growth.size());
  for (const auto& [stat, amount] : item_growth) {
    // An entry without a string key or a numeric amount is skipped silently.
    if (!stat.is_string() || !amount.is_number()) continue;
    terms.push_back(ValueModifier::flat(Id(stat.as_string()), amount.as_real(), "item_growth"));
  }
  return terms;
}

}  // namespace wf
