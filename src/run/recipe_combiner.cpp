#include "run/recipe_combiner.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "content/kit/names.h"
#include "engine/content_executor.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "engine/luck_rules.h"
#include "engine/world_capture.h"
#include "model/contexts/rule_context.h"
#include "model/definitions/recipe_definition.h"
#include "model/definitions/recipe_selection.h"
#include "model/records/build_snapshot.h"
#include "model/records/game_fact.h"
#include "platform/check.h"

namespace wf {
namespace {

using names::PLAYER;

bool holds_product(const GameEngine& engine, const RecipeDefinition& recipe) {
  return std::any_of(engine.state.instances.begin(), engine.state.instances.end(),
                     [&](const InstanceRef& held) {
                       return held->owner_id == PLAYER && held->definition_id == recipe.product_id;
                     });
}

void drop_reservation(GameEngine& engine, Id recipe_id) {
  std::vector<Id>& reservations = engine.state.recipe_reservations;
  reservations.erase(std::remove(reservations.begin(), reservations.end(), recipe_id), reservations.end());
}

EffectRef fact(Id kind, Dict data) {
  return RuleEffect::publish(std::make_shared<GameFact>(kind, std::move(data)));
}

// A settle whose walk found no recipe with all its materials owned: what that
// walk read. Materials are asked of the build's owned ids alone, so the same
// ids (a battle's rebuilds mostly keep them), registry, battle and
// reservations find the same, and lose no reservation: the walk dropped all it could.
struct Unready {
  std::vector<Id> owned;  // the build's ids, in its order
  uint64_t registry = 0;
  bool battle = false;
  std::vector<Id> reservations;

