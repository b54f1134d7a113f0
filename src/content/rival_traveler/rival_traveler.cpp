/*
 * Fills the caller's table in a fixed order: stories, then talents, then the character.
 */
#include "content/rival_traveler/rival_traveler.h"

namespace wf::content {

void register_rival_traveler(DefinitionTable& table) {
  rival_traveler_stories::add(table);
  rival_traveler_talents::add(table);
  rival_traveler_character::add(table);
}

}  // namespace wf::content
