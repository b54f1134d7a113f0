/*
 * Takes a battle from its request to the player's first chain, and brings in an enemy's next form.
 * A battle is queued, confirmed, and begun by the settle chain once nothing blocks it. The start
 * spawns the enemy and grants its content, then preparation and readiness follow as tasks, each
 * pushed before the effects it must wait for. A next form takes the same path through spawn_enemy
 * and prepare_battle but ends in ready_phase, which keeps the running battle's record.
 */
#include "battle/battle_start.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/battle_end.h"
#include "battle/enemy_turns.h"
#include "battle/item_loans.h"
#include "battle/loadout_planner.h"
#include "battle/status_rules.h"
#include "battle/wheel_draw.h"
#include "content/kit/names.h"
#include "engine/content_executor.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "model/contexts/rule_context.h"
#include "model/definitions/enemy_definition.h"
#include "model/records/game_fact.h"
#include "platform/check.h"
#include "rival/rival_rules.h"
#include "run/reward_controller.h"
#include "stats/attribute_transfer.h"

namespace wf {
namespace {

using names::ENEMY;
using names::PLAYER;
// Keys of the queries, facts and reads made here, interned once.
const Id ENEMY_ID("enemy_id"), BOSS("boss"), PREVIOUS_ID("previous_id"), EQUIPMENT_SLOTS("equipment_slots"),
    PLAYER_CHAIN_SPINS("player_chain_spins"), CONFIRM("confirm");
using names::ACTOR_ID, names::HP, names::MP, names::HP_MAX, names::MP_MAX, names::ID, names::WEIGHTS,
    names::BATTLE;

int64_t worn_items(const GameEngine& engine) {
  const auto build = engine.build(PLAYER);
  if (!build) return 0;
  return std::count_if(build->equipment.begin(), build->equipment.end(),
                       [](const BuildSnapshot::EquipmentEntry& e) { return e.equipped; });
}

const EnemyDefinition& enemy_definition(const GameEngine& engine, Id id) {
  const auto* definition = engine.registry.find_as<EnemyDefinition>(id);
  WF_CHECK(definition != nullptr, "Not an enemy definition: %s", id.str());
  return *definition;
}

}  // namespace

bool BattleStart::blocked(const GameEngine& engine) {
  return !engine.state.player().alive || engine.state.draw.blocks_play() ||
         RewardController::has_pending(engine);
}

Err BattleStart::request_battle(GameEngine& engine, Id enemy) {
  const GameState& state = engine.state;
  // While travelling, a selected entry with no active event means that this stop's choice has been
  // used up.
  const bool entry_taken = state.journey.phase == JourneyState::Phase::TRAVEL &&
                           state.events.entry_selected && state.events.active_uid.empty();
  if (state.courtyard.previewing || entry_taken || !state.pending_battle.empty() ||
      state.battle.is_active() || blocked(engine))
    return Err::UNAVAILABLE;
  // The id comes from a command, which may be forged: refused, not a stop.
  if (engine.registry.find_as<EnemyDefinition>(enemy) == nullptr) return Err::INVALID_PARAMETER;
  // Comes after all refusals, so a refused request starts no command. The battle is queued as
  // confirmed and needs no separate confirm.
  if (Err code = engine.start_command(BATTLE); code != Err::OK) return code;
  queue_start(engine, enemy, true);
  return Err::OK;
}

// Only notes the battle; try_begin starts it later. The caller must make sure that none is pending
// or active, as this is checked and not answered with an error.
void BattleStart::queue_start(GameEngine& engine, Id enemy, bool confirmed, bool consumes_entry,
                              const std::optional<EncounterRules>& encounter) {
  GameState& state = engine.state;
  WF_CHECK(state.pending_battle.empty() && !state.battle.is_active(),
           "A battle is already pending or active: %s", enemy.str());
  // Called for its check alone: an unknown enemy stops here, before the state is touched.
  enemy_definition(engine, enemy);
  state.pending_battle = enemy;
  state.pending_encounter = EncounterRules();
  // The rules go through their record form, so malformed ones are caught now and not in the middle
  // of the battle.
  if (encounter)
    WF_CHECK(EncounterRules::from_record(encounter->to_record(), state.pending_encounter) == Err::OK,
             "Malformed encounter rules for %s", enemy.str());
  if (consumes_entry) state.events.entry_selected = true;
  state.pending_battle_confirmed = confirmed;
}

// Serves two waits: a rival duel that is ready but not opened, and a queued battle that still
// needs consent. The duel is tested first and opens at once; the queued battle is only marked and
// begins in the settle chain.
Err BattleStart::confirm(GameEngine& engine) {
  GameState& state = engine.state;
  if (state.battle.phase == BattleState::Phase::READY && state.battle.rival_awaiting_start) {
    if (Err code = engine.start_command(CONFIRM); code != Err::OK) return code;
    state.battle.rival_awaiting_start = false;
    open_battle(engine);
    return Err::OK;
  }
  if (state.pending_battle.empty() || state.pending_battle_confirmed || blocked(engine))
    return Err::UNAVAILABLE;
  if (Err code = engine.start_command(CONFIRM); code != Err::OK) return code;
  state.pending_battle_confirmed = true;
  return Err::OK;
}

bool BattleStart::try_begin(GameEngine& engine) {
  GameState& state = engine.state;
  if (state.pending_battle.empty() || !state.pending_battle_confirmed || blocked(engine)) return false;
  // A confirmed battle waits here until the equipment or the wheel is put right.
  if (static_cast<double>(worn_items(engine)) > std::floor(state.player().stats.value(EQUIPMENT_SLOTS)))
    return false;
  if (!LoadoutPlanner::errors(engine, state.loadout).empty()) return false;
  // The id is copied before it is cleared. The pending encounter rules stay, because start takes
  // them over.
  const Id enemy = state.pending_battle;
  state.pending_battle = Id();
  state.pending_battle_confirmed = false;
  start(engine, enemy);
  return true;
}

void BattleStart::start(GameEngine& engine, Id enemy_definition_id) {
  GameState& state = engine.state;
  WF_CHECK(!state.battle.is_active() && state.player().alive, "A battle cannot start now: %s",
           enemy_definition_id.str());
  // A fresh record, so nothing of the last battle is carried over; the encounter rules are filled
  // in right after.
  state.battle = BattleState();
  BattleState& battle = state.battle;
  battle.encounter = state.pending_encounter;
  state.pending_encounter = EncounterRules();
  battle.is_stage_boss = state.journey.phase == JourneyState::Phase::BOSS || battle.encounter.stage_boss;
  battle.phase = BattleState::Phase::RESOLVING;
  state.clock.begin(GameClock::Unit::BATTLE);
  spawn_enemy(engine, enemy_definition_id);
  // Spawning can fail while a rival is adopted, and then no enemy was set that the next steps
  // could use.
  if (!engine.error_message.empty()) return;
  // Pushed before the grants: prepare_battle uses the enemy's own instance of its definition,
  // which exists only once they are done.
  engine.push_task([&engine] { prepare_battle(engine); });
  grant_enemy_content(engine);
}

void BattleStart::spawn_enemy(GameEngine& engine, Id enemy_definition_id) {
  const EnemyDefinition& definition = enemy_definition(engine, enemy_definition_id);
  GameState& state = engine.state;
  // The former enemy's content is detached before its actor is replaced, which matters most when a
  // next form takes over.
  for (const InstanceRef& instance : state.instances_of(ENEMY)) ContentExecutor::detach(engine, *instance);
  ActorState enemy(ENEMY);
  enemy.definition_id = definition.id;
  enemy.stats.base = definition.base_stats;
  enemy.actions = definition.actions;
  enemy.passive_actions = definition.passive_actions;
  // Transferred attributes and a rival's data are applied to the local actor, which enters the
  // state only if no error came up.
  AttributeTransfer::initialize(state, definition, enemy);
  if (state.battle.encounter.rival_duel) RivalRules::adopt(engine, enemy);
  if (!engine.error_message.empty()) return;
  state.set_actor(std::move(enemy));
  engine.rebuild();
}

// The form itself is acquired like an action, since its hooks need an instance. With a rival
// history the separate actions are not granted.
void BattleStart::grant_enemy_content(GameEngine& engine) {
  const ActorState& enemy = engine.state.actor(ENEMY);
  EffectList effects{RuleEffect::acquire(enemy.definition_id)};
  if (!engine.state.battle.rival_history) {
    for (Id id : enemy.actions) effects.push_back(RuleEffect::acquire(id));
    for (Id id : enemy.passive_actions) effects.push_back(RuleEffect::acquire(id));
  }
  GameEngine::assign_origin(effects, "", ENEMY, {});
  engine.enqueue(effects);
}

// An empty previous id means the start of a battle, any other a change of form; this alone chooses
// the step that follows.
void BattleStart::prepare_battle(GameEngine& engine, Id previous) {
  const ActorState& enemy = engine.state.actor(ENEMY);
  const InstanceRef instance = engine.owned_action(ENEMY, enemy.definition_id);
  const EnemyDefinition& definition = enemy_definition(engine, enemy.definition_id);
  const EffectList effects =
      definition.default_hooks() ? EffectList() : definition.prepare_battle(engine.context(*instance));
  // Pushed before the effects so that hit points are filled afterwards: if preparation raises a
  // maximum of 100 to 150, the enemy begins with 150.
  if (previous.empty())
    engine.push_task([&engine] { ready_battle(engine); });
  else
    engine.push_task([&engine, previous] { ready_phase(engine, previous); });
  GameEngine::assign_origin(effects, instance->uid, ENEMY, {});
  engine.enqueue(effects);
}

void BattleStart::ready_battle(GameEngine& engine) {
  GameState& state = engine.state;
  ActorState& enemy = state.actor(ENEMY);
  enemy.hp = enemy.stats.value(HP_MAX);
  enemy.mp = enemy.stats.value(MP_MAX);
  enemy.initialized = true;
  // Retained statuses resume after the hit points are filled, so the values above are read without
  // them.
  StatusRules::resume_retained(engine);
  engine.rebuild();
  state.clock.begin(GameClock::Unit::CHAIN);
  BattleState& battle = state.battle;
  battle.round_number = 1;
  battle.guaranteed_spins += battle.encounter.opening_guaranteed_spins;
  battle.phase = BattleState::Phase::READY;
  // A rival duel stops here at READY until confirm opens it.
  if (battle.encounter.rival_duel) {
    battle.rival_awaiting_start = true;
    return;
  }
  open_battle(engine);
}

void BattleStart::open_battle(GameEngine& engine) {
  BattleState& battle = engine.state.battle;
  if (battle.encounter.rival_duel) {
    engine.push_task([&engine] { rival_initiative(engine); });
  } else {
    // Pushed first, so the enemy's intent is chosen after the chain's spins have been added.
    engine.push_task([&engine] { EnemyTurns::update_enemy_intent(engine); });
    start_player_chain(engine);
  }
  engine.publish(std::make_shared<GameFact>(
      GameFact::BATTLE_STARTED,
      Dict{{ENEMY_ID, engine.state.actor(ENEMY).definition_id}, {BOSS, battle.is_stage_boss}}));
}

void BattleStart::rival_initiative(GameEngine& engine) {
  Dict draw = RivalRules::opening(engine);
  BattleState& battle = engine.state.battle;
  // Read only after the opening draw has been made, as the draw comes before the choice of who
  // begins.
  if (battle.rival_enemy_first) {
    battle.phase = BattleState::Phase::RESOLVING;
    engine.push_task([&engine] { EnemyTurns::enemy_action(engine); });
  } else {
    engine.push_task([&engine] { start_player_chain(engine); });
  }
  draw.set(ACTOR_ID, "initiative");
  engine.publish(std::make_shared<GameFact>(GameFact::WHEEL_SELECTED, std::move(draw)));
}

// The spins are added after the reactions to the chain's start, so a reaction that changes the
// player's stat still counts for this chain.
void BattleStart::start_player_chain(GameEngine& engine) {
  engine.push_task([&engine] { add_chain_spins(engine); });
  engine.publish(std::make_shared<GameFact>(GameFact::PLAYER_CHAIN_STARTED, Dict{{ACTOR_ID, PLAYER}}));
}

void BattleStart::add_chain_spins(GameEngine& engine) {
  // Rounded down and added to what is already guaranteed: 2.7 gives two spins, and 0.9 or a
  // negative value none.
  const double spins = std::floor(engine.state.player().stats.value(PLAYER_CHAIN_SPINS));
  if (spins > 0) engine.state.battle.guaranteed_spins += static_cast<int64_t>(spins);
}

// Replaces a dead form within the same battle. Round, guaranteed spins and encounter rules stay;
// cooldowns, intent and the marks of the last death are cleared, so the new form may have a death
// action of its own.
void BattleStart::next_phase(GameEngine& engine, Id next_form_id) {
  BattleState& battle = engine.state.battle;
  // Read before spawn_enemy replaces the actor, as ENEMY_PHASE_CHANGED reports it later.
  const Id previous = engine.state.actor(ENEMY).definition_id;
  ItemLoans::restore_all(engine);
  battle.enemy_cooldowns = CountMap();
  battle.enemy_cooldown_revisions = CountMap();
  battle.enemy_intent = Id();
  battle.death_action_resolved = false;
  battle.kill_critical = false;
  battle.phase = BattleState::Phase::RESOLVING;
  spawn_enemy(engine, next_form_id);
  engine.push_task([&engine, previous] { prepare_battle(engine, previous); });
  grant_enemy_content(engine);
}

// Fills the new form and gives the turn back at READY. Unlike ready_battle it starts no chain,
// adds no spins and resumes no retained statuses.
void BattleStart::ready_phase(GameEngine& engine, Id previous) {
  ActorState& enemy = engine.state.actor(ENEMY);
  enemy.hp = enemy.stats.value(HP_MAX);
  enemy.mp = enemy.stats.value(MP_MAX);
  enemy.initialized = true;
  engine.rebuild();
  engine.state.battle.phase = BattleState::Phase::READY;
  EnemyTurns::update_enemy_intent(engine);
  engine.publish(
      std::make_shared<GameFact>(GameFact::ENEMY_PHASE_CHANGED, Dict{{ACTOR_ID, ENEMY},
                                                                     {PREVIOUS_ID, previous},
                                                                     {ENEMY_ID, enemy.definition_id},
                                                                     {HP, enemy.hp},
                                                                     {MP, enemy.mp}}));
}

void register_battle_start_rules(EngineRules& rules) {
  // The settle chain asks again each time it gets here, which is how a battle held up by equipment
  // or wheel begins once they are in order.
  rules.settle_chain.set(SettleChain::Step::BEGIN_BATTLE, BattleStart::try_begin);
}

}  // namespace wf
