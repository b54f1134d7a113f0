/*
 * Passes one caller-supplied definition table through each family's add in turn, so a new family
 * needs its own call here to be registered with the rest.
 */
#include "content/enemy_actions/enemy_actions.h"

namespace wf::content {

void register_enemy_actions(DefinitionTable& table) {
  enemy_actions_attacks::add(table);
  enemy_actions_passives::add(table);
  enemy_actions_common::add(table);
  // The growth family's row(id) reads its constexpr array, not this table, so looking up a base
  // row there does not depend on this call having run.
  enemy_actions_growth::add(table);
  enemy_actions_variants::add(table);
  enemy_actions_journey::add(table);
  enemy_actions_elite::add(table);
  enemy_actions_dragons::add(table);
  enemy_actions_hunter::add(table);
  enemy_actions_spade::add(table);
  enemy_actions_death::add(table);
  enemy_actions_avatars::add(table);
  enemy_actions_mechanisms::add(table);
  enemy_actions_region_bosses::add(table);
  enemy_actions_witch::add(table);
  enemy_actions_silver::add(table);
}

}  // namespace wf::content
