// The battle flow's operations on the battle record. So far only what the life
// rules need of it: whether the battle is a boss battle, and an actor's
// departure, which the next finish check turns into the battle's end.
#pragma once

#include <functional>
#include <vector>

#include "model/records/rule_effect.h"
#include "platform/err.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class EnemyDefinition;
class GameEngine;

class BattleController {
 public:
  // The enemy actor's current definition, or the one its encounter id names;
  // null without an enemy definition.
  static const EnemyDefinition* encounter_definition(const GameEngine& engine);
  // A stage boss, or an encounter of rank BOSS.
  static bool is_boss_battle(const GameEngine& engine);
  // Only in an active battle and for "player" or "enemy". A player departure
  // that the encounter does not allow is silently refused.
  static void depart(GameEngine& engine, Id actor_id, bool advance_stage = false, double reward_share = 0.0);

  // The spin command: refused unless the chain waits at READY with nothing
  // pending and no duel waiting for its start.
  static Err request_spin(GameEngine& engine);
  // The wheel's weights, in loadout order, made finite.
  static std::vector<double> wheel_weights(GameEngine& engine);
  // One landing of the player's spin (WheelLanding): executes the landed
  // action or idles with its reason, then ends the landing and calls
  // `completed` with its cause.
  static void resolve_draw(GameEngine& engine, const Dict& draw,
                           std::function<void(const EffectRef&)> completed);
  // After a spin's last landing: the chain ends when its end was asked for or
  // its limit reached; otherwise a continuation roll, or a guarantee, keeps it
  // open at READY, and a failed roll ends it. Defined in player_chain.cpp.
  static void continue_chain(GameEngine& engine, const EffectRef& cause);
  // Closes the player's chain (leftover guarantees are lost), ticks the CHAIN
  // statuses and hands over to the enemy's turn.
  static void end_player_chain(GameEngine& engine, const EffectRef& cause);
};

}  // namespace wf
