/*
 * Default behaviour of a courtyard, whose enemies list is its floor order: an empty list fails
 * validation, and clearing a floor pays nothing unless a subclass overrides cleared.
 */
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

std::vector<TypedReference> CourtyardDefinition::declared_references() const {
  std::vector<TypedReference> out = ContentDefinition::declared_references();
  // An enemy standing on several floors is declared once for each.
  for (Id enemy : enemies) out.push_back({enemy, TypedReference::Kind::ENEMY});
  return out;
}

}  // namespace wf
