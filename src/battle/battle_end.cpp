/*
 * Decides when a battle is over and carries out its end. finish_if_needed is the cheap test;
 * finish then works through the next form, owed damage and the death action, and each of these
 * stops the pass so that a later one can look again at who lives. Once nothing is left to wait
 * for, the phase becomes ENDED and close_battle is pushed. Tasks lie on a stack, so whatever is
 * pushed first runs last, and much of the order here rests on that.
 */
#include "battle/battle_end.h"

#include <algorithm>
#include <memory>

#include "battle/action_executor.h"
#include "battle/battle_controller.h"
#include "battle/battle_start.h"
#include "battle/damage_debt.h"
#include "battle/item_loans.h"
#include "battle/possession_controller.h"
#include "battle/status_rules.h"
#include "content/kit/names.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "engine/world_capture.h"
#include "model/contexts/rule_context.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/item_definition.h"
#include "model/definitions/status_definition.h"
#include "platform/check.h"
#include "rival/rival_rules.h"
#include "run/journey_controller.h"
#include "run/reward_controller.h"
#include "stats/attribute_transfer.h"

namespace wf {
namespace {

using names::ENEMY;
using names::PLAYER;
// Keys of the queries, facts and reads made here, interned once.
const Id WINNER("winner"), DEFEATED_ACTOR("defeated_actor"), REGION_ID("region_id"), STAGE("stage"),
    KILL("kill"), KILL_CRITICAL("kill_critical"), ADVANCE_STAGE("advance_stage");
using names::ACTOR_ID, names::ALLOW_DEAD_ACTOR, names::BATTLE;

// An actor not in the run has not died: a battle set up without its enemy
// has nothing to decide.
bool is_alive(const GameEngine& engine, Id actor_id) {
  const ActorState* actor = engine.state.find_actor(actor_id);
  return actor == nullptr || actor->alive;
}

// At most one per battle, and only for an enemy that died while the player
// lives: were the player the one dead, the enemy would be its own target.
bool start_death_action(GameEngine& engine) {
  BattleState& battle = engine.state.battle;
  const bool player_alive = is_alive(engine, PLAYER);
  const Id winner = player_alive ? PLAYER : ENEMY;
  const Id defeated = player_alive ? ENEMY : PLAYER;
  // Set before anything else, because the finish check pushed below comes back through finish and
  // would otherwise start the action again.
  battle.death_action_resolved = true;
  const RuleAdjustments proposals = engine.before(winner, AdjustmentPhase::BATTLE_END,
                                                  Query{{WINNER, winner}, {DEFEATED_ACTOR, defeated}}, 0.0);
  // The proposals are asked for even when the player is the dead one; only the action itself needs
  // a dead enemy with an intent.
  if (defeated != ENEMY || battle.enemy_intent.empty()) return false;
  for (const RuleAdjustment& proposal : proposals) {
    // The first DEATH_ACTION proposal that names the enemy wins, and later ones are not looked at.
    if (proposal.kind != RuleAdjustment::Kind::DEATH_ACTION || proposal.details().actor_id != ENEMY) continue;
    auto cause = std::make_shared<RuleEffect>();
    cause->actor_id = proposal.details().actor_id;
    cause->source_uid = proposal.source_uid.str();
    // The actor is dead by now, so the cause carries the permission to act all the same.
    cause->parameters.set(ALLOW_DEAD_ACTOR, true);
    // Pushed before the action starts, so it runs after the action and decides the end from what
    // the action left, for example a player it has killed.
    engine.push_task([&engine] { BattleEnd::finish_if_needed(engine); });
    ActionExecutor::start(engine, battle.enemy_intent, cause->actor_id, winner, cause);
    return true;
  }
  return false;
}

// Removes every status that ends with the battle and is not held over it.
void end_battle_statuses(GameEngine& engine) {
  for (const auto& actor : engine.state.actors) {
    actor->effects.erase_if([&engine](const StatusRef& status) {
      const auto* definition = engine.registry.find_as<StatusDefinition>(status->definition_id);
      return definition != nullptr && definition->ends_with_battle && status->suspended_remaining < 0;
    });
  }
  engine.rebuild();
}

// A subdued player lies at 0 hit points or below while the battle lasts; no
// living actor may outside it, and the event goes on at its defeat node, so
// the player wakes at the nearest living value: one hit point, or the live
// floor when that is higher, within the maximum.
void wake_subdued(GameEngine& engine) {
  ActorState& player = engine.state.player();
  if (engine.state.battle.subdued_actor != PLAYER || !player.alive || player.hp > 0) return;
  // With a floor of 0 and a maximum of 100 the player wakes at 1; with a floor of 5 and a maximum
  // of 3, at 3, since the maximum is applied last.
  const double woken =
      std::min(std::max(1.0, player.stats.value(Id("live_hp_floor"))), player.stats.value(Id("hp_max")));
  // A maximum of zero or less gives no living value, so the player is left as they are.
  if (!(woken > 0)) return;
  engine.pass_over(wf::printf_format("A subdued player at %g hit points, woken at %g", player.hp, woken));
  player.hp = woken;
  engine.rebuild();
}

// Pays the fleeing player a part of the encounter's rewards: 40 gold at a share of 0.25 gives 10.
// Gold and experience are tested apart, so one may be paid without the other.
void escape_share(GameEngine& engine, const EnemyDefinition* encounter, double share) {
  if (encounter == nullptr || share <= 0) return;
  EffectList effects;
  if (encounter->reward_gold > 0)
    effects.push_back(RuleEffect::gold(encounter->reward_gold * share, true, "escape"));
  if (const double experience = encounter->experience_reward() * share; experience > 0) {
    EffectRef effect = RuleEffect::experience(experience);
    effect->reason = "escape";
    effects.push_back(effect);
  }
  GameEngine::assign_origin(effects, "", PLAYER, {});
  engine.enqueue(effects);
}

// A milestone is kept once, however often the same encounter is beaten.
void append_milestone(GameEngine& engine, const EnemyDefinition* encounter) {
  if (encounter == nullptr || encounter->defeat_milestone.empty()) return;
  std::vector<Id>& milestones = engine.state.history.milestones;
  if (std::find(milestones.begin(), milestones.end(), encounter->defeat_milestone) == milestones.end())
    milestones.push_back(encounter->defeat_milestone);
}

// The duel's result goes into the rival's own run; the items copied from it
// leave with the duel.
void settle_rival_duel(GameEngine& engine) {
  // Settled first, while the copied items are still among the instances.
  RivalRules::settle_duel(engine);
  GameState& state = engine.state;
  std::vector<InstanceRef> gone;
  // Only the enemy's instances with an item definition go; its other content stays. The references
  // are kept in gone so that each removal can be noted after the list has been changed.
  std::erase_if(state.instances.edit(), [&](const InstanceRef& instance) {
    const bool copied =
        instance->owner_id == ENEMY && engine.registry.find_as<ItemDefinition>(instance->definition_id);
    if (copied) gone.push_back(instance);
    return copied;
  });
  for (const InstanceRef& instance : gone) state.note_removed(instance);
  if (gone.empty()) state.renew_holdings(ENEMY);
  engine.rebuild();
}

// Lets the enemy's last form add effects to the end. The hook belongs to the current form, not to
// the encounter, and needs the enemy's own instance of it for its context; the effects are
// credited to the player.
void closing_hook(GameEngine& engine, BattleOutcome outcome) {
  const ActorState* enemy = engine.state.find_actor(ENEMY);
  if (enemy == nullptr) return;
  const auto* form = engine.registry.find_as<EnemyDefinition>(enemy->definition_id);
  InstanceRef instance = engine.state.find_owned(ENEMY, enemy->definition_id);
  // The default hook adds nothing, and its context would cost a snapshot.
  if (form == nullptr || instance == nullptr || form->default_hooks()) return;
  EffectList effects = form->battle_finished(engine.context(*instance), outcome);
  GameEngine::assign_origin(effects, instance->uid, PLAYER, {});
  engine.enqueue(effects);
}

}  // namespace

// An inactive battle answers true as well, so a flow that asks late stops instead of going on with
// a turn.
bool BattleEnd::finish_if_needed(GameEngine& engine, bool allow_phase_change) {
  const BattleState& battle = engine.state.battle;
  if (!battle.is_active()) return true;
  const bool player_alive = is_alive(engine, PLAYER);
  const bool enemy_alive = is_alive(engine, ENEMY);
  if (player_alive && enemy_alive && battle.subdued_actor.empty() && battle.departing_actor.empty())
    return false;
  return finish(engine, allow_phase_change, player_alive, enemy_alive);
}

// Out of line: the flow asks after nearly every step and mostly hears "not
// yet", which then sets up nothing of the end.
[[gnu::noinline]] bool BattleEnd::finish(GameEngine& engine, bool allow_phase_change, bool player_alive,
                                         bool enemy_alive) {
  BattleState& battle = engine.state.battle;
  // A dead enemy with a next form does not end the battle. Without allow_phase_change the answer
  // is still true: the flow stops here and the form changes when the settle chain asks. A dead
  // player rules this out, so both dead goes on to the end.
  if (!enemy_alive && player_alive) {
    const auto* form = engine.registry.find_as<EnemyDefinition>(engine.state.actor(ENEMY).definition_id);
    if (form != nullptr && !form->next_phase_id.empty()) {
      if (allow_phase_change) BattleStart::next_phase(engine, form->next_phase_id);
      return true;
    }
  }
  // Owed damage may still kill, revive or spare an actor before the end is decided.
  if (DamageDebt::has_due(engine, GameClock::Unit::BATTLE)) {
    // The check is pushed below the settlement and reads anew who lives; the two flags passed to
    // this call may be out of date by then.
    engine.push_task([&engine] { finish_if_needed(engine); });
    DamageDebt::settle(engine, GameClock::Unit::BATTLE);
    return true;
  }
  // A departure or a subdued actor starts no death action; only a death does, and once for each
  // form, since the next form clears the flag.
  if (!battle.death_action_resolved && battle.subdued_actor.empty() && (!player_alive || !enemy_alive) &&
      start_death_action(engine))
    return true;
  Dict defeated_attributes;
  // Gathered before the statuses are retained, ticked and removed, and handed to the closing task
  // by value, because this call has returned when that task runs.
  if (!enemy_alive)
    defeated_attributes =
        AttributeTransfer::collect_defeated_attributes(engine.state, engine.registry, ENEMY, PLAYER);
  // Phase and outcome are set before the tick, so anything the tick sets off already finds the
  // battle ENDED.
  battle.phase = BattleState::Phase::ENDED;
  battle.outcome = decide_outcome(engine);
  engine.rebuild();
  // Pushed before the tick so that it closes the battle after the effects of the tick.
  engine.push_task([&engine, defeated_attributes] { close_battle(engine, defeated_attributes); });
  StatusRules::retain_statuses(engine);
  StatusRules::tick(engine, GameClock::Unit::BATTLE, std::make_shared<RuleEffect>());
  return true;
}

// The player is tested first and being subdued weighs as much as being dead: a subdued player
// facing a dead enemy has lost. A departure counts only when both are alive and neither is
// subdued.
BattleOutcome BattleEnd::decide_outcome(const GameEngine& engine) {
  const BattleState& battle = engine.state.battle;
  if (!is_alive(engine, PLAYER) || battle.subdued_actor == PLAYER) return BattleOutcome::DEFEAT;
  if (!is_alive(engine, ENEMY) || battle.subdued_actor == ENEMY) return BattleOutcome::VICTORY;
  // Reaching this line without a departure means that the battle was not decided, so callers must
  // ask only once one of the three conditions holds.
  WF_CHECK(!battle.departing_actor.empty(), "An outcome needs a dead, subdued or departing actor");
  return battle.departing_actor == PLAYER ? BattleOutcome::ESCAPED : BattleOutcome::ENEMY_ESCAPED;
}

// Hands out what the end brings. The tasks pushed here run in reverse: the victory rewards, then
// the step outside, and the settling of a rival duel last.
void BattleEnd::close_battle(GameEngine& engine, const Dict& defeated_attributes) {
  BattleState& battle = engine.state.battle;
  // Lent items go back before the statuses are removed and the outcome is decided again.
  ItemLoans::restore_all(engine);
  if (battle.encounter.rival_duel) engine.push_task([&engine] { settle_rival_duel(engine); });
  end_battle_statuses(engine);
  wake_subdued(engine);
  // The battle's last tick may have changed who lives.
  battle.outcome = decide_outcome(engine);
  const Id winner = battle.winner();
  const bool enemy_dead = !is_alive(engine, ENEMY);
  const EnemyDefinition* encounter = BattleController::encounter_definition(engine);
  engine.push_task([&engine] { enter_outside(engine); });
  if (winner == PLAYER) JourneyController::experience(engine, BATTLE);
  // A victory over a subdued or departed enemy leaves no body: no milestone and no possession is
  // offered then.
  if (winner == PLAYER && enemy_dead) {
    append_milestone(engine, encounter);
    const ActorState* body = engine.state.find_actor(ENEMY);
    const auto* form = body ? engine.registry.find_as<EnemyDefinition>(body->definition_id) : nullptr;
    // The offer is made for the form that died, while the milestone above belongs to the
    // encounter. In a fight of several forms these can differ.
    if (form != nullptr) PossessionController::offer(engine, *form);
  }
  closing_hook(engine, battle.outcome);
  if (winner == PLAYER && battle.encounter.grant_rewards)
    engine.push_task([&engine] { victory_rewards(engine); });
  // Read and cleared at once, so the share is not left in the record even when the outcome is no
  // escape, such as a fleeing player whose enemy died.
  const double share = battle.escape_reward_factor;
  battle.escape_reward_factor = 0.0;
  if (battle.outcome == BattleOutcome::ESCAPED) escape_share(engine, encounter, share);

  const ActorState* enemy = engine.state.find_actor(ENEMY);
  Dict data;
  data.reserve(10);
  data.append("enemy_id", encounter ? encounter->id : Id());
  data.append("final_form_id", enemy ? enemy->definition_id : Id());
  data.append("boss", battle.is_stage_boss);
  data.append("outcome", static_cast<int64_t>(battle.outcome));
  data.append("winner", winner);
  data.append("rank", encounter ? static_cast<int64_t>(encounter->rank) : int64_t{0});
  data.append("rival_duel", battle.encounter.rival_duel);
  // False for a victory by subduing, so listeners can tell a kill from a win.
  data.append("kill", winner == PLAYER && enemy_dead);
  data.append("kill_critical", battle.kill_critical);
  data.append("defeated_attributes", defeated_attributes);
  engine.publish(std::make_shared<GameFact>(GameFact::BATTLE_ENDED, std::move(data)));
}

// The rewards come from the encounter's definition, not from the last form. They are marked with
// its id and stored as pending rewards rather than carried out here.
void BattleEnd::victory_rewards(GameEngine& engine) {
  const EnemyDefinition* encounter = BattleController::encounter_definition(engine);
  if (encounter == nullptr) return;
  // The default rewards read nothing of the world, which is costly to capture.
  EffectList effects =
      encounter->default_hooks() ? encounter->kill_rewards() : encounter->defeated(world_context(engine));
  for (const EffectRef& effect : effects) {
    effect->causal.set(KILL, true);
    effect->causal.set(KILL_CRITICAL, engine.state.battle.kill_critical);
    effect->mark_reward(encounter->id);
  }
  GameEngine::assign_origin(effects, "", PLAYER, {});
  RewardController::add_battle_rewards(engine, effects);
}

// Region and stage are read when the task runs, so they are those in force after the victory
// rewards have been handled.
void BattleEnd::enter_outside(GameEngine& engine) {
  if (!is_alive(engine, PLAYER)) return;
  const JourneyState& journey = engine.state.journey;
  engine.publish(std::make_shared<GameFact>(
      GameFact::OUTSIDE_ENTERED,
      Dict{{ACTOR_ID, PLAYER}, {REGION_ID, journey.region_id}, {STAGE, journey.stage}}));
}

void register_battle_end_rules(EngineRules& rules) {
  using Kind = RuleEffect::Kind;
  rules.dispatch.set(Kind::ENEMY_DEPARTURE, [](GameEngine& engine, const EffectRef&) {
    // Tested here because depart treats a departure outside a battle as a failed check, while an
    // effect that comes too late should merely be passed over.
    if (!engine.state.battle.is_active()) return engine.pass_over("An enemy departure outside a battle");
    BattleController::depart(engine, ENEMY);
  });
  rules.dispatch.set(Kind::ACTOR_DEPARTURE, [](GameEngine& engine, const EffectRef& effect) {
    if (!engine.state.battle.is_active())
      return engine.pass_over("A departure outside a battle: " + effect->target_actor_id.str());
    // The parameter is optional: missing or not a boolean, it counts as false. The effect's amount
    // serves as the reward share.
    const Value* advance = effect->parameters.find(ADVANCE_STAGE);
    BattleController::depart(engine, effect->target_actor_id,
                             advance != nullptr && advance->is_bool() && advance->as_bool(), effect->amount);
  });
  rules.settle_chain.set(SettleChain::Step::FINISH_BATTLE,
                         [](GameEngine& engine) { return BattleEnd::finish_if_needed(engine, true); });
}

}  // namespace wf
