/*
 * Gathers what recipe requirements are tested against, checking that the build is present before
 * it is dereferenced.
 */
#include "model/contexts/world_context.h"
#include "model/records/build_snapshot.h"
#include "model/records/recipe_requirement.h"
#include "platform/check.h"

namespace wf {

RecipeMeasures RecipeMeasures::of(const WorldContext& context) {
  WF_CHECK(context.build != nullptr, "Recipe conditions need the player's build");
  return RecipeMeasures{*context.build, *context.stats, context.gold};
}

}  // namespace wf
