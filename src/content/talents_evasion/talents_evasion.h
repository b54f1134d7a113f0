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
// The rare talents the draws offer: growth with a partner, growth and loss on
// missing and evading, spins and spells after an evade, the agility build.
void add_rare(DefinitionTable& table);
// T34, T35, T174, T33 and T36, the products of recipes that are not in yet:
// registered with them, their texts under content/text/awaiting_recipe/ then
// join the talents' texts.
void add_rare_awaiting_recipe(DefinitionTable& table);

}  // namespace wf::content::talents_evasion
