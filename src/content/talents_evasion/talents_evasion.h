// The evasion family's talents: the evade chance and its cap, what an evade
// of the owner brings, and what follows when the owner's own attacks miss.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content::talents_evasion {

// The search entry and the talents of dodged enemy attacks, of the owner's
// own evaded attacks, of growth by steps, searches and stage clears, and of
// standing evasion and agility growth.
void add_common(DefinitionTable& table);
// The rare talents: growth with a partner, growth and loss on missing and
// evading, spins and spells after an evade, the agility build; the recipe
// products and their recipes, the two that T31 reserves among them.
void add_rare(DefinitionTable& table);

}  // namespace wf::content::talents_evasion
