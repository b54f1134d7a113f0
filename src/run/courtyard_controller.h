// The courtyard: a tower of floors, each guarded by one enemy, that the player
// may challenge between journey steps once the bell is owned. The preview is
// opened and left by command, a fight queues the next floor's battle, and the
// settle step clears the floor after a won battle and packs its rewards as
// battle rewards. Commands check everything before anything changes.
#pragma once

#include <cstdint>

#include "model/records/rule_effect.h"
#include "platform/err.h"
#include "platform/value.h"

namespace wf {

class CourtyardDefinition;
class GameEngine;
struct EngineRules;

class CourtyardController {
 public:
  // The run's courtyard definition; null when the run has none.
  static const CourtyardDefinition* definition(const GameEngine& engine);
  static int64_t total_floors(const GameEngine& engine);

  // The journey is free for the courtyard: travelling in an expedition region,
  // alive, no event, battle, shown draw or reward in the way.
  static bool idle(const GameEngine& engine);
  static bool can_open(const GameEngine& engine);
  // A floor is left and the step's entry allows a fight.
  static bool floor_available(const GameEngine& engine);
  static bool can_challenge(const GameEngine& engine);

  // The commands "courtyard_open", "courtyard_leave" and "courtyard_fight".
  static Err open(GameEngine& engine);
  static Err close(GameEngine& engine);
  static Err challenge(GameEngine& engine);

  // Settle step: ends the challenge once its battle has ended; a win clears the floor.
  static bool settle(GameEngine& engine);
  // BELL_OWNERSHIP (its `equipped` flag); losing the bell closes the preview.
  static void set_bell_owned(GameEngine& engine, bool owned);
  // COURTYARD_PROGRESS (its count) and a won floor: owns the bell and clears
  // every floor up to the target, packing each floor's rewards in order.
  static void progress(GameEngine& engine, int64_t target_floor);

  // The "courtyard" part of the engine view.
  static Dict view(GameEngine& engine);
};

// Registers BELL_OWNERSHIP, COURTYARD_PROGRESS and the settle step COURTYARD.
void register_courtyard_rules(EngineRules& rules);

}  // namespace wf
