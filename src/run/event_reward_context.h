// What the effects of an event's page or choice carry about that event: the
// instance itself (whose reward factor is read when an effect is handled) and
// the outcome of the event's last luck check, copied when the context is made.
// One context is made per batch of effects and attached to the whole tree.
#pragma once

#include <memory>

#include "model/records/rule_effect.h"
#include "run/event_instance.h"

namespace wf {

class EventRewardContext {
 public:
  EventRewardContext() = default;
  // Copies the instance's luck success, combat and outcome multiplier as they are now.
  explicit EventRewardContext(std::shared_ptr<EventInstance> instance);

  // Sets the context on every effect of the list and of their children and
  // failure children, recursively.
  static void attach(const EffectList& effects, const std::shared_ptr<EventRewardContext>& context);

  std::shared_ptr<EventInstance> event;
  bool luck_success = false;
  bool noncombat = false;
  double outcome_multiplier = 1.0;
};

}  // namespace wf
