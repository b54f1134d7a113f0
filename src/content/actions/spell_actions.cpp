/*
 * Hands the caller's one table to spell_first, then to spell_second.
 */
#include "content/actions/spell_actions.h"

namespace wf::content {

void register_spell_actions(DefinitionTable& table) {
  spell_first::add(table);
  spell_second::add(table);
}

}  // namespace wf::content
