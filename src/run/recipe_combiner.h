// Recipes combine owned material talents into a product talent without a
// command: whenever a command's work has run out, the settle step carries out
// the first ready recipe in priority order, one per settle pass. A recipe that
// needs a reservation combines only while reserved, and a reservation is
// dropped as soon as its recipe is found not ready.
#pragma once

#include "model/records/rule_effect.h"
#include "platform/id.h"

namespace wf {

class GameEngine;
class RecipeDefinition;
struct EngineRules;

class RecipeCombiner {
 public:
  // True when a recipe was combined.
  static bool settle(GameEngine& engine);
  // RESERVE_RECIPE: the id must name a recipe.
  static void reserve(GameEngine& engine, Id recipe_id);
  // Consumes the materials and makes the product. A product the player holds
  // anywhere, dormant included, refuses the combination (false, nothing
  // changed): acquiring it again would make nothing and the materials would
  // be lost.
  static bool combine(GameEngine& engine, const RecipeDefinition& recipe);
};

void register_recipe_rules(EngineRules& rules);

}  // namespace wf
