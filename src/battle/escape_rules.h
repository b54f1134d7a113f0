// Fleeing instead of spinning: a luck check whose base chance grows with the
// player's level over the enemy's. Success makes the player depart, which ends
// the battle as an escape; failure ends the player's chain. Impossible against
// a stage boss and where the encounter forbids escape or the player's forced
// departure (a successful roll could not move the player there).
#pragma once

#include "platform/err.h"
#include "platform/value.h"

namespace wf {

class GameEngine;

class EscapeRules {
 public:
  // Whatever the base, the check succeeds at least this often.
  static constexpr double MIN_PERCENT = 5.0;

  static bool can_attempt(const GameEngine& engine);
  // "allowed", "available", "level_difference", "luck", "extra_percent",
  // "base_percent", "probability"; empty outside an active battle.
  static Dict describe(GameEngine& engine);
  // The description without "probability", computed without a preview.
  static Dict chances(const GameEngine& engine);
  // The "escape" command: unavailable unless an attempt can be made now.
  static Err request(GameEngine& engine);
  // Tasks: the luck check, then its consequence.
  static void attempt(GameEngine& engine);
  static void resolve_attempt(GameEngine& engine, bool success);
};

}  // namespace wf
