#include "rival/rival_rules.h"

#include "model/definitions/consumable_definition.h"

namespace wf {

bool RivalRules::is_battle_recovery_item(const ContentDefinition& definition) {
  const auto* consumable = dynamic_cast<const ConsumableDefinition*>(&definition);
  return consumable && !consumable->passive && consumable->usable_in_battle &&
         consumable->target == ConsumableDefinition::Target::NONE && !consumable->recovery_resources.empty();
}

}  // namespace wf
