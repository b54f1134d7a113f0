// The work of one journey step: the ADVANCE clock and step counters, the
// step's fortune roll, the travel talents' journey cycles, the "advanced" fact
// and the ADVANCE status ticks.
#pragma once

#include "model/records/rule_effect.h"

namespace wf {

class GameEngine;

class RunStep {
 public:
  // cause: the step's effect, with no source and no ancestry. By the task
  // order "advanced" is delivered first, then the journey cycles, then the
  // fortune fact, then the status ticks and their expiry; the fortune roll
  // draws at once, before any of them.
  static void advance(GameEngine& engine, const EffectRef& cause);
};

}  // namespace wf
