/*
 * Answers questions about actions, recipes, characters and enemies from the bound engine or from
 * engines made for the purpose, and keeps most answers for the next ask. Formulas are indexed once
 * at construction, and they and the starting stats outlast `invalidate`. The answers that depend
 * on the run are dropped there, so the owner has to call it whenever the run changes. Without an
 * engine bound through `adopt`, action queries fall back to the definitions' plain values and
 * enemy queries come back empty.
 */
#include "session/preview_cache.h"

#include <algorithm>

#include "battle/action_execution.h"
#include "battle/action_metrics.h"
#include "battle/action_preview.h"
#include "battle/loadout_planner.h"
#include "engine/game_engine.h"
#include "engine/unavailable_answer.h"
#include "model/contexts/action_context.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/recipe_definition.h"
#include "model/records/recipe_requirement.h"
#include "platform/check.h"
#include "run/run_controller.h"
#include "stats/enemy_preview.h"

namespace wf {
namespace {

std::string display_name(const ContentRegistry& registry, Id id) {
  const ContentDefinition* definition = registry.find(id);
  return definition ? definition->display_name : id.str();
}

Dict stat_dict(const StatMap& stats) {
  Dict out;
  out.reserve(stats.size());
  for (const auto& [stat, amount] : stats) out.append(Key(stat), amount);
  return out;
}

Array texts(const std::vector<std::string>& lines) {
  return Array(lines.begin(), lines.end());
}

// Raises for an id that is missing or names other content. The callers run inside `cached`, which
// turns that into the unavailable answer.
const ActionDefinition& action_of(const ContentRegistry& registry, Id id) {
  const auto* action = registry.find_as<ActionDefinition>(id);
  WF_CHECK(action != nullptr, "Not an action: %s", id.str());
  return *action;
}

// The id a cached answer is about: its key, or the last part of an "actor/id" key.
Id asked_id(Id key) {
  return key;
}
Id asked_id(const std::string& key) {
  // For "player/a1" this gives "a1". Without a slash `rfind` returns npos, which plus one wraps to
  // 0, so the whole key is taken.
  return Id(key.substr(key.rfind('/') + 1));
}

// The unnamed first parameter only picks the overload, so a failed answer keeps the type, Dict or
// Array, that its map stores.
Dict unavailable_of(const Dict&, const CheckFailure& failure, Id subject) {
  return unavailable_answer(failure, subject);
}
Array unavailable_of(const Array&, const CheckFailure& failure, Id subject) {
  return unavailable_list(failure, subject);
}

// The wheel numbers' costs, as a preview execution projects them.
void set_projected_costs(Dict& info, const ActionExecution& execution) {
  const Dict& paid = execution.input->paid;
  const Value* mp = paid.find("mp");
  // Always set, as 0 when the action costs no mp, while "costs" carries whatever the execution
  // pays.
  info.set("mp_cost", mp && mp->is_number() ? mp->as_real() : 0.0);
  info.set("costs", paid);
}

}  // namespace

PreviewCache::PreviewCache(const ContentRegistry& registry, EngineFactory make_engine)
    : registry_(registry), make_engine_(std::move(make_engine)) {
  index_formulas();
}

PreviewCache::~PreviewCache() = default;

void PreviewCache::index_formulas() {
  for (const ContentDefinition* definition : registry_.by_kind(ContentDefinition::Kind::RECIPE)) {
    const auto* recipe = dynamic_cast<const RecipeDefinition*>(definition);
    if (!recipe) continue;
    Formula formula{
        .text = "", .recipe = recipe, .terms = {}, .product = display_name(registry_, recipe->product_id)};
    // The order of terms is fixed here: materials, owned items, requirements, then the
    // reservation. `combination_status` fills its flags by position in the same order, so a change
    // to one needs the same change in the other.
    for (Id material : recipe->materials) formula.terms.push_back(display_name(registry_, material));
    for (Id owned : recipe->required_owned)
      formula.terms.push_back("持有" + display_name(registry_, owned) + "（保留）");
    for (const RecipeRequirement& requirement : recipe->requirements)
      formula.terms.push_back(requirement.describe());
    if (recipe->reservation_required) formula.terms.push_back("触发进阶");
    for (size_t i = 0; i < formula.terms.size(); ++i) formula.text += (i ? "+" : "") + formula.terms[i];
    formula.text += "=" + formula.product;

    std::vector<Id> listed = recipe->required_owned;
    listed.push_back(recipe->product_id);
    // Only a hinted recipe is listed under its materials. Any other is found just under its
    // product and the items it needs owned.
    if (recipe->hinted) listed.insert(listed.end(), recipe->materials.begin(), recipe->materials.end());
    for (Id id : listed) {
      std::vector<Formula>& under = formulas_[id];
      bool known = false;
      // Compared by text, so a recipe that uses one material twice, A+A=B, appears once under A.
      for (const Formula& existing : under) known = known || existing.text == formula.text;
      if (!known) under.push_back(formula);
    }
  }
}

void PreviewCache::adopt(GameEngine* engine) {
  engine_ = engine;
  invalidate();
}

// `execution` hands out references into `executions_`, so none may be held across this call.
void PreviewCache::invalidate() {
  action_info_.clear();
  availability_.clear();
  executions_.clear();
  effects_.clear();
  projections_.clear();
  enemy_actions_.clear();
}

std::vector<std::string> PreviewCache::combination_formulas(Id id) const {
  std::vector<std::string> out;
  if (auto found = formulas_.find(id); found != formulas_.end())
    for (const Formula& formula : found->second) out.push_back(formula.text);
  return out;
}

Array PreviewCache::combination_status(Id id) {
  Array out;
  auto found = formulas_.find(id);
  if (found == formulas_.end()) return out;
  // Without a run the formulas are still listed, with every flag left at 0.
  const bool with_run = engine_ && !engine_->state.character_id.empty() && engine_->build(Id("player"));
  for (const Formula& formula : found->second) {
    Bytes satisfied(formula.terms.size(), 0);
    if (with_run) {
      const RecipeDefinition& recipe = *formula.recipe;
      auto build = engine_->build(Id("player"));
      const StatMap stats = engine_->state.player().stats.snapshot();
      const RecipeMeasures measures{*build, stats, engine_->state.gold()};
      // The index runs on across all the groups: with two materials and one owned item, flags 0
      // and 1 are the materials and 2 is the owned item.
      size_t i = 0;
      for (Id material : recipe.materials) satisfied[i++] = build->has(material);
      for (Id owned : recipe.required_owned) satisfied[i++] = build->has(owned);
      for (const RecipeRequirement& requirement : recipe.requirements)
        satisfied[i++] = requirement.satisfied(measures);
      if (recipe.reservation_required) {
        const auto& reserved = engine_->state.recipe_reservations;
        satisfied[i++] = std::find(reserved.begin(), reserved.end(), recipe.id) != reserved.end();
      }
    }
    out.push_back(
        Dict{{"terms", texts(formula.terms)}, {"product", formula.product}, {"satisfied", satisfied}});
  }
  return out;
}

// Starts the character on an engine of its own and reads the stats once it settles, so the bound
// run is not touched. The seed is fixed at 1, and the result is stored only at the end, so a
// failure on the way leaves nothing behind and the next ask starts over.
Dict PreviewCache::character_stats(const CharacterDefinition& character) {
  if (auto found = character_stats_.find(character.id); found != character_stats_.end()) return found->second;
  ++computations_;
  std::unique_ptr<GameEngine> engine = make_engine_(registry_, 1);
  engine->state.set_gold(character.starting_gold);
  engine->state.loadout = character.starting_loadout;
  EffectList effects = RunController::starting_effects(character, registry_);
  WF_CHECK(engine->begin(effects, Id("character_preview")) == Err::OK,
           "a fresh preview engine refused to begin");
  while (engine->is_busy()) engine->pump(256, 0);
  Dict stats = stat_dict(engine->state.player().stats.snapshot());
  character_stats_[character.id] = stats;
  return stats;
}

// The answer kept under key, computed on the first ask since the last
// invalidation. A content hook that raises while it is computed makes it the
// unavailable answer, kept like any other: the run has not changed since.
template <class Map, class Compute>
auto PreviewCache::cached(Map& map, const typename Map::key_type& key, Compute compute) {
  if (auto found = map.find(key); found != map.end()) return found->second;
  ++computations_;
  // Its type comes from the compute function and selects the overload of `unavailable_of`. Only a
  // CheckFailure becomes an answer; another exception passes through with nothing kept.
  decltype(compute()) answer;
  try {
    answer = compute();
  } catch (const CheckFailure& failure) {
    answer = unavailable_of(answer, failure, asked_id(key));
  }
  map[key] = answer;
  return answer;
}

const std::shared_ptr<ActionExecution>& PreviewCache::execution(Id actor, Id action) {
  WF_CHECK(engine_ != nullptr, "A preview execution without a bound engine");
  std::shared_ptr<ActionExecution>& kept = executions_[actor.str() + "/" + action.str()];
  // The slot stays null when the preview raises, so a later call tries again. A kept execution
  // serves both `action_info` and, in battle, `action_effects` for the same actor and action.
  if (!kept) {
    ++executions_made_;
    kept = ActionPreview::preview(*engine_, action, actor);
  }
  return kept;
}

Dict PreviewCache::action_info(Id id) {
  return cached(action_info_, id, [&] {
    const ActionDefinition& action = action_of(registry_, id);
    Dict info;
    if (engine_) {
      const Id player("player");
      const std::shared_ptr<ActionExecution>& preview = execution(player, id);
      const double weight = ActionMetrics::weight(*engine_, action);
      info = Dict{{"capacity", ActionMetrics::capacity(*engine_, action)},
                  {"weight", weight},
                  {"zero_weight", LoadoutPlanner::is_weightless(action, weight)}};
      set_projected_costs(info, *preview);
      info.set("cooldown", ActionMetrics::cooldown(*engine_, player, action, preview));
    } else {
      // The same keys as with a run, filled from the definition, so callers need not tell the two
      // cases apart.
      info = Dict{{"capacity", action.base_capacity},
                  {"weight", action.weight},
                  {"zero_weight", LoadoutPlanner::is_weightless(action, action.weight)},
                  {"mp_cost", action.mp_cost},
                  {"costs", Dict{{"mp", action.mp_cost}}},
                  {"cooldown", action.cooldown_turns}};
    }
    info.set("category", static_cast<int64_t>(action.category));
    return info;
  });
}

Array PreviewCache::action_effects(Id id, Id actor) {
  return cached(effects_, actor.str() + "/" + id.str(), [&] {
    const ActionDefinition& action = action_of(registry_, id);
    // In battle the amounts come from the preview; otherwise formulas show.
    if (!engine_ || !engine_->state.battle.is_active()) return texts(action.render_description());
    return texts(action.render_description(execution(actor, id)->input.get()));
  });
}

Dict PreviewCache::action_availability(Id id) {
  // Without an engine the empty answer is cached too, and goes when `adopt` binds one.
  return cached(availability_, id,
                [&] { return engine_ ? ActionPreview::availability(*engine_, id) : Dict{}; });
}

GameEngine& PreviewCache::enemy_engine(Id enemy) {
  const ActorState* fighting = engine_->state.find_actor(Id("enemy"));
  // The enemy being fought is answered from the live engine, so its numbers follow the battle. Any
  // other enemy gets a projected copy of the run, made once and shared: asking for three of its
  // actions builds one projection and three previews.
  if (engine_->state.battle.is_active() && fighting && fighting->definition_id == enemy) return *engine_;
  std::unique_ptr<GameEngine>& projection = projections_[enemy];
  if (!projection) {
    ++projections_made_;
    std::unique_ptr<GameEngine> made = make_engine_(registry_, 1);
    made->log = [](const std::string&) {};  // a projection's passed-over requests are not the run's
    // State and rules are both set before `rebuild`, so that the rebuild works from them.
    made->state = EnemyPreview::project(engine_->state, registry_, enemy);
    // Rules the run picked up act on the enemy's numbers as they would in its battle.
    made->combat_rules = engine_->combat_rules;
    made->rebuild();  // kept only once built: a hook may raise in the rebuild
    projection = std::move(made);
  }
  return *projection;
}

Dict PreviewCache::enemy_action_info(Id enemy, Id action) {
  return cached(enemy_actions_, enemy.str() + "/" + action.str(), [&] {
    if (!engine_) return Dict{};
    const ActionDefinition& definition = action_of(registry_, action);
    const Id actor("enemy");
    GameEngine& engine = enemy_engine(enemy);
    // Made directly and not through `execution`, which previews on the bound engine only, while
    // this one may be a projection. Just the finished answer is kept, under the enemy's and the
    // action's ids.
    const std::shared_ptr<ActionExecution> preview = ActionPreview::preview(engine, action, actor);
    Dict info{{"effects", texts(definition.render_description(preview->input.get()))}};
    set_projected_costs(info, *preview);
    info.set("cooldown", ActionMetrics::cooldown(engine, actor, definition, preview));
    return info;
  });
}

}  // namespace wf
