// The operations that the engine calls in subsystems which are not built yet,
// each a replaceable hook with a stated default. They are stand-ins: the
// subsystem that builds an operation has its callers call it directly and
// deletes the hook, so the structs only shrink.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/view_seams.h"
#include "model/records/game_fact.h"
#include "model/records/rule_effect.h"
#include "model/values/game_clock.h"
#include "platform/err.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class ActionExecution;
class ActorState;
class GameEngine;

struct EngineSeams {
  // What is left, by the code that fills it (with its subsystem's number).
  // Unset, answering their defaults:
  //   rival_story_count, rival_adopt               rival duels (18)
  //   rival_use_recovery_items                     rival duels (18)

  // The number of the character's duel victory stories completed or active,
  // which a duel talent starts with (RivalRules::story_count). Default: 0.
  std::function<int64_t(const GameEngine&)> rival_story_count;

  // A duel's enemy, spawned but not yet in the run, becomes the rival: its
  // stats, build, actions, copied content, and the battle's rival history and
  // luck values (RivalRules::adopt). Default: nothing, and the duel is fought
  // like an ordinary battle.
  std::function<void(GameEngine&, ActorState& enemy)> rival_adopt;
  // Before the rival's turn: its recovery items while it is below half its
  // hit points or mana, then the continuation (RivalRules::use_recovery_items).
  // Default: none, and the turn begins at once.
  std::function<void(GameEngine&, std::function<void()> continuation)> rival_use_recovery_items;

  // The parts of the engine view that other subsystems compute.
  ViewSeams view;

  // The record of an empty check: valid, nothing used.
  static Value empty_loadout_check();
};

}  // namespace wf
