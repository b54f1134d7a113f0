/*
 * Gathers the player's side of a run into one WorldContext, plus the event's fields when an event
 * is given. Larger records go through a per-thread cache: each is compared with what it was made
 * from and rebuilt only on a difference, so successive contexts share the same frozen values.
 * Plain numbers are copied afresh each time. Fields that depend on a definition keep their
 * defaults when the registry does not find it.
 */
#include "engine/world_capture.h"

#include <optional>
#include <tuple>
#include <vector>

#include "engine/game_engine.h"
#include "model/definitions/character_definition.h"
#include "model/definitions/courtyard_definition.h"
#include "model/definitions/enemy_definition.h"
#include "model/definitions/region_definition.h"
#include "run/event_experience_rules.h"
#include "run/retrace_controller.h"
#include "run/run_controller.h"

namespace wf {
namespace {

// The records of the run that world contexts read, kept while what each was
// made of holds, so that every context made meanwhile shares them. Each is
// compared with what it was made of, so the parts serve any engine; they are
// kept per thread, as frozen values are counted on one.
struct WorldParts {
  uint64_t sheet = 0;  // the player's sheet, by serial
  StatSheet::ReadKey reads;
  Frozen<StatMap> stats, rates;
  std::optional<JourneyState> journey_of;
  Frozen<Dict> journey;
  Frozen<Dict> flags, offer_counts;
  std::vector<std::tuple<Id, double, double, double>> resources_of;  // actor, gold, hp, mp
  Frozen<Dict> actor_resources;
};

// Contexts for different engines on one thread share this cache; a switch between them costs
// rebuilds where their values differ, not wrong answers.
thread_local WorldParts world_parts;

// The frozen copy of the dictionary, kept while the two are the same bit for bit.
const Frozen<Dict>& kept_copy(Frozen<Dict>& kept, const Dict& now) {
  // A changed dictionary gets a new frozen value instead of an edit in place, so contexts made
  // earlier keep what they were given.
  if (!same_bits(kept.get(), now)) kept = Frozen<Dict>(now);
  return kept;
}

void read_sheet(WorldParts& parts, const StatSheet& sheet, WorldContext& world) {
  // The serial tells one sheet from another and the read key tells whether this sheet would still
  // read the same. Stats and rates are replaced together, as one key stands for both.
  if (parts.sheet != sheet.serial.value() || !sheet.same_reads(parts.reads)) {
    parts.sheet = sheet.serial.value();
    parts.reads = sheet.read_key();
    parts.stats = Frozen<StatMap>(sheet.snapshot());
    parts.rates = Frozen<StatMap>(sheet.base_rates());
  }
  world.stats = parts.stats;
  world.rates = parts.rates;
}

void read_resources(WorldParts& parts, const GameState& state, WorldContext& world) {
  // Without the has_value() test, a run with no actors would match the empty resources_of on first
  // use and hand out a record that was never made.
  bool same = parts.actor_resources.has_value() && parts.resources_of.size() == state.actors.size();
  for (size_t i = 0; same && i < state.actors.size(); ++i) {
    const ActorState& actor = *state.actors[i];
    const auto& [id, gold, hp, mp] = parts.resources_of[i];
    // Ids are compared by position, so a reordered actor list also causes a rebuild.
    same =
        id == actor.id && same_bits(gold, actor.gold) && same_bits(hp, actor.hp) && same_bits(mp, actor.mp);
  }
  if (!same) {
    // One difference rebuilds both the comparison list and the record, which keeps them in step
    // for the next call.
    parts.resources_of.clear();
    Dict resources;
    for (const auto& actor : state.actors) {
      parts.resources_of.emplace_back(actor->id, actor->gold, actor->hp, actor->mp);
      resources.set(actor->id, Dict{{"gold", actor->gold}, {"hp", actor->hp}, {"mp", actor->mp}});
    }
    parts.actor_resources = Frozen<Dict>(std::move(resources));
  }
  world.actor_resources = parts.actor_resources;
}

}  // namespace

WorldContext world_context(const GameEngine& engine, const WorldEvent* event) {
  const GameState& state = engine.state;
  const ContentRegistry& registry = engine.registry;
  const ActorState& player = state.player();
  WorldParts& parts = world_parts;
  WorldContext world;
  world.build = engine.build(Id("player"));
  world.beast = RunController::beast(engine);
  read_resources(parts, state, world);
  read_sheet(parts, player.stats, world);
  world.hp = player.hp;
  world.mp = player.mp;
  world.gold = state.gold();
  world.stage = state.journey.stage;
  world.purchase_spent = state.history.purchase_spent;
  world.level = state.level;
  // The journey is kept by value as the key, so any difference its equality sees makes a new
  // record.
  if (!parts.journey_of || !(*parts.journey_of == state.journey)) {
    parts.journey_of = state.journey;
    parts.journey = Frozen<Dict>(state.journey.current_record());
  }
  world.journey = parts.journey;
  world.total_route_steps = RetraceController::retrace_capacity(state.journey);
  // The region's own next_region is the default, and an override the character holds for this
  // region's id replaces it. The roadside base is set only if the region's enemy is found too.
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
  world.flags = kept_copy(parts.flags, state.events.flags);
  world.offer_counts = kept_copy(parts.offer_counts, state.events.offered);
  world.pending_merchant_requests = state.merchant_requests;
  // Completion needs equality: with 5 enemies defined, a cleared_floor of 5 counts and 4 does not.
  // The cast keeps the comparison between signed numbers.
  if (const auto* courtyard = registry.find_as<CourtyardDefinition>(state.courtyard.definition_id))
    world.courtyard_completed =
        state.courtyard.cleared_floor == static_cast<int64_t>(courtyard->enemies.size());
  // The event's fields are copied, so the context does not depend on the event staying alive.
  // Without an event they keep their defaults.
  if (event) {
    world.event_progress = event->progress;
    world.event_uid = event->uid;
    world.event_node = event->node;
    world.event_payment = event->last_payment;
    world.event_progress_payment = event->last_progress_payment;
    world.source_uid = event->source_uid;
    // An empty source_uid skips the lookup, and a source that is not found leaves source_progress
    // at its default.
    if (InstanceRef source = event->source_uid.empty() ? nullptr : state.find_instance(event->source_uid))
      world.source_progress = source->progress;
  }
  return world;
}

}  // namespace wf
