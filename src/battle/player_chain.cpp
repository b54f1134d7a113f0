/*
 * Settles what follows a player landing: the chain of spins goes on, ends, or gives way to a
 * finished battle. Going on only sets the phase to READY, while ending queues the enemy's action,
 * ticks CHAIN statuses and publishes the ended chain. The round step later moves the saved
 * guarantees into a fresh chain and returns to READY. Both ask BattleEnd first, so a finished
 * battle gets no further spin or round.
 */
#include "battle/player_chain.h"

#include <memory>
#include <utility>

#include "battle/action_cooldowns.h"
#include "battle/battle_controller.h"
#include "battle/battle_end.h"
#include "battle/battle_start.h"
#include "battle/enemy_turns.h"
#include "battle/status_rules.h"
#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "model/records/game_fact.h"
#include "model/records/resource_request.h"

namespace wf {
namespace {

using names::ACTOR_ID, names::SPINS;
using names::ENEMY;
using names::PLAYER;
using names::PLAYER_CHAIN_LIMIT;

}  // namespace

void BattleController::continue_chain(GameEngine& engine, const EffectRef& cause) {
  BattleState& battle = engine.state.battle;
  battle.player_spinning = false;
  // A requested end beats both the roll and any guarantee, and the flag is cleared here so that
  // one request ends one chain.
  if (battle.end_chain_requested) {
    battle.end_chain_requested = false;
    if (!BattleEnd::finish_if_needed(engine)) end_player_chain(engine, cause);
    return;
  }
  const double limit = engine.state.player().stats.value(PLAYER_CHAIN_LIMIT);
  // A limit of 0 or less means no limit. With a limit of 3 the chain ends once chain_spins is 3,
  // even with guarantees left, and no roll is drawn.
  if (limit > 0 && static_cast<double>(battle.chain_spins) >= limit) {
    if (!BattleEnd::finish_if_needed(engine)) end_player_chain(engine, cause);
    return;
  }
  // Drawn at every decision, also when a guarantee carries the chain on.
  bool goes_on = engine.roll(engine.combat_rules.continuation_chance);
  // A guarantee is used up even when the roll succeeded: with 2 left, either outcome leaves 1.
  if (battle.guaranteed_spins > 0) {
    battle.guaranteed_spins -= 1;
    goes_on = true;
  }
  if (BattleEnd::finish_if_needed(engine)) return;
  if (goes_on)
    battle.phase = BattleState::Phase::READY;
  else
    end_player_chain(engine, cause);
}

void BattleController::end_player_chain(GameEngine& engine, const EffectRef& cause) {
  BattleState& battle = engine.state.battle;
  battle.guaranteed_spins = 0;
  // Tasks run last in, first out, so the enemy's action is pushed first and waits beneath any task
  // pushed by the tick or the published fact.
  engine.push_task([&engine] { EnemyTurns::enemy_action(engine); });
  StatusRules::tick(engine, GameClock::Unit::CHAIN, cause);
  // Appended, not listed: the keys are distinct, and a list copies every value once more.
  Dict data;
  data.reserve(2);
  data.append(ACTOR_ID, PLAYER.str());
  data.append(SPINS, battle.chain_spins);
  engine.publish(std::make_shared<GameFact>(GameFact::PLAYER_CHAIN_ENDED, std::move(data)), cause);
}

void PlayerChain::next_round(GameEngine& engine) {
  if (BattleEnd::finish_if_needed(engine)) return;
  auto cause = std::make_shared<RuleEffect>();
  for (Id side : {PLAYER, ENEMY}) {
    const CountMap cooldowns = ActionCooldowns::cooldowns_for(engine, side);
    ActionCooldowns::tick_cooldowns(engine, side, cooldowns, ActionCooldowns::revisions_for(engine, side),
                                    cause, true);
  }
  BattleState& battle = engine.state.battle;
  battle.round_number += 1;
  engine.state.clock.begin(GameClock::Unit::CHAIN);
  // end_player_chain left guaranteed_spins at 0, so 2 saved spins open the new chain with 2.
  // Clearing the saved count keeps them from being granted again next round.
  battle.guaranteed_spins += battle.next_chain_spins;
  battle.next_chain_spins = 0;
  battle.chain_spins = 0;
  battle.phase = BattleState::Phase::READY;
  EnemyTurns::update_enemy_intent(engine);
  BattleStart::start_player_chain(engine);
}

void PlayerChain::regenerate_after_spin(GameEngine& engine, Id actor_id) {
  const ActorState& actor = engine.state.actor(actor_id);
  EffectList effects;
  // Every spin of either side asks both rates.
  static const Id SPIN_REGENERATION("spin_regeneration");
  static const std::pair<Id, Id> REGENERATING[] = {{Id("hp"), Id("hp_regeneration")},
                                                   {Id("mp"), Id("mp_regeneration")}};
  for (const auto& [resource, rate] : REGENERATING) {
    const double amount = actor.stats.value(rate);
    // The negated test skips a NaN rate along with zero and negative ones.
    if (!(amount > 0)) continue;
    ResourceRequest request(amount, resource, actor_id);
    request.reason = SPIN_REGENERATION;
    effects.push_back(RuleEffect::resource_change(request));
  }
  if (effects.empty()) return;
  GameEngine::assign_origin(effects, "", actor_id, {});
  engine.enqueue(effects);
}

}  // namespace wf
