// The recipes the draw planner works towards: which it tracks, how far each is
// from completion for a build, how near a drawn card brings one, and what a
// replacement does to them.
#include <algorithm>

#include "engine/game_engine.h"
#include "model/definitions/content_definition.h"
#include "model/definitions/recipe_definition.h"
#include "model/records/build_snapshot.h"
#include "model/records/recipe_requirement.h"
#include "model/values/numeric.h"
#include "platform/contains.h"
#include "rival/draw_planner.h"

namespace wf {
namespace {

using Requirement = RecipeRequirement::Kind;

// Recipes the planner never works towards.
const Id NEVER_TRACKED[] = {Id("T263"), Id("T348")};
// Compared with the count of distinct pieces, required_owned included, not with the length of the
// materials list alone.
constexpr size_t LARGE_RECIPE = 5;
constexpr int64_t MOST_MISSING = 2;

// Keeps the order of first appearance, so lists built through this function follow the registry's
// order and hold no id twice.
void add_once(std::vector<Id>& ids, Id id) {
  if (!contains(ids, id)) ids.push_back(id);
}

// Pieces the requirement still asks for.
int64_t wanted(const RecipeRequirement& requirement) {
  // A strict requirement has to be exceeded, so an amount of 3 asks for 4. Pieces already held are
  // not taken off here; distance_of does that.
  return Numeric::whole(requirement.amount) + (requirement.strict ? 1 : 0);
}

}  // namespace

// Fills tracked_, components_ and large_recipe_materials_ in one pass, where each failed test
// drops the recipe. Baselines are taken only after the loop, because recipe_distances answers in
// the order of tracked_ and index i must mean the same recipe in both.
void DrawPlanner::track_recipes() {
  for (const ContentDefinition* definition : engine_.registry.by_kind(ContentDefinition::Kind::RECIPE)) {
    const auto* recipe = engine_.registry.find_as<RecipeDefinition>(definition->id);
    if (!recipe || std::find(std::begin(NEVER_TRACKED), std::end(NEVER_TRACKED), recipe->product_id) !=
                       std::end(NEVER_TRACKED))
      continue;
    Tracked tracked{recipe, {}, {}};
    // Materials and required_owned are merged without duplicates, so a piece named in both counts
    // as one absent piece, not two.
    for (Id id : recipe->materials) add_once(tracked.materials, id);
    for (Id id : recipe->required_owned) add_once(tracked.materials, id);
    // Runs before the filters below, so the pieces of a large recipe are recorded even when the
    // recipe itself is then dropped.
    if (tracked.materials.size() >= LARGE_RECIPE)
      for (Id id : tracked.materials) add_once(large_recipe_materials_, id);
    const auto absent = std::count_if(tracked.materials.begin(), tracked.materials.end(),
                                      [&](Id id) { return !build_->has(id); });
    // With MOST_MISSING at 2, a recipe of four pieces needs at least two of them in the build to
    // stay.
    if (absent > MOST_MISSING || build_->has(recipe->product_id) || !recipe->hinted) continue;
    // Only the materials have to be consumable into the product; pieces that come from
    // required_owned alone are not tested. A material the registry doesn't know fails.
    const bool consumable = std::all_of(recipe->materials.begin(), recipe->materials.end(), [&](Id id) {
      const ContentDefinition* material = engine_.registry.find(id);
      return material && material->can_consume_into(recipe->product_id);
    });
    if (!consumable) continue;
    // Held pieces pass whatever their definition says. An absent one must be registered, not
    // avoided, and either reselectable or not yet among the selected talents.
    const bool obtainable = std::none_of(tracked.materials.begin(), tracked.materials.end(), [&](Id id) {
      if (build_->has(id)) return false;
      const ContentDefinition* material = engine_.registry.find(id);
      return !material || is_avoided(*material) ||
             (engine_.state.history.selected_talents.contains(id.str()) && !material->reselectable);
    });
    if (!obtainable) continue;
    for (Id id : tracked.materials) add_once(components_, id);
    // The move empties tracked, so the loop that reads its materials has to come first.
    tracked_.push_back(std::move(tracked));
    tracked_recipes_view_.push_back(recipe);
  }
  const std::vector<Distance> baseline = recipe_distances(*build_);
  for (size_t i = 0; i < tracked_.size(); ++i) tracked_[i].baseline = baseline[i];
}

bool DrawPlanner::is_component(Id id) const {
  return contains(components_, id);
}

// Gives a pair: the shortfall in rare pieces alone, then absent pieces plus all other unmet steps.
// Rare pieces are kept apart because the callers refuse to call a recipe near, or progressing,
// while any are short.
DrawPlanner::Distance DrawPlanner::distance_of(const Tracked& tracked, const BuildSnapshot& build) const {
  std::vector<const ContentDefinition*> missing;
  // An id unknown to the registry goes in as null. It still counts as an absent piece, and the tag
  // count below skips it.
  for (Id id : tracked.materials)
    if (!build.has(id)) missing.push_back(engine_.registry.find(id));
  int64_t other = 0, rare = 0;
  const RecipeMeasures measures{build, world_.stats.get(), world_.gold};
  for (const RecipeRequirement& requirement : tracked.recipe->requirements) {
    if (requirement.satisfied(measures)) continue;
    const auto missing_with = [&](auto&& also) {
      return static_cast<int64_t>(std::count_if(
          missing.begin(), missing.end(),
          [&](const ContentDefinition* m) { return m && contains(m->tags, requirement.key) && also(*m); }));
    };
    const int64_t held = static_cast<int64_t>(requirement.current(measures));
    if (requirement.kind == Requirement::TAG_COUNT) {
      // Absent materials that carry the tag are taken off because missing.size() counts them
      // already. With 5 wanted, 2 held and 1 such material absent, 2 go to other and the material
      // adds 1, for a distance of 3.
      const int64_t short_by = wanted(requirement) - held - missing_with([](const ContentDefinition&) { return true; });
      other += std::max<int64_t>(0, short_by);
    } else if (requirement.kind == Requirement::TAG_QUALITY_COUNT) {
      // The shortfall is rare only if each accepted quality is UR or higher; a requirement that
      // also takes a lower quality counts as ordinary.
      const bool rare_only =
          std::all_of(requirement.qualities.begin(), requirement.qualities.end(),
                      [](ContentDefinition::Quality quality) { return quality >= ContentDefinition::Quality::UR; });
      const int64_t short_by = wanted(requirement) - held - missing_with([&](const ContentDefinition& m) {
                                 return std::find(requirement.qualities.begin(), requirement.qualities.end(),
                                                  m.quality) != requirement.qualities.end();
                               });
      (rare_only ? rare : other) += std::max<int64_t>(0, short_by);
    } else {
      // Other kinds are not measured in pieces, so an unmet one adds a single step however far off
      // it is.
      other += 1;
    }
  }
  if (tracked.recipe->reservation_required &&
      !contains(engine_.state.recipe_reservations, tracked.recipe->id))
    other += 1;
  return {rare, static_cast<int64_t>(missing.size()) + other};
}

std::vector<DrawPlanner::Distance> DrawPlanner::recipe_distances(const BuildSnapshot& build) const {
  std::vector<Distance> distances;
  distances.reserve(tracked_.size());
  for (const Tracked& tracked : tracked_) distances.push_back(distance_of(tracked, build));
  return distances;
}

bool DrawPlanner::holds_any(const Tracked& tracked, const BuildSnapshot& build) const {
  return std::any_of(tracked.materials.begin(), tracked.materials.end(),
                     [&](Id id) { return build.has(id); });
}

// Leaves unmet tag counts out, so that a recipe short only of tagged pieces can still be near in
// recipe_standing.
bool DrawPlanner::denied_beyond_tag_count(const Tracked& tracked, const BuildSnapshot& build) const {
  const RecipeMeasures measures{build, world_.stats.get(), world_.gold};
  return std::any_of(tracked.recipe->requirements.begin(), tracked.recipe->requirements.end(),
                     [&](const RecipeRequirement& requirement) {
                       return requirement.kind != Requirement::TAG_COUNT && !requirement.satisfied(measures);
                     });
}

// Lower is better in the result: whether the best recipe is short of rare pieces, its total
// distance, and the distance of the nearest recipe that passes the completion checks. A card that
// is no component gets a 2 in front, behind both real outcomes.
DrawPlanner::Triple DrawPlanner::recipe_standing(const ContentDefinition& definition,
                                                 const BuildSnapshot& build, bool check_completion) const {
  if (!definition.occupies_talent_slot || !is_component(definition.id)) return {2, 0, 3};
  Distance best = NO_RECIPE;
  int64_t nearest = NEAR_DISTANCE + 1;
  const std::vector<Distance> after = recipe_distances(build);
  for (size_t i = 0; i < tracked_.size(); ++i) {
    const Tracked& tracked = tracked_[i];
    if (!contains(tracked.materials, definition.id)) continue;
    const auto [rare, other] = after[i];
    // The rare flag is compared before the total. An outlook of {1, 3} becomes {1, 4} and loses to
    // {0, 6}, though it is shorter.
    const Distance standing{rare > 0 ? 1 : 0, other + rare};
    if (standing.first < best.first || (standing.first == best.first && standing.second < best.second))
      best = standing;
    if (!check_completion || rare > 0 || other > NEAR_DISTANCE) continue;
    // A baseline that lacked rare pieces is exempt: losing that shortage is an improvement at any
    // total. A baseline of {0, 2} with other still at 2 is none.
    const bool no_improvement = tracked.baseline.first == 0 && other >= tracked.baseline.second;
    const auto absent = std::count_if(tracked.materials.begin(), tracked.materials.end(),
                                      [&](Id id) { return !build.has(id); });
    const bool unreserved = tracked.recipe->reservation_required &&
                            !contains(engine_.state.recipe_reservations, tracked.recipe->id);
    // holds_any is asked of build_, the present build, while the other tests use the build passed
    // in. A recipe therefore has to be begun before the card arrives.
    if (no_improvement || !holds_any(tracked, *build_) || absent > 1 || unreserved ||
        denied_beyond_tag_count(tracked, build))
      continue;
    nearest = std::min(nearest, other);
  }
  return {best.first, best.second, nearest};
}

// Compares a changed build with the baselines. One recipe set back ends the search and outweighs
// any progress found earlier in the loop.
DrawPlanner::Triple DrawPlanner::recipe_progress(const BuildSnapshot& build) const {
  Triple best = NO_PROGRESS;
  const std::vector<Distance> after = recipe_distances(build);
  for (size_t i = 0; i < tracked_.size(); ++i) {
    const Tracked& tracked = tracked_[i];
    const Distance before = tracked.baseline;
    const auto [rare, other] = after[i];
    // Guards recipes already begun and within two steps: going from {0, 2} to {0, 3}, or to any
    // rare shortfall, returns SETS_BACK.
    if (before.first == 0 && before.second <= 2 && holds_any(tracked, *build_) &&
        (rare > 0 || other > before.second))
      return SETS_BACK;
    // Only an outcome of 0 or 1 steps counts as progress, and it must be below a baseline that had
    // no rare shortfall.
    if (rare > 0 || other >= 2 || (before.first == 0 && other >= before.second) || !holds_any(tracked, build))
      continue;
    // The old distance is negated so that the longer stride wins a tie: going from 4 to 1 gives
    // -4, which beats the -2 of going from 2 to 1.
    const Triple progress{0, other, -before.second};
    if (progress[1] < best[1] || best[0] > 0 || (progress[1] == best[1] && progress[2] < best[2]))
      best = progress;
  }
  return best;
}

// Held components that take no talent slot are left out. components_ has no duplicates, so each
// one counts once.
int64_t DrawPlanner::owned_component_count() const {
  int64_t count = 0;
  for (Id id : components_) {
    const ContentDefinition* definition = engine_.registry.find(id);
    if (build_->has(id) && definition && definition->occupies_talent_slot) ++count;
  }
  return count;
}

}  // namespace wf
