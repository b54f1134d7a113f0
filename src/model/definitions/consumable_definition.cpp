/*
 * Marks the item as a stackable consumable and supplies defaults: a dose has no effects, and no
 * extra condition blocks its use.
 */
#include "model/definitions/consumable_definition.h"

namespace wf {

ConsumableDefinition::ConsumableDefinition() {
  kind = Kind::CONSUMABLE;
  category = Category::CONSUMABLE;
  stackable = true;
  item_groups = {"supplies"};
}

EffectList ConsumableDefinition::used(const RuleContext&) const {
  return {};
}
bool ConsumableDefinition::use_available(const RuleContext&) const {
  return true;
}

}  // namespace wf
