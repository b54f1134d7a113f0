#include "content/content_catalog.h"

#include "model/definitions/definition_table.h"

namespace wf {

// One call per content folder, e.g. register_characters(table), in the order
// the folders land.
void register_content(DefinitionTable&) {}

}  // namespace wf
