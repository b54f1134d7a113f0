/*
 * Registers the roadside events of all four chapters in one table, in chapter order.
 */
#include "content/roadside/roadside.h"

namespace wf::content {

void register_roadside(DefinitionTable& table) {
  roadside_chapter_01::add(table);
  roadside_chapter_02::add(table);
  roadside_chapter_03::add(table);
  roadside_chapter_04::add(table);
}

}  // namespace wf::content
