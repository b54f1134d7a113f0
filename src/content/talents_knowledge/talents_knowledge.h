// The knowledge family's talents, each group with its registration function.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_knowledge {

// The search entry and the talents of level-ups, experience and its rate.
void add_levels(DefinitionTable& table);
// The talents that act on talent selections.
void add_picks(DefinitionTable& table);
// The talents of draws, refreshes and growth terms.
void add_draws(DefinitionTable& table);

}  // namespace wf::content::talents_knowledge
