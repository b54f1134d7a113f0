/*
 * Fills one DefinitionTable with every item family by calling each family's add in turn; a new
 * family stays unregistered until its call joins the list.
 */
#include "content/items/items.h"

namespace wf::content {

void register_items(DefinitionTable& table) {
  items_series_gc::add(table);
  items_series_gr::add(table);
  items_series_gw::add(table);
  items_series_gu::add(table);
  items_scrolls::add(table);
  items_potions::add(table);
  items_growth::add(table);
  items_mechanism_weapons::add(table);
  items_mechanism_accessories::add(table);
  items_loose_equipment::add(table);
  items_mechanism_consumables::add(table);
}

}  // namespace wf::content
