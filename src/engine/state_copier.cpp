#include "engine/state_copier.h"

namespace wf {

namespace {

void reset_transient(BattleState& battle) {
  const BattleState fresh;
  battle.fled_stage_boss = fresh.fled_stage_boss;
  battle.escape_reward_factor = fresh.escape_reward_factor;
  battle.enemy_acting = fresh.enemy_acting;
  battle.player_spinning = fresh.player_spinning;
  battle.first_enemy_direct = fresh.first_enemy_direct;
  battle.first_player_direct = fresh.first_player_direct;
  battle.end_chain_requested = fresh.end_chain_requested;
  battle.spin_idle = fresh.spin_idle;
  battle.rival_previous_spin_idle = fresh.rival_previous_spin_idle;
  battle.rival_chain_spins = fresh.rival_chain_spins;
  battle.rival_overflow_mp = fresh.rival_overflow_mp;
}

// Everything but the instances and the item order.
GameState copy_beside_instances(const GameState& source) {
  GameState copy{GameState::NoActors()};
  copy.scheduled_damage = source.scheduled_damage;
  copy.character_id = source.character_id;
  copy.actors.reserve(source.actors.size());
  for (const auto& actor : source.actors) copy.actors.push_back(std::make_unique<ActorState>(actor->clone()));
  copy.next_instance = source.next_instance;
  copy.next_execution = source.next_execution;
  copy.completed_steps = source.completed_steps;
  copy.item_ready_at = source.item_ready_at;
  // Records kept as records are copies already.
  copy.history = source.history;
  copy.luck_values = source.luck_values;
  copy.luck_outcome = source.luck_outcome;
  copy.loadout = source.loadout;
  // The clock and the battle hold only values, so plain copies are deep; the
  // battle's transient fields start over, as in a run read from its record.
  copy.clock = source.clock;
  copy.battle = source.battle;
  reset_transient(copy.battle);
  copy.draw.chances = source.draw.chances;  // the rest of the draw keeps its defaults
  copy.journey = source.journey;
  copy.level = source.level;
  copy.experience = source.experience;
  copy.total_experience = source.total_experience;
  return copy;
}

}  // namespace

GameState StateCopier::copy(const GameState& source) {
  GameState copy = copy_beside_instances(source);
  copy.item_order = source.item_order;
  copy.instances.reserve(source.instances.size());
  for (const InstanceRef& instance : source.instances)
    copy.instances.push_back(std::make_shared<ContentInstance>(instance->copy()));
  return copy;
}

GameState StateCopier::borrow(const GameState& source) {
  GameState borrowed = copy_beside_instances(source);
  borrowed.instances.borrow(source.instances);
  borrowed.item_order.borrow(source.item_order);
  borrowed.borrow_holdings_number(source);
  return borrowed;
}

}  // namespace wf
