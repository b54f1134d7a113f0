/*
 * Fills one shared definition table by calling four blocks' add functions in turn.
 */
#include "content/actions/wd_actions.h"

namespace wf::content {

void register_wd_actions(DefinitionTable& table) {
  wd_travel::add(table);
  wd_gold::add(table);
  wd_equipment::add(table);
  wd_luck::add(table);
}

}  // namespace wf::content
