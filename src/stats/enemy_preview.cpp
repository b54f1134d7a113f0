/*
 * Builds a copy of the run in which the ENEMY actor is made anew from a definition, and reads its
 * stats there. The actor and its instances go in first, then the holdings are renewed and the
 * sheet is assembled; hit points and mana come last because they are read from the finished sheet.
 */
#include "stats/enemy_preview.h"

#include <algorithm>

#include "battle/item_loans.h"
#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "engine/state_copier.h"
#include "model/definitions/enemy_definition.h"
#include "platform/check.h"
#include "stats/attribute_transfer.h"
#include "stats/stat_assembler.h"

namespace wf {
namespace {

using names::ENEMY;

}  // namespace

GameState EnemyPreview::project(const GameState& source, const ContentRegistry& registry, Id enemy_id) {
  const auto* definition = registry.find_as<EnemyDefinition>(enemy_id);
  WF_CHECK(definition != nullptr, "Unknown enemy to preview: %s", enemy_id.str());
  GameState copy = StateCopier::copy(source);
  ItemLoans::restore_all_in(copy);
  // Whatever an earlier or running battle left to the enemy would otherwise count beside the new
  // instances.
  std::erase_if(copy.instances.edit(), [](const InstanceRef& instance) { return instance->owner_id == ENEMY; });
  copy.battle = BattleState();
  // Active, so that battle-only sources count.
  copy.battle.phase = BattleState::Phase::RESOLVING;

  ActorState enemy(ENEMY);
  enemy.definition_id = enemy_id;
  enemy.stats.base = definition->base_stats;
  enemy.actions = definition->actions;
  enemy.passive_actions = definition->passive_actions;
  // Runs after the definition's base stats are set, so that copied values can replace them, and
  // before the assembly that reads the base.
  AttributeTransfer::initialize(copy, *definition, enemy);
  copy.set_actor(std::move(enemy));

  // The definition itself gets an instance too, beside one for each action and passive action.
  std::vector<Id> owned = {enemy_id};
  owned.insert(owned.end(), definition->actions.begin(), definition->actions.end());
  owned.insert(owned.end(), definition->passive_actions.begin(), definition->passive_actions.end());
  for (Id id : owned) copy.instances.push_back(copy.make_numbered(id, ENEMY));
  copy.renew_holdings();

  StatAssembler::rebuild(copy, registry, GameEngine::build_input(copy, registry, ENEMY));
  ActorState& assembled = copy.actor(ENEMY);
  assembled.hp = assembled.stats.value("hp_max");
  assembled.mp = assembled.stats.value("mp_max");
  assembled.initialized = true;
  return copy;
}

// Each call copies the run and assembles the enemy again, so a caller that needs more than the
// stats should keep one projected state.
StatMap EnemyPreview::stats(const GameEngine& engine, Id enemy_id) {
  return project(engine.state, engine.registry, enemy_id).actor(ENEMY).stats.snapshot();
}

}  // namespace wf
