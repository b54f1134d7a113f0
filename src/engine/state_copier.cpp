#include "engine/state_copier.h"

#include "platform/check.h"

namespace wf {

GameState StateCopier::copy(const GameState& source) {
  GameState copy;
  copy.scheduled_damage = source.scheduled_damage;
  copy.character_id = source.character_id;
  copy.actors.clear();
  for (const auto& actor : source.actors) copy.actors.push_back(std::make_unique<ActorState>(actor->clone()));
  copy.instances.reserve(source.instances.size());
  for (const InstanceRef& instance : source.instances)
    copy.instances.push_back(std::make_shared<ContentInstance>(instance->copy()));
  copy.next_instance = source.next_instance;
  copy.next_execution = source.next_execution;
  copy.completed_steps = source.completed_steps;
  copy.item_order = source.item_order;
  copy.item_ready_at = source.item_ready_at;
  // Records kept as records are copies already; classes go through their records.
  copy.history = source.history;
  copy.luck_values = source.luck_values;
  copy.luck_outcome = source.luck_outcome;
  copy.loadout = source.loadout;
  WF_CHECK(GameClock::from_record(source.clock.to_record(), copy.clock) == Err::OK, "Clock does not copy");
  WF_CHECK(BattleState::from_record(source.battle.to_record(), copy.battle) == Err::OK,
           "Battle does not copy");
  copy.draw.chances = source.draw.chances;  // the rest of the draw keeps its defaults
  copy.journey = source.journey;
  copy.level = source.level;
  copy.experience = source.experience;
  copy.total_experience = source.total_experience;
  return copy;
}

}  // namespace wf
