// The spell series of the player's actions, one file per block, each with one
// registration function; register_spell_actions calls them all.
#pragma once

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

// A ladder of magic damage, two curses, a mana burn, a burning and two auxiliaries.
namespace spell_first {
void add(DefinitionTable& table);
}
// Heavy costs from the MP maximum, storms, breaks, a frost armour and a rewind.
namespace spell_second {
void add(DefinitionTable& table);
}

void register_spell_actions(DefinitionTable& table);

}  // namespace wf::content
