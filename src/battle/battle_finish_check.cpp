/*
 * Tests whether a battle is decided and, if so, marks it ENDED with its outcome. The next form
 * comes first, then owed damage, which pushes a fresh check and stops this pass, and only then the
 * outcome. It starts no death action and hands nothing out.
 */
#include "battle/battle_finish_check.h"

#include "battle/battle_start.h"
#include "battle/damage_debt.h"
#include "engine/game_engine.h"
#include "model/definitions/enemy_definition.h"
#include "platform/check.h"

namespace wf {
namespace {

const Id PLAYER("player");
const Id ENEMY("enemy");

// An actor that is not in the state counts as dead here, unlike in BattleEnd: a living player
// without an enemy gets a VICTORY.
bool alive(const GameEngine& engine, Id actor_id) {
  const ActorState* actor = engine.state.find_actor(actor_id);
  return actor != nullptr && actor->alive;
}

}  // namespace

bool BattleFinishCheck::finish_if_needed(GameEngine& engine, bool allow_phase_change) {
  BattleState& battle = engine.state.battle;
  if (!battle.is_active()) return true;
  const bool player_alive = alive(engine, PLAYER);
  const bool enemy_alive = alive(engine, ENEMY);
  if (player_alive && enemy_alive && battle.subdued_actor.empty() && battle.departing_actor.empty())
    return false;
  const ActorState* enemy = engine.state.find_actor(ENEMY);
  // A missing enemy has no form to follow it, so it falls through to the end.
  if (!enemy_alive && player_alive && enemy != nullptr) {
    const auto* form = engine.registry.find_as<EnemyDefinition>(enemy->definition_id);
    if (form != nullptr && !form->next_phase_id.empty()) {
      if (allow_phase_change) BattleStart::next_phase(engine, form->next_phase_id);
      return true;
    }
  }
  // Damage still owed may kill, revive or spare an actor before the end is decided.
  if (DamageDebt::has_due(engine, GameClock::Unit::BATTLE)) {
    // Pushed before the settlement so that it runs afterwards and judges by the hit points that
    // are left.
    engine.push_task([&engine] { finish_if_needed(engine); });
    DamageDebt::settle(engine, GameClock::Unit::BATTLE);
    return true;
  }
  battle.phase = BattleState::Phase::ENDED;
  battle.outcome = decide_outcome(engine);
  engine.rebuild();
  return true;
}

BattleOutcome BattleFinishCheck::decide_outcome(const GameEngine& engine) {
  const BattleState& battle = engine.state.battle;
  if (!alive(engine, PLAYER) || battle.subdued_actor == PLAYER) return BattleOutcome::DEFEAT;
  if (!alive(engine, ENEMY) || battle.subdued_actor == ENEMY) return BattleOutcome::VICTORY;
  WF_CHECK(!battle.departing_actor.empty(), "An outcome needs a dead, subdued or departing actor");
  return battle.departing_actor == PLAYER ? BattleOutcome::ESCAPED : BattleOutcome::ENEMY_ESCAPED;
}

}  // namespace wf
