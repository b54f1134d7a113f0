// A consumable that teaches one action: used the moment it is claimed, never in
// battle, and no longer offered once the player's build holds the action.
#pragma once

#include "model/definitions/consumable_definition.h"

namespace wf {

class ScrollDefinition : public ConsumableDefinition {
 public:
  ScrollDefinition();

  Id learned_action;  // required

  EffectList used(const RuleContext& context) const override;
  bool purchase_available(const WorldContext& context) const override;
  std::vector<std::string> validate() const override;
  std::vector<TypedReference> declared_references() const override;
};

}  // namespace wf
