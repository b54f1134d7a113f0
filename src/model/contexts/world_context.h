// The player's view of the run handed to world hooks: events and their choices,
// regions, recipes, courtyard floors, rewards, shop availability. Every value is
// taken when the context is made; nothing a hook does to it reaches the run.
// The large records are frozen and shared: every context made while they hold
// reads the same ones, never a copy of its own. Made from plain values
// (designated initialisers); the engine's capture of the run, and of the
// active event when there is one, fills the same fields.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/contexts/frozen.h"
#include "model/values/stat_map.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class BuildSnapshot;

// Every member has an initialiser, so a designated initialiser may leave any out.
struct WorldContext {
  std::shared_ptr<const BuildSnapshot> build{};  // the player's, shared
  Frozen<StatMap> stats{};
  Frozen<StatMap> rates{};
  double hp = 0.0;
  double mp = 0.0;
  double gold = 0.0;
  int64_t stage = 0;
  double purchase_spent = 0.0;
  int64_t level = 1;
  Frozen<Dict> journey{};  // the journey's current record
  Frozen<Dict> flags{};    // event flags
  // Set only with an event.
  Dict event_progress{};
  std::string event_uid{};
  std::string source_uid{};  // the instance that offered the event
  Dict source_progress{};    // empty when that instance no longer exists
  Id event_node{};
  Dict event_payment{};            // resource to amount
  Array event_progress_payment{};  // progress payment entries
  // The run's offers.
  Frozen<Dict> offer_counts{};  // event id to times offered
  std::vector<Id> pending_merchant_requests{};
  double roadside_experience_base = 0.0;
  int64_t total_route_steps = 0;
  bool courtyard_completed = false;
  Id next_region{};
  bool beast = false;
  Frozen<Dict> actor_resources{};  // actor id to {"gold", "hp", "mp"}
};

}  // namespace wf
