#include "content/characters/characters.h"

namespace wf::content {

void register_characters(DefinitionTable& table) {
  characters_ordinary::add(table);
}

}  // namespace wf::content
