/*
 * Runs the enemy's side of a battle round as a chain of engine tasks: choose an intent, act, clean
 * up, then act again or end the turn. The task pushed last runs first, so a step pushes what must
 * come later before what must come sooner. A duel, told by the rival history in the battle state,
 * takes the same path but lets a wheel spin replace the announced intent and publishes chain facts
 * of its own. Counters in the battle state carry extra actions from step to step. Most steps
 * recheck whether the battle is over, because tasks in between can end it.
 */
#include "battle/enemy_turns.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "battle/action_cooldowns.h"
#include "battle/action_execution.h"
#include "battle/action_executor.h"
#include "battle/action_metrics.h"
#include "battle/action_windup.h"
#include "battle/battle_end.h"
#include "battle/battle_start.h"
#include "battle/player_chain.h"
#include "battle/status_rules.h"
#include "battle/wheel_draw.h"
#include "content/kit/names.h"
#include "engine/action_pool_copier.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/contexts/rule_context.h"
#include "model/definitions/enemy_definition.h"
#include "model/records/game_fact.h"
#include "platform/printf_format.h"
#include "rival/rival_rules.h"

namespace wf {
namespace {

using names::ENEMY;
using names::PLAYER;
using names::IDS;
// Keys of every enemy action's facts and reads, interned once.
const Id ROUND("round"), TURN_ACTION_COUNT("turn_action_count"), ACTIONS_USED("actions_used");
using names::ACTOR_ID, names::ACTION_ID, names::INDEX, names::PLAYER_ALIVE, names::EXECUTION_ID,
    names::OVERFLOW_MP, names::SPIN, names::REASON, names::LANDING, names::UNPAID_RESOURCES, names::SPINS,
    names::ID, names::INVERTED, names::POINT, names::INVERT_RECIPIENTS, names::WEIGHTS, names::EMPTY_WHEEL,
    names::COOLDOWN;

bool duel(const GameEngine& engine) {
  return engine.state.battle.rival_history.has_value();
}

const EnemyDefinition* enemy_definition(const GameEngine& engine) {
  return engine.registry.find_as<EnemyDefinition>(engine.state.actor(ENEMY).definition_id);
}

InstanceRef definition_instance(const GameEngine& engine) {
  return engine.state.find_owned(ENEMY, engine.state.actor(ENEMY).definition_id);
}

// The default choice is made without the context snapshot that an enemy of
// its own kind may read. It takes the actor's actions in turn: a copied pool
// replaces them.
Id chosen_action(GameEngine& engine, const EnemyDefinition& definition, const ContentInstance& instance) {
  if (definition.default_hooks())
    return EnemyDefinition::in_turn(engine.state.actor(ENEMY).actions,
                                    EnemyDefinition::actions_used(instance.progress));
  return definition.choose_action(engine.context(instance));
}

Array id_list(const std::vector<Id>& ids) {
  Array out;
  out.reserve(ids.size());
  for (Id id : ids) out.emplace_back(id.str());
  return out;
}

}  // namespace

// Settles what the enemy does next; enemy_act() reads it from the state. A duel leaves early, as
// its wheel picks the action during the spin.
void EnemyTurns::update_enemy_intent(GameEngine& engine) {
  BattleState& battle = engine.state.battle;
  if (!battle.is_active() || BattleEnd::finish_if_needed(engine)) return;
  if (duel(engine)) return;
  const EnemyDefinition* definition = enemy_definition(engine);
  const InstanceRef instance = definition_instance(engine);
  // An enemy actor made without a definition announces nothing.
  if (definition == nullptr || instance == nullptr) {
    battle.enemy_intent = Id();
    return;
  }
  const std::vector<Id>& actions = engine.state.actor(ENEMY).actions;
  Id candidate = definition->picks_best_action ? ActionPoolCopier::best_action(engine, ENEMY, actions)
                                               : chosen_action(engine, *definition, *instance);
  // An action already winding up overrides the choice, so that it is not dropped for another; the
  // first one in pool order wins.
  for (Id id : actions)
    if (!ActionWindup::state_for(engine.state, ENEMY, id).empty()) {
      candidate = id;
      break;
    }
  // A choice the enemy cannot use (one it no longer holds after its pool was
  // copied) gives way as one on cooldown does.
  const bool held =
      candidate.empty() || std::find(actions.begin(), actions.end(), candidate) != actions.end();
  // An empty candidate counts as held: the enemy may choose nothing, and no substitute is sought
  // for it.
  if (!held)
    engine.pass_over(wf::printf_format("An enemy intent outside its actions: %s / %s", definition->id.str(),
                                       candidate.str()));
  // With actions a, b and c, a chosen but cooling for 2 and b ready, b becomes the intent. If
  // every action is cooling the intent stays empty, and enemy_act() starts nothing.
  if (!candidate.empty() && (!held || battle.enemy_cooldowns.get(candidate) > 0)) {
    candidate = Id();
    for (Id id : actions)
      if (battle.enemy_cooldowns.get(id) <= 0) {
        candidate = id;
        break;
      }
  }
  battle.enemy_intent = candidate;
}

// In a duel the turn proper is handed over as a continuation, so that recovery items come before
// the first spin.
void EnemyTurns::enemy_action(GameEngine& engine) {
  if (BattleEnd::finish_if_needed(engine)) return;
  if (!duel(engine)) return begin_enemy_turn(engine);
  RivalRules::use_recovery_items(engine, [&engine] { begin_enemy_turn(engine); });
}

void EnemyTurns::begin_enemy_turn(GameEngine& engine) {
  BattleState& battle = engine.state.battle;
  if (!duel(engine)) return start_enemy_actions(engine);
  battle.rival_chain_spins = 0;
  // Spins granted for this chain become extra actions, and the grant is cleared so that it pays
  // once. next_enemy_act() collects them after the first action.
  battle.extra_enemy_actions += battle.rival_next_chain_spins;
  battle.rival_next_chain_spins = 0;
  engine.push_task([&engine] { start_enemy_actions(engine); });
  engine.publish(std::make_shared<GameFact>(GameFact::PLAYER_CHAIN_STARTED, Dict{{ACTOR_ID, ENEMY.str()}}));
}

// The intent is renewed first because enemy_act() acts on the stored one. The first action comes
// whatever the count, since remaining is tested only in next_enemy_act().
void EnemyTurns::start_enemy_actions(GameEngine& engine) {
  update_enemy_intent(engine);
  enemy_act(engine, ActionMetrics::action_count(engine.state.actor(ENEMY).stats.value(TURN_ACTION_COUNT)));
}

// Prepares one action and publishes its start; the action itself and its aftermath run as tasks.
// remaining still includes this action.
void EnemyTurns::enemy_act(GameEngine& engine, int64_t remaining) {
  if (BattleEnd::finish_if_needed(engine)) return;
  GameState& state = engine.state;
  BattleState& battle = state.battle;
  state.clock.begin(GameClock::Unit::ENEMY_ACTION);
  battle.enemy_acting = true;
  battle.first_enemy_direct = true;
  battle.enemy_actions += 1;
  Id action = battle.enemy_intent;
  if (const InstanceRef instance = definition_instance(engine)) {
    // The count goes up even if nothing runs below, so the next choice made in turn sees a new
    // count. It stops at the int64 maximum, where adding 1 would overflow.
    const int64_t used = EnemyDefinition::actions_used(instance->progress);
    instance->edit_progress().set(ACTIONS_USED, used < std::numeric_limits<int64_t>::max() ? used + 1 : used);
  }
  auto cause = std::make_shared<RuleEffect>();
  const bool rival = duel(engine);
  Dict draw;
  if (rival) {
    battle.rival_chain_spins += 1;
    battle.rival_overflow_mp = 0.0;
    // Shifted now, because after_enemy_act() overwrites the last value when this spin is done.
    battle.rival_previous_spin_idle = battle.rival_last_spin_idle;
    draw = RivalRules::enemy_spin(engine);
    action = Id(draw.at(ID).as_string());
    cause->invocation = ActionInvocation::wheel();
    cause->parameters.set(INVERT_RECIPIENTS, draw.at(INVERTED));
  }
  if (!action.empty())
    if (const InstanceRef owned = state.find_owned(ENEMY, action)) cause->source_uid = owned->uid;
  cause->actor_id = ENEMY;
  auto execution = std::make_shared<ActionExecution>();
  // A rival landing on a cooling action does nothing; an announced intent is always ready.
  const bool runs = !action.empty() && !(rival && battle.enemy_cooldowns.get(action) > 0);
  // The cooldown maps are copied before the action can start a cooldown of its own, so the
  // aftermath can tell the earlier state from the new one. Pushed first, this task waits until the
  // action below and the tasks it pushes have run.
  engine.push_task([&engine, cause, execution, remaining, cooldowns_before = battle.enemy_cooldowns,
                    revisions_before = battle.enemy_cooldown_revisions, action] {
    after_enemy_act(engine, cause, execution, remaining, cooldowns_before, revisions_before, action);
  });
  if (runs)
    engine.push_task([&engine, action, cause, execution] {
      ActionExecutor::start(engine, action, ENEMY, PLAYER, cause, execution);
    });
  // Appended, not listed: the keys are distinct, and a list copies every value once more.
  Dict started;
  started.reserve(3);
  started.append(ACTOR_ID, ENEMY.str());
  started.append(ACTION_ID, action.str());
  started.append(INDEX, battle.enemy_actions);
  engine.publish(std::make_shared<GameFact>(GameFact::ENEMY_ACTION_STARTED, std::move(started)), cause);
  if (rival) {
    draw.set(ACTOR_ID, ENEMY.str());
    draw.set(IDS, id_list(state.actor(ENEMY).actions));
    engine.publish(std::make_shared<GameFact>(GameFact::WHEEL_SELECTED, std::move(draw)), cause);
  }
}

void EnemyTurns::after_enemy_act(GameEngine& engine, const EffectRef& cause,
                                 const std::shared_ptr<ActionExecution>& execution, int64_t remaining,
                                 const CountMap& cooldowns_before, const CountMap& revisions_before,
                                 Id landing) {
  BattleState& battle = engine.state.battle;
  battle.enemy_acting = false;
  // The status tick is pushed above the next action and so comes before it. The action just
  // finished is taken off the count here.
  engine.push_task([&engine, remaining] { next_enemy_act(engine, remaining - 1); });
  engine.push_task([&engine, cause] { StatusRules::tick(engine, GameClock::Unit::ENEMY_ACTION, cause); });
  ActionCooldowns::tick_cooldowns(engine, ENEMY, cooldowns_before, revisions_before, cause);
  const ActorState* player = engine.state.find_actor(PLAYER);
  Dict ended;  // appended, as the start's
  ended.reserve(4);
  ended.append(ACTOR_ID, ENEMY.str());
  ended.append(PLAYER_ALIVE, player != nullptr && player->alive);
  ended.append(EXECUTION_ID, execution->id);
  ended.append(ACTION_ID, execution->action_id.str());
  engine.publish(std::make_shared<GameFact>(GameFact::ENEMY_ACTION_ENDED, std::move(ended)), cause);
  if (!duel(engine)) return;
  PlayerChain::regenerate_after_spin(engine, ENEMY);
  battle.rival_last_spin_idle = !execution->executed;
  engine.publish(
      std::make_shared<GameFact>(GameFact::SPIN_ENDED, Dict{{ACTOR_ID, ENEMY.str()},
                                                            {OVERFLOW_MP, battle.rival_overflow_mp},
                                                            {SPIN, battle.enemy_actions}}),
      cause);
  if (execution->executed) return;
  // Reads the copy made before the action, as tick_cooldowns() may already have lowered the live
  // count: a landing that stood at 1 still gives the cooldown as its reason. The empty landing is
  // tested first because it names no action to look up.
  const Id reason = landing.empty()                     ? EMPTY_WHEEL
                    : cooldowns_before.get(landing) > 0 ? COOLDOWN
                                                        : execution->failure_reason;
  engine.publish(std::make_shared<GameFact>(GameFact::IDLED,
                                            Dict{{ACTOR_ID, ENEMY.str()},
                                                 {REASON, reason.str()},
                                                 {LANDING, landing.str()},
                                                 {UNPAID_RESOURCES, id_list(execution->unpaid_resources)}}),
                 cause);
}

void EnemyTurns::next_enemy_act(GameEngine& engine, int64_t remaining) {
  if (BattleEnd::finish_if_needed(engine)) return;
  BattleState& battle = engine.state.battle;
  // Extra actions are added once and cleared. With a count of 1 and 2 extra, the first action
  // leaves 0, the extras make it 2, and two more actions follow, three in all. Extras granted
  // during a later action are picked up the same way.
  remaining += battle.extra_enemy_actions;
  battle.extra_enemy_actions = 0;
  if (remaining <= 0 && duel(engine)) {
    // Waits as a task beneath whatever the chain's end sets off, so those reactions come before
    // the turn closes.
    engine.push_task([&engine] { end_enemy_turn(engine); });
    engine.publish(std::make_shared<GameFact>(
        GameFact::PLAYER_CHAIN_ENDED, Dict{{ACTOR_ID, ENEMY.str()}, {SPINS, battle.rival_chain_spins}}));
    return;
  }
  if (remaining <= 0) return end_enemy_turn(engine);
  update_enemy_intent(engine);
  enemy_act(engine, remaining);
}

void EnemyTurns::end_enemy_turn(GameEngine& engine) {
  if (BattleEnd::finish_if_needed(engine)) return;
  BattleState& battle = engine.state.battle;
  // The rival's opening turn hands over to round 1 without ending it.
  if (battle.rival_enemy_first) {
    // Cleared so that the opening turn is special once. Returning from here skips the round-ended
    // fact, the round limit and next_round().
    battle.rival_enemy_first = false;
    battle.phase = BattleState::Phase::READY;
    BattleStart::start_player_chain(engine);
    return;
  }
  // Pushed first, so the new round waits beneath the execution at the limit and the reactions to
  // the round's end.
  engine.push_task([&engine] { PlayerChain::next_round(engine); });
  // The mode decides who falls at the limit: in a rival simulation the player executes the enemy,
  // otherwise the enemy executes the player. With >=, a round number already past the limit counts
  // too.
  if (engine.state.rival_simulation && battle.round_number >= RIVAL_ROUND_LIMIT)
    engine.push_task([&engine] { execute_at_limit(engine, ENEMY, PLAYER); });
  else if (!engine.state.rival_simulation && battle.round_number >= ROUND_LIMIT)
    engine.push_task([&engine] { execute_at_limit(engine, PLAYER, ENEMY); });
  engine.publish(
      std::make_shared<GameFact>(GameFact::BATTLE_ROUND_ENDED, Dict{{ROUND, battle.round_number}}));
}

void EnemyTurns::execute_at_limit(GameEngine& engine, Id target, Id executor) {
  // Reactions to the round's end may already have decided the battle, and then nobody is executed.
  if (BattleEnd::finish_if_needed(engine)) return;
  // A player who loses a fight that no blow decided is told why.
  if (target == PLAYER)
    engine.publish(std::make_shared<GameFact>(GameFact::NOTICE, Dict{{"text", "久战不决，你力竭倒下。"}}));
  const EffectList effects{RuleEffect::execute_life(target)};
  GameEngine::assign_origin(effects, "", executor, {});
  engine.enqueue(effects);
}

}  // namespace wf
