// The changes of the run's event state. This part marks an event's effect
// trees as the event's and removes instances; offers, slots, choices and
// completions join it with the event flow.
#pragma once

#include <string>

#include "model/records/rule_effect.h"
#include "run/event_instance.h"

namespace wf {

class GameEngine;

class EventController {
 public:
  // One reward context of the instance on the whole tree; resource requests
  // and gold gains take the reason "event" and the event's noncombat flag.
  static void tag_event_effects(const EffectList& effects, const std::shared_ptr<EventInstance>& instance);
  // Takes the instance out of its slot, the waiting queue, the run's merchants
  // and the instances; the active uid is the caller's to clear.
  static void discard_instance(GameEngine& engine, const std::string& uid);
  // The gate of the journey, events and trade: the run goes on, and no
  // courtyard preview, battle, blocking draw or reward holds it up.
  static bool can_interact(const GameEngine& engine);
};

}  // namespace wf
