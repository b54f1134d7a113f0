/*
 * Reads and marks the battle record for others: it tells whether a battle is a boss battle, notes
 * a departure, and takes the spin command to the wheel. A departure ends nothing by itself; the
 * next finish check finds the noted actor and closes the battle. A spin is first checked, then
 * pushed as a task, so a refused command leaves no task behind.
 */
#include "battle/battle_controller.h"

#include "battle/action_cooldowns.h"
#include "battle/action_executor.h"
#include "battle/action_metrics.h"
#include "battle/wheel_draw.h"
#include "battle/wheel_landing.h"
#include "battle/wheel_system.h"
#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/enemy_definition.h"
#include "platform/check.h"
#include "run/reward_controller.h"

namespace wf {
namespace {

using names::ENEMY;
using names::PLAYER;
// Keys of the queries, facts and reads made here, interned once.
using names::SPIN;

}  // namespace

// Null also when the encounter id names no enemy definition, so callers must test the answer.
const EnemyDefinition* BattleController::encounter_definition(const GameEngine& engine) {
  const ActorState* enemy = engine.state.find_actor(ENEMY);
  if (enemy == nullptr) return nullptr;
  const auto* current = engine.registry.find_as<EnemyDefinition>(enemy->definition_id);
  if (current == nullptr || current->encounter_id.empty()) return current;
  return engine.registry.find_as<EnemyDefinition>(current->encounter_id);
}

// The rank is the encounter's, not the current form's: a form of lower rank whose encounter is of
// rank BOSS still counts.
bool BattleController::is_boss_battle(const GameEngine& engine) {
  if (engine.state.battle.is_stage_boss) return true;
  const EnemyDefinition* encounter = encounter_definition(engine);
  return encounter != nullptr && encounter->rank == EnemyDefinition::Rank::BOSS;
}

void BattleController::depart(GameEngine& engine, Id actor_id, bool advance_stage, double reward_share) {
  BattleState& battle = engine.state.battle;
  WF_CHECK(battle.is_active(), "Departure outside an active battle: %s", actor_id.str());
  WF_CHECK(actor_id == PLAYER || actor_id == ENEMY, "Departure of an unknown actor: %s", actor_id.str());
  const bool player = actor_id == PLAYER;
  if (player && !battle.encounter.allow_forced_player_escape) return;
  battle.departing_actor = actor_id;
  // Set only when the player leaves a stage boss and the caller asked to advance; an enemy's
  // departure clears it and the reward share.
  battle.fled_stage_boss = advance_stage && battle.is_stage_boss && player;
  battle.escape_reward_factor = player ? reward_share : 0.0;
}

Err BattleController::request_spin(GameEngine& engine) {
  const BattleState& battle = engine.state.battle;
  if (RewardController::has_pending(engine) || battle.phase != BattleState::Phase::READY ||
      battle.rival_awaiting_start)
    return Err::UNAVAILABLE;
  if (Err code = engine.start_command(SPIN); code != Err::OK) return code;
  engine.push_task([&engine] { WheelSystem::spin(engine); });
  return Err::OK;
}

// One weight per loadout entry, so index i of the answer belongs to entry i; an action listed
// twice gets two weights.
std::vector<double> BattleController::wheel_weights(GameEngine& engine) {
  std::vector<double> weights;
  weights.reserve(engine.state.loadout.size());
  for (Id id : engine.state.loadout) {
    const auto* action = engine.registry.find_as<ActionDefinition>(id);
    WF_CHECK(action != nullptr, "Unknown action on the wheel: %s", id.str());
    weights.push_back(ActionMetrics::weight(engine, *action));
  }
  return WheelDraw::finite_weights(std::move(weights));
}

void BattleController::resolve_draw(GameEngine& engine, const Dict& draw,
                                    std::function<void(const EffectRef&)> completed) {
  WheelLanding::resolve(engine, draw, std::move(completed));
}

}  // namespace wf
