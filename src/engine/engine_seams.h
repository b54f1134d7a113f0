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
class GameEngine;
class ItemUse;
class RivalSimulator;

struct EngineSeams {
  // What is left, by the code that fills it (with its subsystem's number).
  // Stand-ins set until their code lands:
  //   attach_item_use                              run flow: item use (6)
  // Unset, answering their defaults:
  //   request_battle                               battle flow (4)
  //   capture_reward_summary                       battle: battle end (4)
  //   preview_action                               battle: action preview (4)
  //   body_offer_open                              battle: possession (4)
  //   use_claimed_reward                           run flow: item use (6)
  //   retrace_capacity                             run flow: retrace (6)
  //   enter_location, journey_experience           run flow: journey (6)
  //   journey_advance, clear_region                run flow: journey (6)
  //   complete_run, defeat_run                     run flow: journey (6)
  //   rival_story_count, make_rival_simulator      rival (18)

  // The item-use operation that the content operations call (ItemUse::attach).
  // Default, set with the content operations: the stand-in of RunFlowStandIns.
  std::function<void(const std::shared_ptr<ItemUse>& use, const EffectList& effects)> attach_item_use;
  // The use at once of a pending reward of a consumable used on claim
  // (ItemUseController::use_reward). Default: none, and such a delivery stops.
  std::function<void(GameEngine&, const std::string& reward_uid)> use_claimed_reward;
  // A defeated body is offered to the player (PossessionController::has_pending). Default: never.
  std::function<bool(const GameEngine&)> body_offer_open;
  // The dry run of an action for an actor (ActionPreview::preview): its input
  // context and, in `paid`, the priced amounts. Default: none, and scoring an
  // action stops with a message.
  std::function<std::shared_ptr<ActionExecution>(GameEngine&, Id action, Id actor)> preview_action;

  // A value of the world context that another subsystem computes
  // (RetraceController::retrace_capacity). Default: 0.
  std::function<int64_t(const GameEngine&)> retrace_capacity;

  // What the events ask of the journey (JourneyController): an event page's
  // location, the journey experience of an event, a step taken by a choice,
  // and the end that a completed event brings. Defaults: the location and the
  // experience change nothing; a step or an end fails the engine.
  std::function<void(GameEngine&, Id location)> enter_location;
  std::function<void(GameEngine&, Id kind)> journey_experience;
  std::function<void(GameEngine&)> journey_advance;
  std::function<void(GameEngine&)> clear_region;
  std::function<void(GameEngine&)> complete_run;
  std::function<void(GameEngine&)> defeat_run;

  // The end of a cycle (RewardSummary::capture). Default: nothing.
  std::function<void(GameEngine&, const std::vector<FactRef>& facts)> capture_reward_summary;
  // The number of the character's duel victory stories completed or active,
  // which a duel talent starts with (RivalRules::story_count). Default: 0.
  std::function<int64_t(const GameEngine&)> rival_story_count;
  // A fresh rival simulator for a new engine and every load. Default: none.
  std::function<std::shared_ptr<RivalSimulator>()> make_rival_simulator;

  // The engine's command forward (BattleController::request_battle). Default:
  // the unavailable code.
  std::function<Err(GameEngine&, Id enemy)> request_battle;

  // The parts of the engine view that other subsystems compute.
  ViewSeams view;

  // The record of an empty check: valid, nothing used.
  static Value empty_loadout_check();
};

}  // namespace wf
