// The evasion family's talents, each group with its registration function.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_evasion {

// The search entry and the talents of dodged enemy attacks, of the owner's
// own evaded attacks, of growth by steps, searches and stage clears, and of
// standing evasion and agility growth.
void add_common(DefinitionTable& table);

}  // namespace wf::content::talents_evasion
