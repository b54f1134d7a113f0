#include "model/definitions/actor_definition.h"

#include <algorithm>

#include "model/values/calculation_rules.h"
#include "platform/printf_format.h"

namespace wf {

namespace {

bool is_primary(Id attribute) {
  const std::vector<Id>& primary = AttributeGroup::primary();
  return std::find(primary.begin(), primary.end(), attribute) != primary.end();
}

}  // namespace

std::vector<std::string> ActorDefinition::validate() const {
  std::vector<std::string> errors = ContentDefinition::validate();
  if (!primary_attribute.empty() && !is_primary(primary_attribute))
    errors.push_back(
        wf::printf_format("Invalid primary attribute: %s / %s", id.str(), primary_attribute.str()));
  for (const auto& [attribute, yield] : attribute_attack_yields) {
    if (!is_primary(attribute) || yield < 0)
      errors.push_back(
          wf::printf_format("Invalid attribute attack yield: %s / %s", id.str(), attribute.str()));
  }
  // A collected message like every other catalog problem, so one bad table
  // does not hide the rest of the load's messages.
  for (const auto& [stat, value] : base_stats) {
    if (!CalculationRules::standard().has(stat))
      errors.push_back(wf::printf_format("Unregistered calculation target: %s", stat.str()));
  }
  return errors;
}

}  // namespace wf
