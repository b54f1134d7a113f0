/*
 * Freezes an event's outcome for its rewards and hands that one snapshot to a whole tree of
 * effects.
 */
#include "run/event_reward_context.h"

namespace wf {

// The event member is declared first, so the initialisers after it can read it; the instance must
// not be null.
EventRewardContext::EventRewardContext(std::shared_ptr<EventInstance> instance)
    : event(std::move(instance)),
      luck_success(event->reward_luck_success),
      noncombat(!event->combat),
      outcome_multiplier(event->outcome_multiplier) {}

void EventRewardContext::attach(const EffectList& effects,
                                const std::shared_ptr<EventRewardContext>& context) {
  for (const EffectRef& effect : effects) {
    effect->event_context = context;
    attach(effect->children, context);
    attach(effect->failure_children, context);
  }
}

}  // namespace wf
