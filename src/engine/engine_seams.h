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

#include "engine/execution_frame.h"
#include "engine/view_seams.h"
#include "model/records/game_fact.h"
#include "model/records/luck_result.h"
#include "model/records/rule_adjustment.h"
#include "model/records/rule_effect.h"
#include "model/values/game_clock.h"
#include "platform/err.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class ActionDefinition;
class ActionExecution;
class ActorState;
class BuildInputs;
class ContentInstance;
class ItemUse;
class BuildSnapshot;
struct PreparedBuild;
class GameEngine;
class ItemUse;
class RivalSimulator;

struct EngineSeams {
  // What is left, by the code that fills it (with its subsystem's number).
  // Set already by code that stands (call it directly, then delete):
  //   assemble_stats                               stats: stat assembly (3)
  //   sync_grants, scale_outcome, evaluate_luck,
  //   prepare_luck_values, next_level_requirement  engine (2)
  //   check_loadout, set_equipped, set_loadout,
  //   action_capacity, action_weight               battle: loadout (4)
  //   read_execution                               battle: action execution (4)
  //   sync_statuses                                status rules (5)
  //   offer_reward, receive_rewards                run flow: rewards (6)
  //   equip_adjustments,
  //   free_inventory_slots                         run flow: inventory rules (6)
  //   restore_rival_talent                         run flow: run controller (6)
  // Stand-ins set until their code lands:
  //   attach_item_use                              run flow: item use (6)
  // Unset, answering their defaults:
  //   request_battle, request_spin, extra_spin     battle flow and the wheel (4)
  //   capture_reward_summary                       battle: battle end (4)
  //   preview_action                               battle: action preview (4)
  //   body_offer_open                              battle: possession (4)
  //   use_claimed_reward                           run flow: item use (6)
  //   retrace_capacity                             run flow: retrace (6)
  //   rival_story_count, make_rival_simulator      rival (18)

  // Stat assembly (StatAssembler::rebuild): recomputes the actor's sheet from
  // its active sources and answers its new build, recording what the hooks
  // read into the inputs' containers; from the prepared build when one is
  // given (taking it over). Default: none, and a rebuild stops.
  std::function<std::shared_ptr<BuildSnapshot>(GameEngine&, Id actor, BuildInputs& inputs,
                                               PreparedBuild* prepared)>
      assemble_stats;
  // Status sync (StatusRules::sync): true when it removed a status. Default: removes none.
  std::function<bool(GameEngine&)> sync_statuses;
  // Granted action sync (ActionGrantSync::sync). Default: no change.
  std::function<bool(GameEngine&)> sync_grants;
  // The record of the player's loadout check (LoadoutPlanner::current). Default: an empty valid check.
  std::function<Value(GameEngine&)> check_loadout;

  // The run-flow operations that the content operations call
  // (RewardController::offer and receive_available,
  // InventoryRules::equip_adjustments, ItemUse::attach) and the first roll of a
  // new source's luck values (LuckRules::prepare_luck_values, set with the
  // luck rules). Defaults, set with the content operations: the stand-ins of
  // RunFlowStandIns.
  std::function<void(GameEngine&, const EffectRef& effect)> offer_reward;
  std::function<void(GameEngine&)> receive_rewards;
  std::function<RuleAdjustments(GameEngine&, const ContentInstance& item)> equip_adjustments;
  std::function<void(const std::shared_ptr<ItemUse>& use, const EffectList& effects)> attach_item_use;
  // The use at once of a pending reward of a consumable used on claim
  // (ItemUseController::use_reward). Default: none, and such a delivery stops.
  std::function<void(GameEngine&, const std::string& reward_uid)> use_claimed_reward;
  // A defeated body is offered to the player (PossessionController::has_pending). Default: never.
  std::function<bool(const GameEngine&)> body_offer_open;
  std::function<bool(GameEngine&, const ContentInstance& source)> prepare_luck_values;  // true: values stored

  // Outcome scaling in front of every handler (EffectOutcome::apply). Default: nothing.
  std::function<void(GameEngine&, const EffectRef&)> scale_outcome;
  // The luck evaluation of adjustment contexts (LuckRules). Default: none, and
  // a hook that checks luck stops with the context's message.
  std::function<LuckResult(GameEngine&, Id actor, double percent, Id key)> evaluate_luck;
  // The wheel operation behind the kind that the engine handles in part
  // (WheelSystem::extra_spin). Default: none, failing the engine.
  std::function<void(GameEngine&)> extra_spin;
  // Reads of an action execution (the action executor's records). Default:
  // none, and an execution handed to the engine stops.
  std::function<ExecutionFrame(const ActionExecution&)> read_execution;
  // The dry run of an action for an actor (ActionPreview::preview): its input
  // context and, in `paid`, the priced amounts. Default: none, and scoring an
  // action stops with a message.
  std::function<std::shared_ptr<ActionExecution>(GameEngine&, Id action, Id actor)> preview_action;

  // Values of the context snapshot and the world context that other
  // subsystems compute (InventoryRules::free_slots,
  // ExperienceRules::next_level_requirement, ActionMetrics::capacity and
  // weight, RetraceController::retrace_capacity). Defaults: 0, 0, the action's
  // base capacity, the action's weight, 0.
  std::function<int64_t(const GameEngine&)> free_inventory_slots;
  std::function<double(const GameEngine&)> next_level_requirement;
  std::function<double(const GameEngine&, const ActionDefinition&)> action_capacity;
  std::function<double(const GameEngine&, const ActionDefinition&)> action_weight;
  std::function<int64_t(const GameEngine&)> retrace_capacity;

  // The end of a cycle (RewardSummary::capture). Default: nothing.
  std::function<void(GameEngine&, const std::vector<FactRef>& facts)> capture_reward_summary;
  // A checkpoint load's repair of the rival or duel talent
  // (RunController::restore_rival_talent): true when it acquired the talent.
  std::function<bool(GameEngine&)> restore_rival_talent;
  // The number of the character's duel victory stories completed or active,
  // which a duel talent starts with (RivalRules::story_count). Default: 0.
  std::function<int64_t(const GameEngine&)> rival_story_count;
  // A fresh rival simulator for a new engine and every load. Default: none.
  std::function<std::shared_ptr<RivalSimulator>()> make_rival_simulator;

  // The engine's command forwards (BattleController::request_battle and
  // request_spin, LoadoutController::set_equipped and set_loadout). Default:
  // the unavailable code, or its text as the one loadout error.
  std::function<Err(GameEngine&, Id enemy)> request_battle;
  std::function<Err(GameEngine&)> request_spin;
  std::function<Err(GameEngine&, const std::string& uid, bool equipped)> set_equipped;
  std::function<std::vector<std::string>(GameEngine&, const std::vector<Id>& ids)> set_loadout;

  // The parts of the engine view that other subsystems compute.
  ViewSeams view;

  // The record of an empty check: valid, nothing used.
  static Value empty_loadout_check();
};

}  // namespace wf
