// Walking the journey back: RETRACE_ROUTE asks for route steps, the journey's
// settle step later walks them back along the current region's route, then
// across the border into the region it was entered from and on through the
// chain of previous regions. The request waits in the journey's
// pending_retrace; the controller itself holds no state.
#pragma once

#include <cstdint>

#include "model/records/rule_effect.h"
#include "platform/id.h"

namespace wf {

class GameEngine;
class JourneyState;
struct EngineRules;

class RetraceController {
 public:
  // The route steps that can be walked back: the current route position, and
  // for each region of the previous-region chain 1 for the crossing and its
  // archived route position.
  static int64_t retrace_capacity(const JourneyState& journey);
  // RETRACE_ROUTE: only in TRAVEL, within the capacity, with none pending.
  static void request(GameEngine& engine, const EffectRef& effect);
  // A retrace waits and the journey's settle step may walk it now: travelling,
  // no event open and play not held up.
  static bool ready(const GameEngine& engine);
  // Takes the pending steps and pushes their walk.
  static void apply(GameEngine& engine);
  static void walk_back(GameEngine& engine, int64_t steps);
  // Enters the previous region again, then walks the rest of the steps.
  static void reenter_previous(GameEngine& engine, Id region, int64_t remaining);
};

void register_retrace_rules(EngineRules& rules);

}  // namespace wf
