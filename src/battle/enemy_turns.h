// The enemy's turn after the player's chain: a number of acts from its stat
// "turn_action_count" (clamped to [1, 128]) plus the extra acts granted
// meanwhile, each executing the action it announced (its intent), then the end
// of the round. In a duel the rival spins a wheel of its own actions at every
// act instead of announcing one.
#pragma once

#include <cstdint>

#include "model/records/rule_effect.h"
#include "model/values/count_map.h"
#include "platform/id.h"

namespace wf {

class ActionExecution;
class GameEngine;

class EnemyTurns {
 public:
  // In the rival's own run an enemy still alive at the end of this round is executed.
  static constexpr int64_t RIVAL_ROUND_LIMIT = 100;
  // In any other run a battle still undecided at the end of this round is
  // lost: the player's life is taken. Past the longest fights that end by
  // themselves (a slow win over the hourglass takes some four hundred
  // rounds), it ends those that never would, where neither side can bring
  // the other down and no escape is allowed.
  static constexpr int64_t ROUND_LIMIT = 450;

  // The enemy's turn: in a duel the rival's recovery items come first.
  static void enemy_action(GameEngine& engine);
  static void begin_enemy_turn(GameEngine& engine);
  // Chooses the announced action: the best ready one or the definition's
  // choice, a running wind-up first, the first ready action when the choice is
  // cooling down. Nothing in a duel.
  static void update_enemy_intent(GameEngine& engine);

 private:
  static void start_enemy_actions(GameEngine& engine);
  static void enemy_act(GameEngine& engine, int64_t remaining);
  static void after_enemy_act(GameEngine& engine, const EffectRef& cause,
                              const std::shared_ptr<ActionExecution>& execution, int64_t remaining,
                              const CountMap& cooldowns_before, const CountMap& revisions_before, Id landing);
  static void next_enemy_act(GameEngine& engine, int64_t remaining);
  static void end_enemy_turn(GameEngine& engine);
  // The round limit's execution of the actor, by its opponent.
  static void execute_at_limit(GameEngine& engine, Id target, Id executor);
};

}  // namespace wf
