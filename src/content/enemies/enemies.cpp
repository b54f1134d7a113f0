/*
 * Hands the one definition table to the add function of each enemy group in turn, so a single call
 * registers them together.
 */
#include "content/enemies/enemies.h"

namespace wf::content {

void register_enemies(DefinitionTable& table) {
  enemies_journey::add(table);
  enemies_regions::add(table);
  enemies_courtyard::add(table);
  enemies_bell_floors::add(table);
  enemies_spade::add(table);
  enemies_death::add(table);
  enemies_mechanisms::add(table);
  enemies_region_bosses::add(table);
  enemies_boss_lives::add(table);
  enemies_boss_forms::add(table);
}

}  // namespace wf::content
