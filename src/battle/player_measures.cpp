#include "battle/player_measures.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "battle/action_metrics.h"
#include "content/kit/names.h"
#include "engine/game_engine.h"
#include "engine/game_state.h"
#include "model/definitions/action_definition.h"
#include "model/definitions/content_registry.h"
#include "model/records/build_snapshot.h"
#include "platform/check.h"
#include "platform/value.h"
#include "stats/stat_sheet.h"

namespace wf {

namespace {

using names::PLAYER, names::ROULETTE_CAPACITY;

// The stats the two measures read of the player's sheet.
const std::vector<Id>& read_stats() {
  static const std::vector<Id> READ = {ROULETTE_CAPACITY, Id("action_capacity"), Id("action_weight")};
  return READ;
}

// What the measures read besides the sheet, as the build has it (none without one).
struct BuildReads {
  const std::vector<Id>* body_actions;
  Id unbodied_action;
};

BuildReads build_reads(const BuildSnapshot* build) {
  static const std::vector<Id> NONE;
  return build ? BuildReads{&build->body_actions, build->unbodied_action} : BuildReads{&NONE, Id()};
}

// The last measures read, with all they read. One per thread: the sheet's
// serial, never reused, ties them to the sheet they were read from.
struct KeptMeasures {
  uint64_t registry = 0;  // the registry's serial: a commit in place renews it
  uint64_t sheet = 0;
  StatSheet::ReadKey reads;
  std::vector<Id> loadout;
  std::vector<Id> body_actions;
  Id unbodied_action;
  double free_capacity = 0;
  std::vector<std::pair<Id, double>> weights;  // per action weighed under these reads
};

thread_local KeptMeasures kept_measures;

double free_capacity(const GameEngine& engine) {
  double used = 0;
  for (Id id : engine.state.loadout)
    if (const auto* slotted = engine.registry.find_as<ActionDefinition>(id))
      used += static_cast<double>(ActionMetrics::capacity(engine, *slotted));
  return engine.state.player().stats.value(ROULETTE_CAPACITY) - used;
}

bool inputs_stand(const KeptMeasures& kept, const GameEngine& engine, const StatSheet& sheet,
                  const BuildReads& build) {
  return kept.registry == engine.registry.serial.value() && kept.sheet == sheet.serial.value() &&
         sheet.same_reads(kept.reads) && kept.loadout == engine.state.loadout &&
         kept.body_actions == *build.body_actions && kept.unbodied_action == build.unbodied_action;
}

void read_anew(KeptMeasures& kept, const GameEngine& engine, const StatSheet& sheet,
               const BuildReads& build) {
  kept.registry = engine.registry.serial.value();
  kept.sheet = sheet.serial.value();
  kept.reads = sheet.read_key(read_stats());
  kept.loadout = engine.state.loadout;
  kept.body_actions = *build.body_actions;
  kept.unbodied_action = build.unbodied_action;
  kept.free_capacity = free_capacity(engine);
  kept.weights.clear();
}

// The action's weight under the kept reads, weighed now when it is not kept yet.
double weight_of(KeptMeasures& kept, const GameEngine& engine, const ActionDefinition& action, bool& found) {
  for (const auto& [id, weight] : kept.weights)
    if (id == action.id) {
      found = true;
      return weight;
    }
  found = false;
  const double weight = ActionMetrics::weight(engine, action);
  kept.weights.emplace_back(action.id, weight);
  return weight;
}

}  // namespace

PlayerMeasures player_measures(const GameEngine& engine, const ActionDefinition& action) {
  const StatSheet& sheet = engine.state.player().stats;
  const BuildReads build = build_reads(engine.find_build(PLAYER));
  const bool stood = inputs_stand(kept_measures, engine, sheet, build);
  if (!stood) read_anew(kept_measures, engine, sheet, build);
  bool weighed_before = false;
  PlayerMeasures measures;
  measures.weight = weight_of(kept_measures, engine, action, weighed_before);
  measures.free_capacity = kept_measures.free_capacity;
  measures.kept = stood && weighed_before;
  WF_CHECK(!GameState::verify_holdings || (same_bits(measures.free_capacity, free_capacity(engine)) &&
                                           same_bits(measures.weight, ActionMetrics::weight(engine, action))),
           "The wheel measures kept for %s differ from those read anew", action.id.str());
  return measures;
}

}  // namespace wf
