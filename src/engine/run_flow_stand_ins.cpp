/*
 * Walks effect trees depth first and stores one shared item use on each effect, including those
 * under children and failure_children.
 */
#include "engine/run_flow_stand_ins.h"

#include "model/definitions/item_definition.h"
#include "platform/check.h"

namespace wf {

void RunFlowStandIns::attach_item_use(const std::shared_ptr<ItemUse>& use, const EffectList& effects) {
  for (const EffectRef& effect : effects) {
    effect->item_use = use;
    attach_item_use(use, effect->children);
    attach_item_use(use, effect->failure_children);
  }
}

}  // namespace wf
