#include "model/definitions/courtyard_definition.h"

#include "platform/printf_format.h"

namespace wf {

CourtyardDefinition::CourtyardDefinition() {
  kind = Kind::COURTYARD;
}

EffectList CourtyardDefinition::cleared(int64_t, const WorldContext&) const {
  return {};
}

std::vector<std::string> CourtyardDefinition::validate() const {
  std::vector<std::string> errors = ContentDefinition::validate();
  if (enemies.empty())
    errors.push_back(wf::printf_format("Courtyard requires a floor sequence: %s", id.str()));
  return errors;
}

std::vector<Id> CourtyardDefinition::referenced_ids() const {
  std::vector<Id> ids = ContentDefinition::referenced_ids();
  ids.insert(ids.end(), enemies.begin(), enemies.end());
  return ids;
}

}  // namespace wf
