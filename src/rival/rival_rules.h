// What the rival's rules decide that the session shows: which of the rival's
// items it recovers with in a battle.
#pragma once

namespace wf {

class ContentDefinition;

class RivalRules {
 public:
  // A consumable that is not passive, usable in battle, needs no target and
  // recovers at least one resource.
  static bool is_battle_recovery_item(const ContentDefinition& definition);
};

}  // namespace wf
