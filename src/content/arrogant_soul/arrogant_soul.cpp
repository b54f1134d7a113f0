/*
 * Hands the definition table to the soul's stories through one function, and to its talent and
 * character through another.
 */
#include "content/arrogant_soul/arrogant_soul.h"

namespace wf::content {

void register_arrogant_soul(DefinitionTable& table) {
  arrogant_soul_stories::add(table);
}

void register_arrogant_soul_character(DefinitionTable& table) {
  arrogant_soul_talent::add(table);
  arrogant_soul_character::add(table);
}

}  // namespace wf::content
