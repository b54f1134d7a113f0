/*
 * Picks a ready recipe and swaps its materials for the product. The settle chain calls settle,
 * which chooses at most one recipe and hands it to combine; the effect dispatch calls reserve.
 * Both paths share the reservation list in the game state: reserve adds to it, settle and combine
 * take from it. A small per-thread cache remembers which recipes have their materials, and with
 * verify_holdings set settle checks its shortcuts against the full computation.
 */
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
#include "model/definitions/content_registry.h"
#include "model/definitions/recipe_definition.h"
#include "model/definitions/recipe_selection.h"
#include "model/records/build_snapshot.h"
#include "model/records/game_fact.h"
#include "platform/check.h"

namespace wf {
namespace {

using names::PLAYER;

// Looks at owner and definition alone, so an instance counts whatever other state it is in.
bool holds_product(const GameEngine& engine, const RecipeDefinition& recipe) {
  return std::any_of(engine.state.instances.begin(), engine.state.instances.end(),
                     [&](const InstanceRef& held) {
                       return held->owner_id == PLAYER && held->definition_id == recipe.product_id;
                     });
}

// Removes every entry with this id; an id that is not reserved changes nothing, so combine can
// call it for any recipe.
void drop_reservation(GameEngine& engine, Id recipe_id) {
  std::vector<Id>& reservations = engine.state.recipe_reservations;
  reservations.erase(std::remove(reservations.begin(), reservations.end(), recipe_id), reservations.end());
}

EffectRef fact(Id kind, Dict data) {
  return RuleEffect::publish(std::make_shared<GameFact>(kind, std::move(data)));
}

// Of the registry's recipes, those whose materials and required talents a
// build owns, in the recipes' order. Asked of the build's owned ids alone, so
// the same ids (a battle's rebuilds and the settles between commands mostly
// keep them) find the same recipes.
struct OwnedMaterials {
  // Counts are not kept: owning a second copy of an id leaves the entry valid, while a new, lost
  // or reordered id makes it a miss.
  std::vector<Id> owned;  // the build's ids, in its order
  // The pointers in ready belong to one registry's recipes, so an entry answers only for the
  // registry with this serial.
  uint64_t registry = 0;
  std::vector<const RecipeDefinition*> ready;

