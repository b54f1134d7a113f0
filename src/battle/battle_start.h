// How a battle begins: the "battle" and "confirm" commands queue and confirm
// the run's pending battle, the settle chain starts it, the enemy actor is
// built and given its content, its set-up hook runs, and the first turn opens
// (the player's chain, or in a duel a wait for "confirm" and an initiative
// draw). Also the enemy's next form, which only the settle chain starts.
#pragma once

#include <optional>

#include "model/records/encounter_rules.h"
#include "platform/err.h"
#include "platform/id.h"

namespace wf {

class GameEngine;
struct EngineRules;

class BattleStart {
 public:
  // The command "battle": queues a confirmed battle against the enemy.
  static Err request_battle(GameEngine& engine, Id enemy);
  // Makes the enemy the pending battle; a battle already pending or active,
  // or an id that names no enemy, is a programming error.
  static void queue_start(GameEngine& engine, Id enemy, bool confirmed = false, bool consumes_entry = true,
                          const std::optional<EncounterRules>& encounter = std::nullopt);
  // The command "confirm": opens a duel that waits for it, or confirms the pending battle.
  static Err confirm(GameEngine& engine);
  // Settle step: starts a confirmed pending battle once the equipment and the loadout allow it.
  static bool try_begin(GameEngine& engine);

  // Opening of a chain: the announcement, then floor("player_chain_spins") guarantees.
  static void start_player_chain(GameEngine& engine);
  static void add_chain_spins(GameEngine& engine);
  // The enemy's next form replaces the dead one; the rest of the battle stays.
  static void next_phase(GameEngine& engine, Id next_form_id);

 private:
  static bool blocked(const GameEngine& engine);
  static void start(GameEngine& engine, Id enemy_definition_id);
  static void spawn_enemy(GameEngine& engine, Id enemy_definition_id);
  static void grant_enemy_content(GameEngine& engine);
  static void prepare_battle(GameEngine& engine, Id previous = Id());
  static void ready_battle(GameEngine& engine);
  static void open_battle(GameEngine& engine);
  static void rival_initiative(GameEngine& engine);
  static void ready_phase(GameEngine& engine, Id previous);
};

// Registers the settle step BEGIN_BATTLE.
void register_battle_start_rules(EngineRules& rules);

}  // namespace wf
