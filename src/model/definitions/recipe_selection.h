// Which recipe combines at a settle: the candidates in the order they are tried
// and the first ready one. Reserved recipes found not ready lose their
// reservation; a recipe that needs a reservation and has none is skipped.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/id.h"

namespace wf {

class ContentRegistry;
class RecipeDefinition;

struct RecipeSelection {
  using Readiness = std::function<bool(const RecipeDefinition& recipe)>;

  // In battle only the reserved recipes that may combine in battle; otherwise
  // every recipe. By priority descending, product quality descending, id ascending.
  static std::vector<const RecipeDefinition*> candidates(const ContentRegistry& registry, bool battle_active,
                                                         const std::vector<Id>& reservations);
  // Every recipe of the registry in that order, sorted once per registry:
  // the candidates are this list, filtered.
  static std::shared_ptr<const std::vector<const RecipeDefinition*>> order(const ContentRegistry& registry);
  static RecipeSelection choose(const ContentRegistry& registry, bool battle_active,
                                const std::vector<Id>& reservations, const Readiness& ready);

  const RecipeDefinition* recipe = nullptr;  // null when none is ready
  std::vector<Id> lost_reservations;         // recipes examined and found not ready
};

}  // namespace wf
