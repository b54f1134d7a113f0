/*
 * Picks the recipe that combines by walking a sorted list until the caller's readiness test
 * accepts one. candidates() filters and sorts, order() keeps its unfiltered result for each
 * thread, and choose() applies the battle and reservation rules to that kept list. The rules are
 * therefore applied on each call, while the sort is reused.
 */
#include "model/definitions/recipe_selection.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "model/definitions/content_registry.h"
#include "model/definitions/recipe_definition.h"

namespace wf {
namespace {

bool reserved(const std::vector<Id>& reservations, Id id) {
  return std::find(reservations.begin(), reservations.end(), id) != reservations.end();
}

// A product the registry does not know gets -1, which sorts it after qualities of zero or more.
int product_quality(const ContentRegistry& registry, const RecipeDefinition& recipe) {
  const ContentDefinition* product = registry.find(recipe.product_id);
  return product ? static_cast<int>(product->quality) : -1;
}

// In battle only the reserved recipes that may combine in battle.
bool candidate(const RecipeDefinition& recipe, bool battle_active, const std::vector<Id>& reservations) {
  return !battle_active || (recipe.in_battle && reserved(reservations, recipe.id));
}

}  // namespace

std::vector<const RecipeDefinition*> RecipeSelection::candidates(const ContentRegistry& registry,
                                                                 bool battle_active,
                                                                 const std::vector<Id>& reservations) {
  std::vector<const RecipeDefinition*> recipes;
  for (const ContentDefinition* definition : registry.by_kind(ContentDefinition::Kind::RECIPE)) {
    const auto* recipe = dynamic_cast<const RecipeDefinition*>(definition);
    if (!recipe) continue;
    if (candidate(*recipe, battle_active, reservations)) recipes.push_back(recipe);
  }
  std::stable_sort(recipes.begin(), recipes.end(), [&](const RecipeDefinition* a, const RecipeDefinition* b) {
    // Priority decides first: a recipe of priority 5 precedes one of priority 0 even if its
    // product is of lower quality. The id settles the remaining ties, so the result does not hang
    // on the order by_kind returns.
    if (a->priority != b->priority) return a->priority > b->priority;
    int qa = product_quality(registry, *a), qb = product_quality(registry, *b);
    if (qa != qb) return qa > qb;
    return a->id < b->id;
  });
  return recipes;
}

std::shared_ptr<const std::vector<const RecipeDefinition*>> RecipeSelection::order(
    const ContentRegistry& registry) {
  // Every settle asks, of one or two registries a thread: a few are kept, by
  // the registry's serial, which no other registry ever carries.
  struct Sorted {
    uint64_t registry = 0;
    std::shared_ptr<const std::vector<const RecipeDefinition*>> recipes;
  };
  // Being per thread, the slots need no lock. They are filled in a ring: after slot 3 comes slot
  // 0, so a fifth registry replaces the first. A caller still holding the replaced list keeps it
  // alive through its shared pointer.
  thread_local std::array<Sorted, 4> kept;
  thread_local size_t next = 0;
  // An unfilled slot has a null list, and testing that first keeps its default serial of 0 from
  // counting as a match.
  for (const Sorted& entry : kept)
    if (entry.recipes && entry.registry == registry.serial.value()) return entry.recipes;
  // Filtering keeps the order, so the unfiltered sort serves every candidate list.
  auto recipes =
      std::make_shared<const std::vector<const RecipeDefinition*>>(candidates(registry, false, {}));
  kept[next] = {registry.serial.value(), recipes};
  next = (next + 1) % kept.size();
  return recipes;
}

RecipeSelection RecipeSelection::choose(const ContentRegistry& registry, bool battle_active,
                                        const std::vector<Id>& reservations, const Readiness& ready) {
  RecipeSelection selection;
  const auto sorted = order(registry);
  for (const RecipeDefinition* recipe : *sorted) {
    if (!candidate(*recipe, battle_active, reservations)) continue;
    const bool is_reserved = reserved(reservations, recipe->id);
    if (recipe->reservation_required && !is_reserved) continue;
    if (ready(*recipe)) {
      selection.recipe = recipe;
      break;
    }
    // Only recipes tried before the chosen one can land here. With A, B and C reserved and tried
    // in that order, A not ready and B ready, A is listed as lost, B is chosen and C is never
    // examined.
    if (is_reserved) selection.lost_reservations.push_back(recipe->id);
  }
  return selection;
}

}  // namespace wf
