/*
 * Registers the ordinary characters first, then the white rabbit, in one table.
 */
#include "content/characters/characters.h"

namespace wf::content {

void register_characters(DefinitionTable& table) {
  characters_ordinary::add(table);
  characters_white_rabbit::add(table);
}

}  // namespace wf::content
