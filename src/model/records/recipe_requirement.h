// A condition of a recipe on the player's build, stats, gold or equipment, and
// the text recipe formulas show for it ("C余响≥7", "金币>500000"). Requirements
// are immutable values set by recipe constructors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/definitions/content_definition.h"
#include "model/values/item_category.h"
#include "model/values/stat_map.h"
#include "platform/id.h"

namespace wf {

class BuildSnapshot;
struct WorldContext;

// What requirements measure of the world: the player's build, the player's stat
// values and the run's gold.
struct RecipeMeasures {
  const BuildSnapshot& build;
  const StatMap& stats;
  double gold;

  // Taken from a world context's build, stats and gold.
  static RecipeMeasures of(const WorldContext& context);
};

class RecipeRequirement {
 public:
  using Quality = ContentDefinition::Quality;
  // Order fixed: never reorder.
  enum class Kind : uint8_t { TAG_COUNT, TAG_QUALITY_COUNT, QUALIFIED_TAGS, ATTRIBUTE, GOLD, EQUIPPED };

  static RecipeRequirement new_requirement(Kind kind, double amount, bool strict = false);
  static RecipeRequirement tag_count(Id tag, int64_t count);
  static RecipeRequirement tag_quality_count(Id tag, std::vector<Quality> qualities, int64_t count);
  static RecipeRequirement qualified_tags(int64_t per_tag, int64_t count);
  static RecipeRequirement attribute(Id stat, double value, bool strict = false);
  static RecipeRequirement gold(double value, bool strict = false);
  static RecipeRequirement equipped(ItemCategory category, int64_t count);

  // The measured value that is compared with amount.
  double current(const RecipeMeasures& measures) const;
  // current > amount when strict, current >= amount otherwise.
  bool satisfied(const RecipeMeasures& measures) const;
  bool satisfied(const WorldContext& context) const { return satisfied(RecipeMeasures::of(context)); }
  std::string describe() const;

  Kind kind = Kind::TAG_COUNT;
  Id key;  // the tag, or the stat
  double amount = 0.0;
  bool strict = false;
  std::vector<Quality> qualities;
  int64_t per_tag = 0;
  ItemCategory category = ItemCategory::WEAPON;
};

}  // namespace wf