  // The sizes are compared first, which keeps the index into entries within range in the loop.
  bool holds(const BuildSnapshot& build, const ContentRegistry& registry_now) const {
    const auto& entries = build.id_counts.entries();
    if (registry != registry_now.serial.value() || entries.size() != owned.size()) return false;
    for (size_t i = 0; i < owned.size(); ++i)
      if (entries[i].first != owned[i]) return false;
    return true;
  }
  // Compares addresses, so the recipe passed in must be the very object listed by the registry's
  // order, not a copy.
  bool has(const RecipeDefinition& recipe) const {
    return std::find(ready.begin(), ready.end(), &recipe) != ready.end();
  }
};

// A few, for the engines a thread runs by turns (a run and its rival's).
const OwnedMaterials& owned_materials(const BuildSnapshot& build, const ContentRegistry& registry) {
  // Slots are refilled in turn, 0, 1, 2, 3, then 0 again, so a fifth distinct build replaces the
  // first. The returned reference points into this array: its content holds until later misses on
  // the same thread come round to that slot.
  thread_local std::array<OwnedMaterials, 4> kept;
  thread_local size_t next = 0;
  for (const OwnedMaterials& entry : kept)
    if (entry.holds(build, registry)) return entry;
  OwnedMaterials& made = kept[next];
  next = (next + 1) % kept.size();
  made.registry = registry.serial.value();
  made.owned.clear();
  for (const auto& [id, count] : build.id_counts) made.owned.push_back(id);
  made.ready.clear();
  // Walking the recipes in their kept order leaves ready in priority order too, which settle
  // relies on when it takes the first match.
  for (const RecipeDefinition* recipe : *RecipeSelection::order(registry))
    if (recipe->materials_ready(build, false, registry)) made.ready.push_back(recipe);
  return made;
}

}  // namespace

// Chooses in one of two ways. Outside battle with nothing reserved, the first combinable entry of
// the cached list wins; otherwise RecipeSelection walks the registry's recipes and also reports
// the reservations that are lost.
bool RecipeCombiner::settle(GameEngine& engine) {
  GameState& state = engine.state;
  // In battle only reserved recipes are candidates: with none reserved there
  // is nothing to choose and no reservation to lose.
  if (state.battle.is_active() && state.recipe_reservations.empty()) return false;
  if (!state.player().alive) return false;
  const auto build = engine.build(PLAYER);
  if (!build) return false;
  const OwnedMaterials& materials = owned_materials(*build, engine.registry);
  // While this is set, the early return for empty materials is not taken and both ways of choosing
  // run, so that their results can be compared.
  const bool verify = GameState::verify_holdings;
  if (verify)
    WF_CHECK(
        *RecipeSelection::order(engine.registry) == RecipeSelection::candidates(engine.registry, false, {}),
        "The recipes' kept order differs from their sort");
  // Without a recipe's materials, only a reservation would be lost, and there is none.
  if (materials.ready.empty() && state.recipe_reservations.empty() && !verify) return false;
  // Holdings are scanned only for a recipe whose materials are all there.
  auto combinable = [&](const RecipeDefinition& recipe) {
    const bool owned = materials.has(recipe);
    WF_CHECK(!verify || owned == recipe.materials_ready(*build, false, engine.registry),
             "The kept materials of %s differ from the build's", recipe.id.str());
    return owned && !holds_product(engine, recipe) && recipe.eligible(world_context(engine));
  };
  // With nothing reserved no reservation can be lost and only a recipe whose
  // materials are owned can combine: those alone are asked, in the same order.
  const bool unreserved = !state.battle.is_active() && state.recipe_reservations.empty();
  const RecipeDefinition* chosen = nullptr;
  // A recipe that needs a reservation is skipped because this branch runs only while the
  // reservation list is empty.
  if (unreserved)
    for (const RecipeDefinition* recipe : materials.ready)
      if (!recipe->reservation_required && combinable(*recipe)) {
        chosen = recipe;
        break;
      }
  if (!unreserved || verify) {
    const RecipeSelection selection = RecipeSelection::choose(
        engine.registry, state.battle.is_active(), state.recipe_reservations, combinable);
    WF_CHECK(!unreserved || selection.recipe == chosen, "The owned materials' recipes chose %s, the walk %s",
             chosen ? chosen->id.str() : "none", selection.recipe ? selection.recipe->id.str() : "none");
    // Lost reservations go even when no recipe was chosen, so a pass that returns false can still
    // have changed the list.
    for (Id lost : selection.lost_reservations) drop_reservation(engine, lost);
    chosen = selection.recipe;
  }
  return chosen && combine(engine, *chosen);
}

// Reserving the same recipe twice adds no second entry.
void RecipeCombiner::reserve(GameEngine& engine, Id recipe_id) {
  WF_CHECK(engine.registry.find_as<RecipeDefinition>(recipe_id) != nullptr, "Not a recipe: %s",
           recipe_id.str());
  std::vector<Id>& reservations = engine.state.recipe_reservations;
  if (std::find(reservations.begin(), reservations.end(), recipe_id) == reservations.end())
    reservations.push_back(recipe_id);
}

// Works in two halves. Up to the detaching loop it only checks and gathers, so a held product or a
// missing material is noticed while the player still owns everything; after that the swap is
// carried out and reported.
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
  // The product's parameters and the follow-up effects are both worked out before anything is
  // detached, so they can depend on the materials' records and on a world where the materials are
  // still held.
  const WorldContext context = world_context(engine);
  EffectRef acquisition = RuleEffect::acquire(recipe.product_id);
  acquisition->actor_id = PLAYER;
  acquisition->parameters = recipe.product_parameters(records, context);
  EffectList after = recipe.after_combine(records, context);

  // The references in materials outlive the detaching, because the REMOVED facts below still read
  // each material's id and uid.
  for (const InstanceRef& material : materials) ContentExecutor::detach(engine, *material);
  const InstanceRef product = ContentExecutor::acquire(engine, acquisition, false, false);
  WF_CHECK(product != nullptr, "The combination of %s made no %s", recipe.id.str(), recipe.product_id.str());
  // The first rebuild takes in the swap before the luck values are prepared. The second follows
  // that preparation, so on_acquired is asked with a context from an up-to-date build.
  engine.rebuild();
  LuckRules::prepare_luck_values(engine, *product);
  engine.rebuild();
  const ContentDefinition& made = *engine.registry.find(recipe.product_id);
  EffectList acquired = made.on_acquired(engine.context(*product));
  GameEngine::assign_origin(acquired, product->uid, PLAYER, {});

  // Two materials give four facts: two REMOVED, one ACQUIRED and one COMBINED. They carry an empty
  // source uid, whereas the effects in after and acquired name the product as their source.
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
  // A reservation is used up by its combination; left in place, it would still be listed at the
  // next settle pass.
  drop_reservation(engine, recipe.id);
  GameEngine::assign_origin(after, product->uid, PLAYER, {});
  engine.enqueue(facts);
  engine.enqueue(after);
  engine.enqueue(acquired);
  return true;
}

void register_recipe_rules(EngineRules& rules) {
  // An id the registry does not know is passed over with a message, so it does not reach the check
  // in reserve.
  rules.dispatch.set(RuleEffect::Kind::RESERVE_RECIPE, [](GameEngine& engine, const EffectRef& effect) {
    if (!engine.registry.find(effect->definition_id))
      return engine.pass_over("A reservation of unknown content: " + effect->definition_id.str());
    RecipeCombiner::reserve(engine, effect->definition_id);
  });
  rules.settle_chain.set(SettleChain::Step::RECIPES, RecipeCombiner::settle);
}

}  // namespace wf
