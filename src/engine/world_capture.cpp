#include "engine/world_capture.h"

#include "engine/game_engine.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/courtyard_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/region_definition.h"
#include "run/event_experience_rules.h"
#include "run/retrace_controller.h"
#include "run/run_controller.h"

namespace wf {

WorldContext world_context(const GameEngine& engine, const WorldEvent* event) {
  const GameState& state = engine.state;
  const ContentRegistry& registry = engine.registry;
  const ActorState& player = state.player();
  WorldContext world;
  world.build = engine.build(Id("player"));
  world.beast = RunController::beast(engine);
  for (const auto& actor : state.actors)
    world.actor_resources.set(actor->id, Dict{{"gold", actor->gold}, {"hp", actor->hp}, {"mp", actor->mp}});
  world.stats = player.stats.snapshot();
  world.rates = player.stats.base_rates();
  world.hp = player.hp;
  world.mp = player.mp;
  world.gold = state.gold();
  world.stage = state.journey.stage;
  world.purchase_spent = state.history.purchase_spent;
  world.level = state.level;
  world.journey = state.journey.current_record();
  world.total_route_steps = RetraceController::retrace_capacity(state.journey);
  if (const auto* region = registry.find_as<RegionDefinition>(state.journey.region_id)) {
    world.next_region = region->next_region;
    if (const auto* character = registry.find_as<CharacterDefinition>(state.character_id)) {
      auto override_region = character->next_region_overrides.find(region->id);
      if (override_region != character->next_region_overrides.end())
        world.next_region = override_region->second;
    }
    if (const auto* enemy = registry.find_as<EnemyDefinition>(region->roadside_experience_enemy_id)) {
      world.roadside_experience_base = EventExperienceRules::base(
          enemy->experience_reward(), state.journey.completed_steps, region->default_steps);
    }
  }
  world.flags = state.events.flags;
  world.offer_counts = state.events.offered;
  world.pending_merchant_requests = state.merchant_requests;
  if (const auto* courtyard = registry.find_as<CourtyardDefinition>(state.courtyard.definition_id))
    world.courtyard_completed =
        state.courtyard.cleared_floor == static_cast<int64_t>(courtyard->enemies.size());
  if (event) {
    world.event_progress = event->progress;
    world.event_uid = event->uid;
    world.event_node = event->node;
    world.event_payment = event->last_payment;
    world.event_progress_payment = event->last_progress_payment;
    world.source_uid = event->source_uid;
    if (InstanceRef source = event->source_uid.empty() ? nullptr : state.find_instance(event->source_uid))
      world.source_progress = source->progress;
  }
  return world;
}

}  // namespace wf
