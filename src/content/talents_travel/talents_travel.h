// The travel family's talents, each group with its registration function.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_travel {

// The talents that grow on journey cycles.
void add(DefinitionTable& table);
// The talents that answer events, stage clears, boss battles and journey experience.
void add_events(DefinitionTable& table);
// The talents that answer the journey's steps, searches and actions as they come.
void add_step_talents(DefinitionTable& table);

}  // namespace wf::content::talents_travel
