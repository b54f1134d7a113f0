/*
 * Carries out short effects directly on the engine's state. install enters the handlers in the
 * dispatch table by kind. Most of them raise a counter or set a flag in the battle state and leave
 * acting on it to others, while those that touch levels or stats rebuild the engine afterwards.
 * Where rival_enemy_effect holds, the spin kinds write to the enemy's counters instead of the
 * player's.
 */
#include "engine/inline_effects.h"

#include <algorithm>

#include "battle/action_cooldowns.h"
#include "battle/wheel_system.h"
#include "engine/effect_dispatch.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/values/calculation_rules.h"
#include "model/values/numeric.h"
#include "platform/check.h"
#include "stats/attribute_transfer.h"

namespace wf::inline_effects {
namespace {

using Kind = RuleEffect::Kind;

// A missing or non-boolean parameter fails the check instead of counting as false, so whoever
// makes the effect must write both flags.
bool flag(const RuleEffect& effect, const char* key) {
  const Value* value = effect.parameters.find(key);
  WF_CHECK(value && value->is_bool(), "Numerical scaling needs the parameter %s", key);
  return value->as_bool();
}

void publish(GameEngine& engine, const EffectRef& effect) {
  WF_CHECK(effect->fact != nullptr, "Publish effect without a fact");
  engine.publish(effect->fact, effect);
}

void chance(GameEngine& engine, const EffectRef& effect) {
  if (!engine.roll(effect->amount)) return;
  // The children take over this effect's source, actor and ancestry before they are queued, so
  // what they cause is traced back to it. A failed roll has already returned, and they are
  // dropped.
  GameEngine::assign_origin(effect->children, effect->source_uid, effect->actor_id, effect->ancestry);
  engine.enqueue(effect->children);
}

// Spins granted outside a battle, or none at all, come to nothing.
bool spins_pass_over(GameEngine& engine, const EffectRef& effect) {
  if (engine.state.battle.is_active() && effect->count > 0) return false;
  engine.pass_over(wf::printf_format("%s of %d outside an active battle or below 1",
                                     RuleEffect::kind_name(effect->kind), effect->count));
  return true;
}

void next_chain_spins(GameEngine& engine, const EffectRef& effect) {
  if (spins_pass_over(engine, effect)) return;
  BattleState& battle = engine.state.battle;
  if (engine.rival_enemy_effect(*effect))
    battle.rival_next_chain_spins += effect->count;
  else
    battle.next_chain_spins += effect->count;
}

void change_cooldown(GameEngine& engine, const EffectRef& effect) {
  int64_t change = effect->count;
  const Value* minimum = effect->parameters.find("minimum");
  // With "minimum" set, count is the cooldown to reach at least, not an amount to add. A count of
  // 3 with 1 left changes it by 2; with 5 left the change is 0, so a longer cooldown is not
  // shortened.
  if (minimum && minimum->is_bool() && minimum->as_bool()) {
    const BattleState& battle = engine.state.battle;
    const CountMap& table = effect->actor_id == Id("player") ? battle.cooldowns : battle.enemy_cooldowns;
    change = std::max<int64_t>(0, effect->count - table.get(effect->action_id));
  }
  ActionCooldowns::change_cooldown(engine, effect->action_id, change, effect, effect->actor_id);
}

void guarantee_spins(GameEngine& engine, const EffectRef& effect) {
  if (spins_pass_over(engine, effect)) return;
  // Enemy actions stand in for spins here: a count of 2 adds two of them and leaves
  // guaranteed_spins alone.
  if (engine.rival_enemy_effect(*effect)) {
    engine.state.battle.extra_enemy_actions += effect->count;
    return;
  }
  engine.state.battle.guaranteed_spins += effect->count;
}

void extra_wheel_spin(GameEngine& engine, const EffectRef& effect) {
  if (engine.rival_enemy_effect(*effect)) {
    engine.state.battle.extra_enemy_actions += 1;
    return;
  }
  WheelSystem::extra_spin(engine);
}

void lower_enemy_level(GameEngine& engine, const EffectRef& effect) {
  const Id enemy("enemy");
  if (effect->target_actor_id != enemy) return;
  ActorState* actor = engine.state.find_actor(enemy);
  std::shared_ptr<const BuildSnapshot> build = engine.build(enemy);
  // The built level decides, not the offset: once it is 0 or lower, further effects leave the
  // offset as it is.
  if (!actor || !build || build->level <= 0) return;
  actor->level_offset -= 1;
  engine.rebuild();
}

void scale_numerical_attributes(GameEngine& engine, const EffectRef& effect) {
  ActorState& actor = engine.state.actor(effect->actor_id);
  const double amount = effect->amount;
  const bool scale_hp = flag(*effect, "scale_current_hp");
  const bool scale_mp = flag(*effect, "scale_current_mp");
  // The baseline must be taken before anything is scaled, as the old figures are gone afterwards.
  // Only an amount below 1 lowers anything, so otherwise the map stays empty.
  const StatMap before = amount < 1 ? AttributeTransfer::drop_baseline(engine, actor) : StatMap();
  // Scales multiply over repeated effects: 0.5 applied twice leaves a quarter.
  actor.stats.numerical_scale = Numeric::product(actor.stats.numerical_scale, amount);
  if (scale_hp) actor.hp = Numeric::product(actor.hp, amount);
  if (scale_mp) actor.mp = Numeric::product(actor.mp, amount);
  engine.rebuild();
  const Value* bonus = effect->parameters.find("panel_bonus");
  // The bonus is optional, and an absent or empty one is skipped. It is absorbed after the scaled
  // rebuild, hence the second rebuild to bring it into the figures.
  if (bonus && bonus->is_dict() && !bonus->as_dict().empty()) {
    StatMap gains;
    WF_CHECK(StatMap::from_record(*bonus, gains) == Err::OK, "Malformed panel bonus");
    actor.stats.absorb_gains(gains);
    engine.rebuild();
  }
  // Comes last, when both the scale and the bonus are built in.
  AttributeTransfer::announce_drop(engine, actor.id, before, effect);
}

void end_player_chain(GameEngine& engine, const EffectRef&) {
  engine.state.battle.end_chain_requested = true;
}

void extra_enemy_action(GameEngine& engine, const EffectRef&) {
  engine.state.battle.extra_enemy_actions += 1;
}

}  // namespace

void install(EffectDispatch& dispatch) {
  dispatch.set(Kind::PUBLISH, publish);
  dispatch.set(Kind::CHANCE_EFFECT, chance);
  dispatch.set(Kind::NEXT_CHAIN_SPINS, next_chain_spins);
  dispatch.set(Kind::CHANGE_COOLDOWN, change_cooldown);
  dispatch.set(Kind::GUARANTEE_SPINS, guarantee_spins);
  dispatch.set(Kind::EXTRA_WHEEL_SPIN, extra_wheel_spin);
  dispatch.set(Kind::LOWER_ENEMY_LEVEL, lower_enemy_level);
  dispatch.set(Kind::SCALE_NUMERICAL_ATTRIBUTES, scale_numerical_attributes);
  dispatch.set(Kind::END_PLAYER_CHAIN, end_player_chain);
  dispatch.set(Kind::EXTRA_ENEMY_ACTION, extra_enemy_action);
}

}  // namespace wf::inline_effects
