// The action wheel. For now the part that inverted landings need: an effect
// tree whose recipients are swapped between the actor and its opponent.
#pragma once

#include "model/records/rule_effect.h"
#include "platform/id.h"

namespace wf {

class WheelSystem {
 public:
  // Swaps the actor and the opponent wherever the tree names its recipients,
  // follow-ups included; any other id stays.
  static void invert_effect(const EffectRef& effect, Id actor, Id opponent);
};

}  // namespace wf
