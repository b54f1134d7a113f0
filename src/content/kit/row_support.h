// What every generic row class does with the fields all rows share: the id,
// the icon, the listened facts and phases and the typed references. For the
// kit's own classes; content files never include it.
#pragma once

#include <string>

#include "content/kit/vocabulary.h"
#include "model/definitions/content_definition.h"

namespace wf::content {

// "assets/ui/icons/<key>.png", or empty for no icon.
std::string icon_file(Name key);

template <class Row>
void take_common_fields(const Row& row, ContentDefinition& definition) {
  definition.id = row.id.id();
  definition.icon_path = icon_file(row.icon);
  for (const Fact& fact : row.facts) definition.listened_facts.push_back(fact.id());
  for (Phase phase : row.phases) definition.listened_phases.push_back(phase);
  for (const Ref& reference : row.references) definition.typed_references.push_back(reference.typed());
}

}  // namespace wf::content