  static std::vector<Id> owned_of(const BuildSnapshot& build) {
    std::vector<Id> ids;
    ids.reserve(build.id_counts.size());
    for (const auto& [id, count] : build.id_counts) ids.push_back(id);
    return ids;
  }
  bool holds(const BuildSnapshot& build, const GameEngine& engine) const {
    return registry == engine.registry.serial.value() && battle == engine.state.battle.is_active() &&
           reservations == engine.state.recipe_reservations && same_owned(build);
  }
  bool same_owned(const BuildSnapshot& build) const {
    const auto& entries = build.id_counts.entries();
    if (entries.size() != owned.size()) return false;
    for (size_t i = 0; i < owned.size(); ++i)
      if (entries[i].first != owned[i]) return false;
    return true;
  }
};

// A few, for the engines a thread runs by turns (a run and its rival's).
thread_local std::array<Unready, 4> unready;
thread_local size_t next_unready = 0;

// The walk of the settle: the first ready recipe, the lost reservations
// dropped. materials_seen tells whether any recipe had all its materials.
const RecipeDefinition* walk(GameEngine& engine, const BuildSnapshot& build, bool& materials_seen) {
  GameState& state = engine.state;
  materials_seen = false;
  // Holdings are scanned only for a recipe whose materials are all there.
  const RecipeSelection selection = RecipeSelection::choose(
      engine.registry, state.battle.is_active(), state.recipe_reservations,
      [&](const RecipeDefinition& recipe) {
        if (!recipe.materials_ready(build, false, engine.registry)) return false;
        materials_seen = true;
        return !holds_product(engine, recipe) && recipe.eligible(world_context(engine));
      });
  for (Id lost : selection.lost_reservations) drop_reservation(engine, lost);
  return selection.recipe;
}

}  // namespace

bool RecipeCombiner::settle(GameEngine& engine) {
  GameState& state = engine.state;
  // In battle only reserved recipes are candidates: with none reserved there
  // is nothing to choose and no reservation to lose.
  if (state.battle.is_active() && state.recipe_reservations.empty()) return false;
  if (!state.player().alive) return false;
  const auto build = engine.build(PLAYER);
  if (!build) return false;
  bool materials_seen = false;
  const auto known = std::find_if(unready.begin(), unready.end(),
                                  [&](const Unready& entry) { return entry.holds(*build, engine); });
  if (known != unready.end()) {
    if (GameState::verify_holdings) {
      const std::vector<Id> reservations = state.recipe_reservations;
      WF_CHECK(!walk(engine, *build, materials_seen) && !materials_seen &&
                   reservations == state.recipe_reservations,
               "A recipe became ready under unchanged owned talents");
      WF_CHECK(
          *RecipeSelection::order(engine.registry) == RecipeSelection::candidates(engine.registry, false, {}),
          "The recipes' kept order differs from their sort");
    }
    return false;
  }
  const RecipeDefinition* chosen = walk(engine, *build, materials_seen);
  if (!materials_seen) {
    unready[next_unready] = {Unready::owned_of(*build), engine.registry.serial.value(),
                             state.battle.is_active(), state.recipe_reservations};
    next_unready = (next_unready + 1) % unready.size();
  }
  return chosen && combine(engine, *chosen);
}

void RecipeCombiner::reserve(GameEngine& engine, Id recipe_id) {
  WF_CHECK(engine.registry.find_as<RecipeDefinition>(recipe_id) != nullptr, "Not a recipe: %s",
           recipe_id.str());
  std::vector<Id>& reservations = engine.state.recipe_reservations;
  if (std::find(reservations.begin(), reservations.end(), recipe_id) == reservations.end())
    reservations.push_back(recipe_id);
}

bool RecipeCombiner::combine(GameEngine& engine, const RecipeDefinition& recipe) {
  if (holds_product(engine, recipe)) return false;
  std::vector<InstanceRef> materials;
  Array records;
  for (Id material : recipe.materials) {
    const ContentDefinition* definition = engine.registry.find(material);
    WF_CHECK(definition && definition->can_consume_into(recipe.product_id),
             "Material cannot be consumed into this product");
    InstanceRef instance = engine.state.find_owned(PLAYER, material);
    WF_CHECK(instance != nullptr, "The player owns no %s to combine", material.str());
    records.push_back(instance->to_record());
    materials.push_back(std::move(instance));
  }
  const WorldContext context = world_context(engine);
  EffectRef acquisition = RuleEffect::acquire(recipe.product_id);
  acquisition->actor_id = PLAYER;
  acquisition->parameters = recipe.product_parameters(records, context);
  EffectList after = recipe.after_combine(records, context);

  for (const InstanceRef& material : materials) ContentExecutor::detach(engine, *material);
  const InstanceRef product = ContentExecutor::acquire(engine, acquisition, false, false);
  WF_CHECK(product != nullptr, "The combination of %s made no %s", recipe.id.str(), recipe.product_id.str());
  engine.rebuild();
  LuckRules::prepare_luck_values(engine, *product);
  engine.rebuild();
  const ContentDefinition& made = *engine.registry.find(recipe.product_id);
  EffectList acquired = made.on_acquired(engine.context(*product));
  GameEngine::assign_origin(acquired, product->uid, PLAYER, {});

  EffectList facts;
  for (const InstanceRef& material : materials)
    facts.push_back(
        fact(GameFact::REMOVED,
             Dict{{"id", material->definition_id}, {"uid", material->uid}, {"reason", "combination"}}));
  facts.push_back(fact(GameFact::ACQUIRED, Dict{{"id", made.id},
                                                {"kind", static_cast<int64_t>(made.kind)},
                                                {"uid", product->uid},
                                                {"actor_id", PLAYER},
                                                {"quantity", 1}}));
  facts.push_back(fact(GameFact::COMBINED, Dict{{"recipe_id", recipe.id}, {"product_id", made.id}}));
  GameEngine::assign_origin(facts, "", PLAYER, {});
  drop_reservation(engine, recipe.id);
  GameEngine::assign_origin(after, product->uid, PLAYER, {});
  engine.enqueue(facts);
  engine.enqueue(after);
  engine.enqueue(acquired);
  return true;
}

void register_recipe_rules(EngineRules& rules) {
  rules.dispatch.set(RuleEffect::Kind::RESERVE_RECIPE, [](GameEngine& engine, const EffectRef& effect) {
    if (!engine.registry.find(effect->definition_id))
      return engine.pass_over("A reservation of unknown content: " + effect->definition_id.str());
    RecipeCombiner::reserve(engine, effect->definition_id);
  });
  rules.settle_chain.set(SettleChain::Step::RECIPES, RecipeCombiner::settle);
}

}  // namespace wf
