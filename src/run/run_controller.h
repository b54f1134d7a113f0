// The run controller's operations that the engine needs: the character's beast
// form, and the rival-related talent that the run keeps in place, granted by a
// settle step and restored directly when a checkpoint is loaded. Starting a
// run and the rest of the controller come with the run flow.
#pragma once

#include "model/records/rule_effect.h"

namespace wf {

class GameEngine;

class RunController {
 public:
  // False without a character; otherwise the character's is_beast hook for
  // the player's owned instance of it.
  static bool beast(const GameEngine& engine);
  // The acquisition of the character's rival talent (in the rival's own run)
  // or duel talent (otherwise) when the player does not hold it; null when
  // nothing is due. A talent held dormant counts as held.
  static EffectRef rival_talent_grant(const GameEngine& engine);
  // Settle step: enqueues the due grant; true when it did.
  static bool grant_rival_talent(GameEngine& engine);
  // Checkpoint load: unless the run is the rival's own or finished, acquires
  // the due talent directly (no task, rebuild, hook or fact); true when it did.
  static bool restore_rival_talent(GameEngine& engine);
  // The journey is complete or defeated, or the player is dead.
  static bool is_finished(const GameEngine& engine);
};

}  // namespace wf
