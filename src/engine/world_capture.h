// The world context that world hooks (events, choices, regions, recipes,
// courtyard floors, rewards, shop availability) receive: the player's view of
// the run, copied from the engine when it is made, and with an event the
// event's own fields.
#pragma once

#include <string>

#include "model/contexts/world_context.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class GameEngine;

// The fields of an event instance that the world context carries; the event
// controller hands them in from its instance.
struct WorldEvent {
  std::string uid{};
  Id node{};
  Dict progress{};
  Dict last_payment{};            // resource -> amount
  Array last_progress_payment{};  // progress payment entries
  std::string source_uid{};       // the instance that offered the event
};

WorldContext world_context(const GameEngine& engine, const WorldEvent* event = nullptr);

}  // namespace wf
