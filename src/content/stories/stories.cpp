/*
 * Registers four story groups in one table, stages first and white night last.
 */
#include "content/stories/stories.h"

namespace wf::content {

void register_stories(DefinitionTable& table) {
  stories_stages::add(table);
  stories_endings::add(table);
  stories_white_rabbit::add(table);
  stories_white_night::add(table);
}

}  // namespace wf::content
