/*
 * Adds both journey event definitions to the table it is given.
 */
#include "content/journey_events/journey_events.h"

namespace wf::content {

void register_journey_events(DefinitionTable& table) {
  retrace_event::add(table);
  supply_chest::add(table);
}

}  // namespace wf::content
