// One landing of the player's wheel: the landing's counters and cause, the
// action it executes or the reason it idles (with a substitute proposed on
// idling), then the end of the landing: its cooldown ticks, regeneration, the
// SPIN status tick and the wheel's next step. In a duel the landing is also
// the rival's view of a player act.
#pragma once

#include <functional>

#include "model/records/rule_effect.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class GameEngine;

class WheelLanding {
 public:
  using Completed = std::function<void(const EffectRef&)>;

  // `completed` is the wheel's continuation, called with the landing's cause.
  static void resolve(GameEngine& engine, const Dict& draw, Completed completed);
};

}  // namespace wf
