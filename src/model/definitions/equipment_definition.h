// A worn item: weapon, armour or accessory with its own stat terms. The terms
// reach the stat sheet through equipment_modifiers, which the stat assembly
// then amplifies, scales and enhances per instance.
#pragma once

#include <vector>

#include "model/definitions/item_definition.h"
#include "model/records/value_modifier.h"

namespace wf {

class EquipmentDefinition : public ItemDefinition {
 public:
  EquipmentDefinition();

  std::vector<ValueModifier> stat_modifiers;
  bool active_when_carried = false;  // otherwise an active source only while worn

  // Copies of stat_modifiers, then one flat term keyed "item_growth" per entry
  // of the instance's item growth.
  std::vector<ValueModifier> equipment_modifiers(const ModifierContext& context) const;
  std::vector<ValueModifier> equipment_modifiers(const Dict& item_growth) const;
  std::vector<ValueModifier> declared_terms() const override { return stat_modifiers; }
};

}  // namespace wf
