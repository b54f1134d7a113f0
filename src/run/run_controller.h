// Starts a run for a chosen character, tells whether the run is over, gives
// the character's beast form, and keeps the rival-related talent in place,
// granted by a settle step and restored directly when a checkpoint is loaded.
#pragma once

#include "model/records/rule_effect.h"
#include "platform/err.h"
#include "platform/id.h"

namespace wf {

class CharacterDefinition;
class ContentRegistry;
class GameEngine;

class RunController {
 public:
  // The command "start": checks everything before it starts the command, so a
  // refused start changes nothing.
  static Err start(GameEngine& engine, Id character_id, Id opening_talent = Id());
  // The character's acquisition, then its starting actions, then its items.
  static EffectList starting_effects(const CharacterDefinition& character, const ContentRegistry& registry);
  // The task that runs after the starting effects: courtyard, draw chances,
  // loadout, full hit points and mana, the first region, the opening event
  // and the opening draw.
  static void finish_start(GameEngine& engine, const CharacterDefinition& character);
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
