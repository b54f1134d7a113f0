/*
 * Passes one definition table through the six combat blocks in turn, from opening to critical.
 */
#include "content/actions/combat_actions.h"

namespace wf::content {

void register_combat_actions(DefinitionTable& table) {
  combat_opening::add(table);
  combat_martial::add(table);
  combat_magic::add(table);
  combat_guard::add(table);
  combat_blood::add(table);
  combat_critical::add(table);
}

}  // namespace wf::content
