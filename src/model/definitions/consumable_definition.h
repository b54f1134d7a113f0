// An item that is used up: what one dose does, when it may be used, whether it
// needs an equipment target, and the cooldown after a use. Consumables stack
// and belong to the "supplies" group unless a subclass says otherwise.
#pragma once

#include <cstdint>
#include <vector>

#include "model/definitions/item_definition.h"

namespace wf {

class ConsumableDefinition : public ItemDefinition {
 public:
  enum class Target : uint8_t { NONE, EQUIPMENT };

  ConsumableDefinition();

  Target target = Target::NONE;
  bool use_on_claim = false;  // used when claimed or delivered instead of entering the inventory
  bool passive = false;       // never used; an active source while owned
  bool usable_in_battle = true;
  bool usable_outside_battle = true;
  std::vector<Id> recovery_resources;  // "hp", "mp"
  int64_t cooldown_turns = 0;          // SPIN for the player, ENEMY_ACTION for the enemy
  Id use_sound = "journey.drink";
  Id use_sound_role;

  // The item is a consumable used on claim: it never enters the inventory.
  static bool used_on_claim(const ItemDefinition& item) {
    const auto* consumable = dynamic_cast<const ConsumableDefinition*>(&item);
    return consumable && consumable->use_on_claim;
  }

  // The effects of one dose.
  virtual EffectList used(const RuleContext& context) const;
  // An extra condition, asked after the passive, cooldown, liveness and battle
  // tests and before the target test.
  virtual bool use_available(const RuleContext& context) const;
};

}  // namespace wf
