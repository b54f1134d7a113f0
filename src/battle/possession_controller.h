// Possession: a character that possesses bodies starts as a soul and takes
// over the bodies of the enemies it kills. After a won battle with a dead
// enemy the body is on offer ("body"); accepting installs the body's core
// stats, level and slots, optionally keeping one old body action ("imprint",
// "body_imprint"); refusing keeps the current body and, with the character's
// possession talent, raises its scorn bonus. All state lives in the battle
// (pending_body, choosing_imprint), the player (body_id, stat sheet) and the
// progress of the talent and of the character's own instance.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/game_state.h"
#include "platform/err.h"
#include "platform/id.h"
#include "platform/value.h"
#include "stats/stat_sheet.h"

namespace wf {

class ActorState;
class EnemyDefinition;
class GameEngine;
struct EngineRules;

class PossessionController {
 public:
  static constexpr int64_t SCORN_BONUS_PER_LEVEL = 10;
  static constexpr double ARROGANCE_GROWTH = 1.2;
  static constexpr double PRIMARY_CARRYOVER = 0.6;
  // The base stats that a body replaces, in this order.
  static const std::array<Id, 7>& body_stats();
  // The possession talent's two description lines, with the figures above.
  static std::vector<std::string> talent_description();

  // Called by the battle end when the player won and the enemy died: puts the
  // body of that form on offer when it is possessable and the run's character
  // possesses bodies; otherwise nothing.
  static void offer(GameEngine& engine, const EnemyDefinition& body);
  static bool has_pending(const GameEngine& engine);
  // The player's owned instance of the character's possession talent; null when none.
  static InstanceRef talent(const GameEngine& engine);

  // The "body" command: accept or refuse the offer.
  static Err choose(GameEngine& engine, bool accept);
  // The "body_imprint" command: the old body's action to keep.
  static Err choose_imprint(GameEngine& engine, Id action);
  // The settle step: takes the body at once in an encounter that possesses on victory.
  static bool settle(GameEngine& engine);
  // A revival that discards the body returns the soul form; source_uid names
  // the instance that proposed the revival and must exist.
  static void release_body(GameEngine& engine, ActorState& actor, const std::string& source_uid);

  // Writes the body into the player of state; the caller rebuilds.
  static void install(GameState& state, const EnemyDefinition& body, ContentInstance* source,
                      const StatSheet& previous);
  // The player's sheet in the body, assembled on a copy of the run.
  static StatSheet preview_build(const GameEngine& engine, const EnemyDefinition& body);
  static int64_t talent_slots(int64_t level);
  static int64_t inventory_slots(int64_t level);
  // The offer for the interface; empty when none is pending.
  static Dict view(const GameEngine& engine);

  // The actions of the current body that the player does not hold permanently.
  static std::vector<Id> imprint_choices(const GameEngine& engine);
  static bool fits_body(const GameEngine& engine, const StatSheet& sheet);
};

void register_possession_rules(EngineRules& rules);

}  // namespace wf
