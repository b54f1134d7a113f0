/*
 * Stores the wheel's rule effects in the battle state, makes the draws of a player spin and lands
 * them one after the other. apply writes the batch and overlays that select later reads; select
 * makes every draw before the first landing. spin sets the phase and starts next, which gives each
 * draw to BattleController::resolve_draw with a continuation that returns for the following index.
 * invert_effect stands apart from that path and rewrites an effect tree in place.
 */
#include "battle/wheel_system.h"

#include <cmath>
#include <memory>

#include "battle/action_cooldowns.h"
#include "battle/battle_controller.h"
#include "battle/battle_end.h"
#include "battle/wheel_draw.h"
#include "content/kit/names.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/definitions/action_definition.h"
#include "platform/check.h"
#include "platform/record.h"

namespace wf {

namespace {

using Kind = RuleEffect::Kind;

// Keys of every spin's draws and reads, interned once.
const Id BLOCK_PLAYER_TURN("block_player_turn");
using names::ID, names::IDS, names::POINT, names::INVERTED, names::REJECTED, names::PLAYER, names::PLAYER_CHAIN_LIMIT;

Id swapped(Id id, Id actor, Id opponent) {
  if (id == actor) return opponent;
  if (id == opponent) return actor;
  return id;
}

int64_t parameter_int(const Dict& parameters, const char* key, int64_t fallback) {
  const Value* value = parameters.find(key);
  return value && value->is_number() ? value->as_int() : fallback;
}

// NAN marks a missing or non-numeric value; it passes through fmod and fails comparisons, so apply
// can reject it in one test.
double parameter_real(const Dict& parameters, const char* key) {
  const Value* value = parameters.find(key);
  return value && value->is_number() ? value->as_real() : NAN;
}

}  // namespace

void WheelSystem::apply(GameEngine& engine, const EffectRef& effect) {
  BattleState& battle = engine.state.battle;
  const Dict& parameters = effect->parameters;
  switch (effect->kind) {
    case Kind::MARK_ACTIONS: {
      Value& marks = battle.action_marks[effect->actor_id.str()];
      if (!marks.is_dict()) marks = Dict();
      const Value* ids = parameters.find("ids");
      const Value* label = parameters.find("label");
      WF_CHECK(ids && ids->is_array() && label && label->is_string(), "MARK_ACTIONS needs ids and a label");
      // A later mark on the same action id replaces its label; marks on other ids stay.
      for (const Value& id : ids->as_array()) marks.as_dict().set(id.as_string(), label->as_string());
      return;
    }
    case Kind::WHEEL_BATCH: {
      const int64_t draws = parameter_int(parameters, "draws", 0);
      // Passing over leaves the earlier batch in place. A missing count reads as 0 and ends here
      // too.
      if (draws <= 0) return engine.pass_over(wf::printf_format("A wheel batch of %d draws", draws));
      battle.wheel_batch = {.draws = draws,
                            .reject_duplicates = flag_set(parameters, "reject_duplicates"),
                            .duplicate_cooldown = parameter_int(parameters, "duplicate_cooldown", 0)};
      return;
    }
    case Kind::WHEEL_OVERLAY: {
      double coverage = parameter_real(parameters, "coverage");
      // fmod keeps the sign, so a start of -0.25 stays -0.25 and becomes 0.75 below, while 1.25
      // becomes 0.25.
      double start = std::fmod(parameter_real(parameters, "start"), 1.0);
      if (start < 0) start += 1.0;
      // Written as a negation because NAN would slip through `coverage <= 0`. An infinite start
      // has become NAN in fmod and is caught by the second test.
      if (!(coverage > 0) || !std::isfinite(start))
        return engine.pass_over(wf::printf_format("A wheel overlay from %g covering %g", start, coverage));
      // Reported but still applied: a coverage of 1 already spans the whole circle.
      if (coverage > 1) {
        engine.pass_over(wf::printf_format("A wheel overlay covering %g covers the wheel", coverage));
        coverage = 1;
      }
      battle.wheel_overlays.push_back(Dict{{"actor_id", effect->actor_id.str()},
                                           {"start", start},
                                           {"coverage", coverage},
                                           {"source_uid", effect->source_uid}});
      return;
    }
    default:
      WF_CHECK(false, "Not a wheel effect: %s", RuleEffect::kind_name(effect->kind));
  }
}

std::vector<Dict> WheelSystem::select(GameEngine& engine) {
  const std::vector<Id>& loadout = engine.state.loadout;
  // Read once, so every draw of the batch is made on the same weights.
  const std::vector<double> weights = BattleController::wheel_weights(engine);
  BattleState& battle = engine.state.battle;
  std::vector<Dict> draws;
  for (int64_t i = 0; i < battle.wheel_batch.draws; ++i) {
    Dict draw = WheelDraw::draw_segment(loadout, weights, engine.rng);
    // With no weight on the wheel the id is empty, and such a draw is never inverted.
    const bool landed = !draw.at(ID).as_string().empty();
    draw.set(INVERTED, landed && WheelDraw::covered(battle.wheel_overlays, PLAYER, draw.at(POINT).as_real()));
    draws.push_back(std::move(draw));
  }
  // Each draw is compared with those before it, empty ids excepted. For A01, A02, A01 the third
  // matches the first and the search stops.
  bool duplicate = false;
  if (battle.wheel_batch.reject_duplicates)
    for (size_t i = 0; i < draws.size() && !duplicate; ++i) {
      const std::string& id = draws[i].at(ID).as_string();
      for (size_t j = 0; j < i && !id.empty(); ++j) duplicate |= draws[j].at(ID).as_string() == id;
    }
  // One repeat rejects the whole batch, so in that example A02 is marked as well. next relies on
  // all draws carrying the same flag.
  for (Dict& draw : draws) draw.set(REJECTED, duplicate);
  battle.last_draws = draws;
  // The wheel each draw was made on goes out with its landing (not into the
  // kept draws): a landing before it may change the loadout the window shows.
  const Value ids = id_array(loadout);
  const Value drawn = Array(weights.begin(), weights.end());
  for (Dict& draw : draws) {
    draw.set(IDS, ids);
    draw.set(names::WEIGHTS, drawn);
  }
  return draws;
}

// The state of one spin, shared by its continuations and constant once the first landing starts.
// The saved fields matter only to an extra spin.
struct WheelSystem::Spin {
  std::vector<Dict> draws;
  bool extra = false;
  BattleState::Phase saved_phase = BattleState::Phase::READY;
  bool saved_spinning = false;
};

namespace {

// Compared as they are: a fractional limit or block must agree with the
// chain decision, which reads the same stats unrounded.
double player_stat(GameEngine& engine, Id id) {
  return engine.state.player().stats.value(id);
}

// A limit of 0 or less means no limit. With a limit of 2.5, two landings leave room and the third
// fills the chain.
bool chain_full(GameEngine& engine) {
  const double limit = player_stat(engine, PLAYER_CHAIN_LIMIT);
  return limit > 0 && static_cast<double>(engine.state.battle.chain_spins) >= limit;
}

}  // namespace

void WheelSystem::spin(GameEngine& engine, bool extra) {
  BattleState& battle = engine.state.battle;
  // A blocked turn ends the chain before select runs, so it takes nothing from the generator.
  if (player_stat(engine, BLOCK_PLAYER_TURN) > 0) {
    battle.phase = BattleState::Phase::RESOLVING;
    BattleController::end_player_chain(engine, std::make_shared<RuleEffect>());
    return;
  }
  auto state = std::make_shared<Spin>();
  state->extra = extra;
  // Saved before the lines below overwrite both; WheelLanding::resolve requires the RESOLVING
  // phase.
  state->saved_phase = battle.phase;
  state->saved_spinning = battle.player_spinning;
  battle.phase = BattleState::Phase::RESOLVING;
  battle.player_spinning = true;
  state->draws = select(engine);
  next(engine, state, 0, std::make_shared<RuleEffect>());
}

void WheelSystem::next(GameEngine& engine, const std::shared_ptr<const Spin>& spin, size_t index,
                       const EffectRef& cause) {
  BattleState& battle = engine.state.battle;
  // The limit is tested again before each draw because every landing raises chain_spins; draws
  // left over when the chain fills never land.
  if (index < spin->draws.size() && !chain_full(engine)) {
    // The continuation holds the spin by shared pointer, so the draws outlive this call.
    BattleController::resolve_draw(
        engine, spin->draws[index],
        [&engine, spin, index](const EffectRef& landed) { next(engine, spin, index + 1, landed); });
    return;
  }
  // The first draw speaks for all of them. The cooldowns start only here, after the last landing,
  // so they cannot be what stops a landing of this spin.
  if (!spin->draws.empty() && spin->draws.front().at(REJECTED).as_bool())
    for (const Dict& draw : spin->draws)
      ActionCooldowns::start_cooldown(engine, Id(draw.at("id").as_string()),
                                      battle.wheel_batch.duplicate_cooldown);
  if (!spin->extra) return BattleController::continue_chain(engine, cause);
  battle.player_spinning = spin->saved_spinning;
  // A chain that was waiting in READY takes up a requested end now. Otherwise the old phase
  // returns only if the phase is still RESOLVING, so a change made by a landing is kept.
  if (spin->saved_phase == BattleState::Phase::READY && battle.end_chain_requested)
    BattleController::continue_chain(engine, cause);
  else if (battle.phase == BattleState::Phase::RESOLVING)
    battle.phase = spin->saved_phase;
}

void WheelSystem::extra_spin(GameEngine& engine) {
  // The battle has ended or moves on: a dead, subdued or departing actor.
  if (BattleEnd::finish_if_needed(engine)) return;
  // Tested before spin, which would end the chain on a blocked turn, and on a full chain would use
  // up draws that never land.
  if (player_stat(engine, BLOCK_PLAYER_TURN) > 0 || chain_full(engine)) return;
  spin(engine, true);
}

void register_wheel_rules(EngineRules& rules) {
  // A kind added here also needs a case in apply, whose default fails the check.
  for (Kind kind : {Kind::MARK_ACTIONS, Kind::WHEEL_BATCH, Kind::WHEEL_OVERLAY})
    rules.dispatch.set(kind, WheelSystem::apply);
}

void WheelSystem::invert_effect(const EffectRef& effect, Id actor, Id opponent) {
  if (effect->completed) {
    // Follow-ups exist only once the callback runs, so it is wrapped to invert what it returns.
    // The copy in `inner` keeps the wrapper from calling itself.
    effect->completed = [inner = effect->completed, actor, opponent](RuleContext& context,
                                                                     const ContinuationResult& result) {
      EffectList effects = inner(context, result);
      for (const EffectRef& child : effects) invert_effect(child, actor, opponent);
      return effects;
    };
  }
  switch (effect->kind) {
    case Kind::RESOURCE:
    case Kind::RESOURCE_THEN:
      if (effect->resource_request) {
        // The request may be shared with the effect it was copied from.
        auto request = std::make_shared<ResourceRequest>(*effect->resource_request);
        request->target_id = swapped(request->target_id, actor, opponent);
        // A drain by the actor on the opponent now takes from the actor, and the opponent receives
        // it.
        if (request->operation == ResourceRequest::Operation::DRAIN) request->drain_recipient_id = opponent;
        effect->resource_request = std::move(request);
      }
      break;
    case Kind::APPLY_STATUS:
    case Kind::GROW_STAT:
    case Kind::GROW_MODIFIER:
    case Kind::RESTORE_HP:
    case Kind::CLEANSE:
      // An empty id stands for the actor here and so becomes the opponent; swapped alone would
      // leave it empty.
      effect->actor_id = swapped(effect->actor_id.empty() ? actor : effect->actor_id, actor, opponent);
      break;
    case Kind::DAMAGE:
    case Kind::SETTLED_DAMAGE:
    case Kind::EXECUTE_LIFE:
    case Kind::ACTOR_DEPARTURE:
    case Kind::LOWER_ENEMY_LEVEL:
      // Only the target changes sides; actor_id stays as it was.
      effect->target_actor_id = swapped(effect->target_actor_id, actor, opponent);
      break;
    case Kind::TRANSFER_ATTRIBUTES:
      // Both ends are swapped, so the transfer runs the other way.
      effect->actor_id = swapped(effect->actor_id, actor, opponent);
      effect->target_actor_id = swapped(effect->target_actor_id, actor, opponent);
      break;
    case Kind::EXECUTE_ACTION:
      // The action's own effects are not in this tree, so the inversion travels as a flag.
      effect->parameters.set("invert_recipients", true);
      break;
    default:
      break;
  }
  // Children are visited for every kind, including those the switch leaves alone.
  for (const EffectRef& child : effect->children) invert_effect(child, actor, opponent);
  for (const EffectRef& child : effect->failure_children) invert_effect(child, actor, opponent);
}

}  // namespace wf
