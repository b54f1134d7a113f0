// Journey entries that are neither stories nor fights: the retrace of the
// route, paid with return points, and the old kingroad's supply chest.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

// event.travel.return, the travel talent's fixed entry.
namespace retrace_event {
void add(DefinitionTable& table);
}
// event.kingroad_supplies.
namespace supply_chest {
void add(DefinitionTable& table);
}

void register_journey_events(DefinitionTable& table);

}  // namespace wf::content
