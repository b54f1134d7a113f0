/*
 * Describes one condition of a recipe, measures it against a build and words it for display. The
 * factories store a kind, the amount to reach and the extra field that kind needs; current() and
 * describe() switch on the kind and read the same field back. satisfied() compares the measured
 * value with the amount, so a new kind needs a factory and a case in both switches.
 */
#include "model/records/recipe_requirement.h"

#include <cmath>

#include "model/records/build_snapshot.h"
#include "model/values/build_tags.h"
#include "model/values/calculation_rules.h"
#include "platform/printf_format.h"

namespace wf {
namespace {

// Whole numbers without decimals, otherwise at most two decimals (halves away
// from zero) without trailing zeros.
std::string amount_text(double amount) {
  // Infinity and NaN take this path too, since the trimming below expects a decimal point in the
  // text.
  if (!std::isfinite(amount) || amount == std::floor(amount)) return wf::printf_format("%.0f", amount);
  // Rounding first can still yield a whole number: 1.999 becomes "2.00", is trimmed to "2." and
  // ends as "2", while 2.5 goes from "2.50" to "2.5". The point stops the loop, so zeros before it
  // survive.
  std::string text = wf::printf_format("%.2f", std::round(amount * 100) / 100);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

// Indexed by the enumerator's number, so the names must stay in the order of ItemCategory.
const char* category_name(ItemCategory category) {
  static constexpr const char* NAMES[] = {"武器", "护甲", "饰品", "消耗品"};
  return NAMES[static_cast<size_t>(category)];
}

}  // namespace

// Sets only what the kinds have in common; the factories fill in the key, qualities, per_tag or
// category afterwards. Counts arrive as doubles so that satisfied() needs a single comparison.
RecipeRequirement RecipeRequirement::new_requirement(Kind kind, double amount, bool strict) {
  RecipeRequirement requirement;
  requirement.kind = kind;
  requirement.amount = amount;
  requirement.strict = strict;
  return requirement;
}

RecipeRequirement RecipeRequirement::tag_count(Id tag, int64_t count) {
  RecipeRequirement requirement = new_requirement(Kind::TAG_COUNT, static_cast<double>(count));
  requirement.key = tag;
  return requirement;
}

RecipeRequirement RecipeRequirement::tag_quality_count(Id tag, std::vector<Quality> qualities,
                                                       int64_t count) {
  RecipeRequirement requirement = new_requirement(Kind::TAG_QUALITY_COUNT, static_cast<double>(count));
  requirement.key = tag;
  requirement.qualities = std::move(qualities);
  return requirement;
}

// Two numbers are involved: per_tag is how high a tag's count must be to qualify, count is how
// many such tags are needed.
RecipeRequirement RecipeRequirement::qualified_tags(int64_t per_tag, int64_t count) {
  RecipeRequirement requirement = new_requirement(Kind::QUALIFIED_TAGS, static_cast<double>(count));
  requirement.per_tag = per_tag;
  return requirement;
}

RecipeRequirement RecipeRequirement::attribute(Id stat, double value, bool strict) {
  RecipeRequirement requirement = new_requirement(Kind::ATTRIBUTE, value, strict);
  requirement.key = stat;
  return requirement;
}

RecipeRequirement RecipeRequirement::gold(double value, bool strict) {
  return new_requirement(Kind::GOLD, value, strict);
}

RecipeRequirement RecipeRequirement::equipped(ItemCategory category, int64_t count) {
  RecipeRequirement requirement = new_requirement(Kind::EQUIPPED, static_cast<double>(count));
  requirement.category = category;
  return requirement;
}

// Gives the measured value as a double whatever the kind, without looking at amount or strict.
double RecipeRequirement::current(const RecipeMeasures& measures) const {
  const BuildSnapshot& build = measures.build;
  switch (kind) {
    case Kind::TAG_COUNT:
      return static_cast<double>(build.tag_counts.get(key));
    case Kind::TAG_QUALITY_COUNT: {
      int64_t total = 0;
      // Sums over the listed qualities: an empty list gives 0, and a quality listed twice is
      // counted twice.
      for (Quality quality : qualities) total += build.tag_quality_count(key, quality);
      return static_cast<double>(total);
    }
    case Kind::QUALIFIED_TAGS: {
      int64_t total = 0;
      // Counts tags, not their totals: with per_tag 3 and tag counts 4, 3 and 1 the result is 2.
      for (const auto& [tag, count] : build.tag_counts)
        if (count >= per_tag) ++total;
      return static_cast<double>(total);
    }
    case Kind::ATTRIBUTE:
      return measures.stats.get(key);
    case Kind::GOLD:
      return measures.gold;
    case Kind::EQUIPPED:
      return static_cast<double>(build.count_equipped(category));
  }
  return 0.0;
}

// At exactly the required amount a strict requirement fails and any other passes: 500 gold meets
// "≥500" but not ">500".
bool RecipeRequirement::satisfied(const RecipeMeasures& measures) const {
  const double value = current(measures);
  return strict ? value > amount : value >= amount;
}

// Joins subject, comparison sign and amount, so gold(500, true) reads "金币>500". The sign follows
// strict just as satisfied() does, and the two must change together.
std::string RecipeRequirement::describe() const {
  std::string subject;
  switch (kind) {
    case Kind::TAG_COUNT:
      subject = "C" + BuildTags::label(key);
      break;
    case Kind::TAG_QUALITY_COUNT:
      subject = BuildTags::label(key) + "天赋数（";
      for (size_t i = 0; i < qualities.size(); ++i) {
        if (i > 0) subject += "、";
        subject += quality_name(qualities[i]);
      }
      subject += "）";
      break;
    case Kind::QUALIFIED_TAGS:
      subject = wf::printf_format("C≥%d的标签数", per_tag);
      break;
    case Kind::ATTRIBUTE: {
      const CalculationProfile* profile = CalculationRules::standard().find(key);
      // A stat without a calculation profile is shown by its key.
      subject = profile ? profile->label : key.str();
      break;
    }
    case Kind::GOLD:
      subject = "金币";
      break;
    case Kind::EQUIPPED:
      subject = std::string("已装备") + category_name(category) + "数";
      break;
  }
  return subject + (strict ? ">" : "≥") + amount_text(amount);
}

}  // namespace wf
