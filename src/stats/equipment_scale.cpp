/*
 * Decides whether a scaling rule covers one term of an equipment item: all three filters must
 * agree, so a rule with its default filters covers every term.
 */
#include "stats/equipment_scale.h"

#include "model/definitions/equipment_definition.h"
#include "model/records/content_instance.h"
#include "model/records/value_modifier.h"

namespace wf {

bool EquipmentScale::matches(const ContentInstance& instance, const EquipmentDefinition& definition,
                             const ValueModifier& term) const {
  return (item_uid.empty() || item_uid == instance.uid) &&
         (category == -1 || category == static_cast<int64_t>(definition.category)) &&
         (stat.empty() || stat == term.target);
}

}  // namespace wf
