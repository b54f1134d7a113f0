/*
 * Turns recipe rows into recipe definitions. The constructor flattens the row's separate condition
 * lists into one list of requirements, and add_rows registers one definition per row under the
 * row's id.
 */
#include "content/kit/recipe_rows.h"

#include <string>
#include <vector>

namespace wf::content {

RowRecipe::RowRecipe(const RecipeRow& row, const ContentTexts* texts) {
  id = row.id.id();
  for (const TalentId& material : row.materials) materials.push_back(material.id());
  product_id = row.product.id();
  for (const TalentId& held : row.required_owned) required_owned.push_back(held.id());
  reservation_required = row.reservation_required;
  // The lists are appended in a fixed order, tag counts first and attributes last: a row with two
  // tag counts and one gold condition yields three requirements, with gold third.
  for (const TagAtLeast& needed : row.tag_counts)
    requirements.push_back(RecipeRequirement::tag_count(needed.tag.id(), needed.count));
  for (const QualityCount& needed : row.quality_counts)
    requirements.push_back(RecipeRequirement::tag_quality_count(
        needed.tag.id(), {needed.qualities.begin(), needed.qualities.end()}, needed.count));
  for (const TagsQualified& needed : row.qualified_tags)
    requirements.push_back(RecipeRequirement::qualified_tags(needed.per_tag, needed.count));
  for (const GoldHeld& needed : row.gold)
    requirements.push_back(RecipeRequirement::gold(needed.amount, needed.strict));
  for (const EquippedAtLeast& needed : row.equipped)
    requirements.push_back(RecipeRequirement::equipped(needed.category, needed.count));
  for (const StatReached& needed : row.attributes)
    requirements.push_back(RecipeRequirement::attribute(needed.stat.id(), needed.amount, needed.strict));
  parameters_ = row.product_parameters;
  bind_texts(texts);
}

Dict RowRecipe::product_parameters(const Array& material_records, const WorldContext& context) const {
  // A row without a hook leaves the pointer null, so it is tested before the call and the product
  // gets an empty Dict.
  return parameters_ ? parameters_(material_records, context) : Dict{};
}

void add_rows(DefinitionTable& table, std::span<const RecipeRow> rows) {
  for (const RecipeRow& row : rows) table.add<RowRecipe>(std::string(row.id.text), row);
}

}  // namespace wf::content
