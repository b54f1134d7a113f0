/*
 * Passes one definition table through every status family in a fixed sequence; the families return
 * nothing, so the table is the only state they share here.
 */
#include "content/statuses/statuses.h"

namespace wf::content {

// A new family needs its namespace declared in statuses.h and a call here: declaring it alone
// compiles but registers nothing. Every family names its function add, so the namespace prefix
// picks the one meant.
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
  statuses_preparation::add(table);
  statuses_action_buffs::add(table);
  statuses_equipment::add(table);
  statuses_story::add(table);
  statuses_character::add(table);
  statuses_consumable::add(table);
  statuses_mechanism::add(table);
  statuses_death::add(table);
  statuses_silver::add(table);
  statuses_spade_hunter::add(table);
  statuses_ingestion::add(table);
  statuses_elite::add(table);
}

}  // namespace wf::content
