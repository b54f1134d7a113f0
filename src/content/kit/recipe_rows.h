// A talent recipe as a row: the material talents, the talents that must be
// held and stay, the product and the tag counts the player must reach, or its
// owned talents of some qualities, the number of its well-counted tags, a stat,
// its gold or the items it has equipped; a hook beside the row may give the
// product its first progress. A recipe with a condition of its own (the white
// rabbit's crown) stays a class.
#pragma once

#include <cstdint>
#include <span>

#include "content/kit/kept_rows.h"
#include "content/kit/list.h"
#include "content/kit/text_bound.h"
#include "content/kit/vocabulary.h"
#include "model/definitions/definition_table.h"
#include "model/definitions/recipe_definition.h"
#include "model/values/item_category.h"
#include "platform/value.h"

namespace wf::content {

struct TagAtLeast {
  Tag tag{};
  int64_t count = 0;
};

// At least count owned talents of the tag in one of the qualities.
struct QualityCount {
  Tag tag{};
  List<ContentDefinition::Quality, 3> qualities{};
  int64_t count = 0;
};

// Gold the player holds: above the amount when strict, at least it otherwise.
// It is not spent.
struct GoldHeld {
  double amount = 0;
  bool strict = false;
};

// At least count tags of which the player counts per_tag or more, tag
// contributions included.
struct TagsQualified {
  int64_t per_tag = 0;
  int64_t count = 0;
};

// Items of the category the player has equipped, at least count of them.
struct EquippedAtLeast {
  ItemCategory category = ItemCategory::WEAPON;
  int64_t count = 0;
};

// A stat of the player's: above the amount when strict, at least it otherwise.
struct StatReached {
  Stat stat{};
  double amount = 0;
  bool strict = false;
};

// The product's first progress, from the consumed materials' records in the
// order of the materials.
using ProductParameters = Dict (*)(const Array& material_records, const WorldContext& context);

struct RecipeRow {
  RecipeId id{};
  List<TalentId, 7> materials{};
  TalentId product{};
  List<TalentId, 2> required_owned{};
  List<TagAtLeast, 2> tag_counts{};
  List<QualityCount, 1> quality_counts{};
  List<TagsQualified, 1> qualified_tags{};
  List<GoldHeld, 1> gold{};
  List<EquippedAtLeast, 1> equipped{};
  List<StatReached, 1> attributes{};
  bool reservation_required = false;
  ProductParameters product_parameters = nullptr;
};

class RowRecipe : public TextBound<RecipeDefinition> {
 public:
  RowRecipe(const RecipeRow& row, const ContentTexts* texts);

  Dict product_parameters(const Array& material_records, const WorldContext& context) const override;

 private:
  ProductParameters parameters_ = nullptr;
};

void add_rows(DefinitionTable& table, std::span<const RecipeRow> rows);

}  // namespace wf::content
