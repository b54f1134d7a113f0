// The player's chain of spins after its last landing, and the round around it:
// the chain goes on (a continuation roll, or a guaranteed continuation) or
// ends and hands over to the enemy's turn, whose end starts the next round.
// The decisions themselves are BattleController's continue_chain and
// end_player_chain, defined with these.
#pragma once

#include "platform/id.h"

namespace wf {

class GameEngine;

class PlayerChain {
 public:
  // The end of a round: per-round cooldowns tick for both sides, the round
  // and CHAIN clock advance, the saved guarantees join the new chain, and the
  // chain opens again at READY.
  static void next_round(GameEngine& engine);
  // The actor's "hp_regeneration" and "mp_regeneration" after its landing or act.
  static void regenerate_after_spin(GameEngine& engine, Id actor_id);
};

}  // namespace wf
