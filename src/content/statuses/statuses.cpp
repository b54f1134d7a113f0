#include "content/statuses/statuses.h"

namespace wf::content {

void register_statuses(DefinitionTable& table) {
  statuses_common::add(table);
  statuses_guard::add(table);
  statuses_weakening::add(table);
  statuses_enemy::add(table);
  statuses_boss::add(table);
  statuses_talent_travel::add(table);
  statuses_talent_martial::add(table);
  statuses_talent_magic::add(table);
  statuses_talent_echo::add(table);
  statuses_talent_guard::add(table);
}

}  // namespace wf::content
