/*
 * Passes the caller's one table through each rotation block's add in turn; a new block needs its
 * call here.
 */
#include "content/actions/rotation_actions.h"

namespace wf::content {

void register_rotation_actions(DefinitionTable& table) {
  rotation_opening::add(table);
  rotation_evasion::add(table);
  rotation_cooldown::add(table);
  rotation_idle::add(table);
  rotation_sage::add(table);
  rotation_wounds::add(table);
}

}  // namespace wf::content
