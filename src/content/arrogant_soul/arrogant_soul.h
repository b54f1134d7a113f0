// The arrogant soul: a character without a body of its own, its talent and
// its six stories. The stories go into the catalog through
// register_arrogant_soul; the character, whose journey names ending regions,
// and its talent, which only the character hands out, are registered apart by
// register_arrogant_soul_character.
#pragma once

#include "model/contexts/content_context.h"

namespace wf {
class DefinitionTable;
}  // namespace wf

namespace wf::content {

// The soul wears no body: its build carries its unbodied action instead.
inline bool in_soul_form(const ContentContext& context) {
  return !context.build->unbodied_action.empty();
}

namespace arrogant_soul_character {
void add(DefinitionTable& table);
}
namespace arrogant_soul_talent {
void add(DefinitionTable& table);
}
namespace arrogant_soul_stories {
void add(DefinitionTable& table);
}

void register_arrogant_soul(DefinitionTable& table);
void register_arrogant_soul_character(DefinitionTable& table);

}  // namespace wf::content
