// The knowledge family's talents, each group with its registration function.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_knowledge {

// The talents of searches, levels and experience.
void add_levels(DefinitionTable& table);
// The talents that answer talent selections.
void add_picks(DefinitionTable& table);
// The talents of draws and refreshes, and those of standing growth terms.
void add_draws(DefinitionTable& table);

}  // namespace wf::content::talents_knowledge
