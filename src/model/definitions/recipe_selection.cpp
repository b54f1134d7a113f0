#include "model/definitions/recipe_selection.h"

#include <algorithm>

#include "model/definitions/content_registry.h"
#include "model/definitions/recipe_definition.h"

namespace wf {
namespace {

bool reserved(const std::vector<Id>& reservations, Id id) {
  return std::find(reservations.begin(), reservations.end(), id) != reservations.end();
}

int product_quality(const ContentRegistry& registry, const RecipeDefinition& recipe) {
  const ContentDefinition* product = registry.find(recipe.product_id);
  return product ? static_cast<int>(product->quality) : -1;
}

}  // namespace

std::vector<const RecipeDefinition*> RecipeSelection::candidates(const ContentRegistry& registry,
                                                                 bool battle_active,
                                                                 const std::vector<Id>& reservations) {
  std::vector<const RecipeDefinition*> recipes;
  for (const ContentDefinition* definition : registry.by_kind(ContentDefinition::Kind::RECIPE)) {
    const auto* recipe = dynamic_cast<const RecipeDefinition*>(definition);
    if (!recipe) continue;
    if (battle_active && !(recipe->in_battle && reserved(reservations, recipe->id))) continue;
    recipes.push_back(recipe);
  }
  std::stable_sort(recipes.begin(), recipes.end(), [&](const RecipeDefinition* a, const RecipeDefinition* b) {
    if (a->priority != b->priority) return a->priority > b->priority;
    int qa = product_quality(registry, *a), qb = product_quality(registry, *b);
    if (qa != qb) return qa > qb;
    return a->id < b->id;
  });
  return recipes;
}

RecipeSelection RecipeSelection::choose(const ContentRegistry& registry, bool battle_active,
                                        const std::vector<Id>& reservations, const Readiness& ready) {
  RecipeSelection selection;
  for (const RecipeDefinition* recipe : candidates(registry, battle_active, reservations)) {
    const bool is_reserved = reserved(reservations, recipe->id);
    if (recipe->reservation_required && !is_reserved) continue;
    if (ready(*recipe)) {
      selection.recipe = recipe;
      break;
    }
    if (is_reserved) selection.lost_reservations.push_back(recipe->id);
  }
  return selection;
}

}  // namespace wf
