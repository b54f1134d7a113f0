// A recipe: owned material talents turn into a stronger product talent, without
// any command, when the player owns them all and the recipe's conditions hold.
// A recipe class sets the materials, the product and the conditions; it may
// replace eligible() and give the product initial progress or extra effects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/definitions/content_definition.h"
#include "model/records/recipe_requirement.h"
#include "model/records/rule_effect.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class BuildSnapshot;
class ContentInstance;
class ContentRegistry;
struct WorldContext;

class RecipeDefinition : public ContentDefinition {
 public:
  RecipeDefinition();

  std::vector<Id> materials;
  std::vector<Id> required_owned;
  Id product_id;
  bool reservation_required = false;
  bool in_battle = false;
  bool hinted = true;
  int64_t priority = 0;
  std::vector<RecipeRequirement> requirements;

  // Default: every requirement holds.
  virtual bool eligible(const WorldContext& context) const;
  // material_records: the consumed instances' records, taken before removal.
  // The map becomes the product instance's initial progress. Default empty.
  virtual Dict product_parameters(const Array& material_records, const WorldContext& context) const;
  // Effects that run after the product's own acquisition effects. Default empty.
  virtual EffectList after_combine(const Array& material_records, const WorldContext& context) const;

  std::vector<std::string> validate() const override;
  std::vector<TypedReference> declared_references() const override;

  // The default condition of eligible(), in requirement order.
  bool requirements_met(const RecipeMeasures& measures) const;
  // Ready apart from eligible(): the player holds the product nowhere (in no
  // location, dormant included: combining again would destroy the materials and
  // gain nothing), owns every material and required talent, and every material
  // may be consumed into the product. instances: the run's instances.
  bool materials_ready(const BuildSnapshot& build, const std::vector<ContentInstance>& instances,
                       const ContentRegistry& registry) const;
  // The same, told whether the player holds the product anywhere.
  bool materials_ready(const BuildSnapshot& build, bool product_held, const ContentRegistry& registry) const;
  bool ready(const BuildSnapshot& build, const std::vector<ContentInstance>& instances,
             const ContentRegistry& registry, const WorldContext& context) const {
    return materials_ready(build, instances, registry) && eligible(context);
  }
};

}  // namespace wf
