// What the effects of an event's page or choice carry about that event: the
// instance itself (whose reward factor is read when an effect is handled) and
// the outcome of the event's last luck check, copied when the context is made.
// The event flow makes it and attaches it to whole effect trees.
#pragma once

#include <memory>

#include "run/event_instance.h"

namespace wf {

class EventRewardContext {
 public:
  std::shared_ptr<EventInstance> event;
  bool luck_success = false;
  bool noncombat = false;
  double outcome_multiplier = 1.0;
};

}  // namespace wf
