/*
 * Builds event choices as shared objects and answers their two optional rules, the requirement and
 * the cost rule, from a world context.
 */
#include "model/definitions/event_choice.h"

namespace wf {

EventChoice::EventChoice(Id choice_id, std::string label, Id next)
    : id(choice_id), text(std::move(label)), next_node(next) {}

EventChoiceRef EventChoice::make(Id choice_id, std::string label, Id next) {
  return std::make_shared<EventChoice>(choice_id, std::move(label), next);
}

bool EventChoice::available(const WorldContext& context) const {
  return !requirement || requirement(context);
}

// The choice must already be owned by a shared_ptr, as one from make is; otherwise
// shared_from_this throws std::bad_weak_ptr.
EventChoiceRef EventChoice::with_icon(std::string path) {
  icon_path = std::move(path);
  return shared_from_this();
}

std::shared_ptr<CostPlan> EventChoice::costs_in(const WorldContext& context) const {
  return cost_rule ? cost_rule(context) : costs;
}

}  // namespace wf
