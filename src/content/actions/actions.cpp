/*
 * Fills one definition table from the four action families, in fixed order.
 */
#include "content/actions/actions.h"

namespace wf::content {

void register_actions(DefinitionTable& table) {
  actions_basic::add(table);
  actions_talent::add(table);
  actions_rabbit::add(table);
  actions_character::add(table);
}

}  // namespace wf::content
