/*
 * Decides whether a recipe can turn its materials into its product, and checks the recipe's own
 * data. The header's ready() joins two halves: materials_ready() looks at the build, the instances
 * and the registry, and eligible() looks at the world context. The hooks here return nothing, so a
 * recipe class overrides them only to add initial progress or effects.
 */
#include "model/definitions/recipe_definition.h"

#include <algorithm>

#include "model/definitions/content_registry.h"
#include "model/records/build_snapshot.h"
#include "model/records/content_instance.h"
#include "platform/printf_format.h"

namespace wf {

RecipeDefinition::RecipeDefinition() {
  kind = Kind::RECIPE;
}

// The empty test must come first: RecipeMeasures::of checks that the context has a build, so a
// recipe without requirements can be asked even when there is none.
bool RecipeDefinition::eligible(const WorldContext& context) const {
  return requirements.empty() || requirements_met(RecipeMeasures::of(context));
}

Dict RecipeDefinition::product_parameters(const Array&, const WorldContext&) const {
  return {};
}

EffectList RecipeDefinition::after_combine(const Array&, const WorldContext&) const {
  return {};
}

std::vector<std::string> RecipeDefinition::validate() const {
  std::vector<std::string> errors = ContentDefinition::validate();
  const bool product_is_material =
      std::find(materials.begin(), materials.end(), product_id) != materials.end();
  if (materials.empty() || product_id.empty() || product_is_material)
    errors.push_back(wf::printf_format("Invalid recipe: %s", id.str()));
  // Each entry is searched for only among those before it, so it never matches itself: in A, B, A
  // the third finds the first. The break keeps this to one error per recipe, however many repeats
  // it has.
  for (auto it = materials.begin(); it != materials.end(); ++it) {
    if (std::find(materials.begin(), it, *it) != it) {
      errors.push_back(wf::printf_format("Repeated material: %s", id.str()));
      break;
    }
  }
  return errors;
}

std::vector<TypedReference> RecipeDefinition::declared_references() const {
  using Kind = TypedReference::Kind;
  std::vector<TypedReference> out = ContentDefinition::declared_references();
  for (Id talent : materials) out.push_back({talent, Kind::TALENT});
  for (Id talent : required_owned) out.push_back({talent, Kind::TALENT});
  out.push_back({product_id, Kind::TALENT, TypedReference::How::GRANT});
  return out;
}

bool RecipeDefinition::requirements_met(const RecipeMeasures& measures) const {
  return std::all_of(requirements.begin(), requirements.end(),
                     [&](const RecipeRequirement& requirement) { return requirement.satisfied(measures); });
}

bool RecipeDefinition::materials_ready(const BuildSnapshot& build,
                                       const std::vector<ContentInstance>& instances,
                                       const ContentRegistry& registry) const {
  const Id player("player");
  const bool held = std::any_of(instances.begin(), instances.end(), [&](const ContentInstance& instance) {
    return instance.owner_id == player && instance.definition_id == product_id;
  });
  return materials_ready(build, held, registry);
}

bool RecipeDefinition::materials_ready(const BuildSnapshot& build, bool product_held,
                                       const ContentRegistry& registry) const {
  if (product_held) return false;
  for (Id material : materials) {
    const ContentDefinition* definition = registry.find(material);
    // The null test guards the call after it: a material the registry does not know makes the
    // recipe not ready.
    if (!build.has(material) || !definition || !definition->can_consume_into(product_id)) return false;
  }
  // Required talents are only looked up in the build. They are not consumed, so can_consume_into
  // is not asked of them.
  return std::all_of(required_owned.begin(), required_owned.end(),
                     [&](Id talent) { return build.has(talent); });
}

}  // namespace wf
