// A two-page fight at a journey entry: the enemy's page with "迎战" (and leave),
// then a victory page that completes the event. Offered only once the journey
// has walked enough steps.
#pragma once

#include <cstdint>
#include <string>

#include "model/definitions/event_definition.h"

namespace wf {

class BattleEventDefinition : public EventDefinition {
 public:
  BattleEventDefinition();

  // The fight choice takes the event's icon as it is at this call.
  void encounter(Id enemy, std::string text);
  bool eligible(const WorldContext& context) const override;

  int64_t minimum_steps = 0;
};

}  // namespace wf
