/*
 * Runs the tower from the bell to the last floor over the shared CourtyardState. Opening raises
 * previewing, a challenge turns it into challenging_floor and a queued battle, and settle takes
 * challenging_floor back once that battle has ended, handing a won floor to progress. Effects
 * reach set_bell_owned and progress without any command, even during a fight, so settle compares
 * floors before it clears one. The view asks the same predicates as the commands that open and
 * fight.
 */
#include "run/courtyard_controller.h"

#include <memory>

#include "battle/battle_start.h"
#include "content/kit/names.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "engine/world_capture.h"
#include "model/definitions/courtyard_definition.h"
#include "model/definitions/region_definition.h"
#include "model/records/game_fact.h"
#include "platform/check.h"
#include "run/reward_controller.h"

namespace wf {
namespace {

using names::PLAYER;

}  // namespace

const CourtyardDefinition* CourtyardController::definition(const GameEngine& engine) {
  const Id id = engine.state.courtyard.definition_id;
  return id.empty() ? nullptr : engine.registry.find_as<CourtyardDefinition>(id);
}

int64_t CourtyardController::total_floors(const GameEngine& engine) {
  const CourtyardDefinition* courtyard = definition(engine);
  return courtyard ? static_cast<int64_t>(courtyard->enemies.size()) : 0;
}

bool CourtyardController::idle(const GameEngine& engine) {
  const GameState& state = engine.state;
  if (state.journey.phase != JourneyState::Phase::TRAVEL || !state.player().alive) return false;
  if (!state.events.active_uid.empty() || !state.pending_battle.empty() || state.battle.is_active())
    return false;
  if (state.draw.blocks_play() || RewardController::has_pending(engine)) return false;
  const auto* region = engine.registry.find_as<RegionDefinition>(state.journey.region_id);
  // A region id the registry does not know counts as not idle.
  return region && region->flow == RegionDefinition::Flow::EXPEDITION;
}

bool CourtyardController::can_open(const GameEngine& engine) {
  const CourtyardState& courtyard = engine.state.courtyard;
  return courtyard.bell_owned && definition(engine) && !courtyard.previewing && idle(engine);
}

bool CourtyardController::floor_available(const GameEngine& engine) {
  const CourtyardDefinition* courtyard = definition(engine);
  if (!courtyard || engine.state.courtyard.cleared_floor >= total_floors(engine)) return false;
  // Where a fight uses up the step's entry, an entry already selected rules it out; otherwise the
  // entry does not matter.
  return !courtyard->consumes_entry || !engine.state.events.entry_selected;
}

bool CourtyardController::can_challenge(const GameEngine& engine) {
  return engine.state.courtyard.previewing && idle(engine) && floor_available(engine);
}

Err CourtyardController::open(GameEngine& engine) {
  if (!can_open(engine)) return Err::UNAVAILABLE;
  if (Err code = engine.start_command(Id("courtyard_open")); code != Err::OK) return code;
  // The last battle's summary belongs to the journey screen, not the tower's.
  engine.state.battle.reward_summary = Dict();
  engine.state.courtyard.previewing = true;
  return Err::OK;
}

Err CourtyardController::close(GameEngine& engine) {
  if (!engine.state.courtyard.previewing || !idle(engine)) return Err::UNAVAILABLE;
  if (Err code = engine.start_command(Id("courtyard_leave")); code != Err::OK) return code;
  engine.state.courtyard.previewing = false;
  return Err::OK;
}

Err CourtyardController::challenge(GameEngine& engine) {
  if (!can_challenge(engine)) return Err::UNAVAILABLE;
  if (Err code = engine.start_command(Id("courtyard_fight")); code != Err::OK) return code;
  const CourtyardDefinition& courtyard = *definition(engine);
  CourtyardState& state = engine.state.courtyard;
  // Floors count from 1 and the enemies from 0: with two floors cleared, floor 3 is challenged and
  // its enemy is enemies[2]. can_challenge has already made sure of the definition and the index.
  state.challenging_floor = state.cleared_floor + 1;
  // The settle step does not raise this again, so each further fight needs a new open.
  state.previewing = false;
  BattleStart::queue_start(engine, courtyard.enemies[static_cast<size_t>(state.cleared_floor)], true,
                           courtyard.consumes_entry);
  return Err::OK;
}

bool CourtyardController::settle(GameEngine& engine) {
  GameState& state = engine.state;
  // A battle still pending has not begun, so an ENDED phase beside it belongs to the battle before
  // and must not settle this challenge.
  if (state.courtyard.challenging_floor == 0 || !state.pending_battle.empty() ||
      state.battle.phase != BattleState::Phase::ENDED)
    return false;
  const int64_t floor = state.courtyard.challenging_floor;
  // Taken back before the winner is looked at, so a lost fight ends its challenge too and one
  // battle cannot settle twice.
  state.courtyard.challenging_floor = 0;
  if (state.battle.winner() == PLAYER) {
    // Courtyard progress during the fight may have cleared the floor already.
    if (floor <= state.courtyard.cleared_floor) {
      engine.pass_over(wf::printf_format("Courtyard floor %d won after it was cleared", floor));
      return true;
    }
    // Progress only ever raises cleared_floor and the case above took the floors already cleared,
    // so a won floor has to be the very next one.
    WF_CHECK(floor == state.courtyard.cleared_floor + 1, "Courtyard floor %d won with %d floors cleared",
             floor, state.courtyard.cleared_floor);
    progress(engine, floor);
  }
  return true;
}

void CourtyardController::set_bell_owned(GameEngine& engine, bool owned) {
  CourtyardState& courtyard = engine.state.courtyard;
  // Ownership that does not change publishes no fact. Gaining the bell needs a courtyard, while
  // losing it does not.
  if ((owned && !definition(engine)) || courtyard.bell_owned == owned) return;
  courtyard.bell_owned = owned;
  if (!owned) courtyard.previewing = false;
  engine.publish(std::make_shared<GameFact>(GameFact::BELL_OWNERSHIP_CHANGED,
                                            Dict{{"actor_id", PLAYER}, {"owned", owned}}));
}

void CourtyardController::progress(GameEngine& engine, int64_t target_floor) {
  const CourtyardDefinition* courtyard = definition(engine);
  const int64_t floors = total_floors(engine);
  WF_CHECK(target_floor >= 0, "Courtyard progress below floor 0: %d", target_floor);
  if (!courtyard) return;
  WF_CHECK(target_floor <= floors, "Courtyard progress past the last floor of %s: %d of %d",
           courtyard->id.str(), target_floor, floors);
  // Comes before the loop, so a target at or below the cleared floor still gives the bell although
  // it clears nothing and lowers nothing.
  set_bell_owned(engine, true);
  CourtyardState& state = engine.state.courtyard;
  const int64_t before = state.cleared_floor;
  EffectList rewards;
  for (int64_t floor = before + 1; floor <= target_floor; ++floor) {
    // Raised floor by floor before the rewards are asked for, so the world context for each floor
    // is built with that floor counted as cleared. From floor 1 to target 3, floor 2 is asked
    // first and then floor 3.
    state.cleared_floor = floor;
    for (const EffectRef& effect : courtyard->cleared(floor, world_context(engine))) {
      effect->mark_reward(courtyard->id);
      rewards.push_back(effect);
    }
  }
  GameEngine::assign_origin(rewards, "", PLAYER, {});
  RewardController::add_battle_rewards(engine, rewards);
  // Both ends are compared so that the fact goes out only from the call that reaches the top; a
  // repeat at the top stays silent.
  if (before < floors && state.cleared_floor == floors)
    engine.publish(std::make_shared<GameFact>(GameFact::COURTYARD_COMPLETED,
                                              Dict{{"actor_id", PLAYER}, {"courtyard_id", courtyard->id}}));
}

Dict CourtyardController::view(GameEngine& engine) {
  const CourtyardState& state = engine.state.courtyard;
  const int64_t floors = total_floors(engine);
  const CourtyardDefinition* courtyard = definition(engine);
  const bool openable = can_open(engine);
  Dict view = state.to_record().as_dict();
  view.reserve(12);
  view.append("can_open", openable);
  view.append("can_challenge", can_challenge(engine));
  // can_open wants the preview closed and can_challenge wants it open, so this flag and
  // can_challenge are never both true.
  view.append("challenge_ready", openable && floor_available(engine));
  view.append("next_floor", state.cleared_floor + 1);
  // With every floor cleared, cleared_floor equals the size of the enemy list and would index past
  // its end, so enemy_id is left empty, while next_floor still reads one past the last floor.
  const bool left = courtyard && state.cleared_floor < floors;
  view.append("enemy_id", left ? courtyard->enemies[static_cast<size_t>(state.cleared_floor)].str() : "");
  view.append("total_floors", floors);
  return view;
}

void register_courtyard_rules(EngineRules& rules) {
  using Kind = RuleEffect::Kind;
  rules.dispatch.set(Kind::BELL_OWNERSHIP, [](GameEngine& engine, const EffectRef& effect) {
    CourtyardController::set_bell_owned(engine, effect->equipped);
  });
  rules.dispatch.set(Kind::COURTYARD_PROGRESS, [](GameEngine& engine, const EffectRef& effect) {
    const int64_t floors = CourtyardController::total_floors(engine);
    // progress treats a target out of range as a failed check, so counts from content are sorted
    // out here first: a negative one is passed over, and 9 in a tower of 5 becomes 5.
    if (effect->count < 0)
      return engine.pass_over(wf::printf_format("Courtyard progress below floor 0: %d", effect->count));
    // Without a courtyard floors is 0 and nothing is cut; the call below then returns before it
    // reads the definition.
    if (effect->count > floors && CourtyardController::definition(engine)) {
      // Beyond the tower is its top: every floor is cleared.
      engine.pass_over(
          wf::printf_format("Courtyard progress to floor %d of %d taken to the top", effect->count, floors));
      return CourtyardController::progress(engine, floors);
    }
    CourtyardController::progress(engine, effect->count);
  });
  rules.settle_chain.set(SettleChain::Step::COURTYARD, CourtyardController::settle);
}

}  // namespace wf
