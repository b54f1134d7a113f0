/*
 * Walks the player back along the route in pieces, as a chain of engine tasks. A request is only
 * checked and stored; apply later takes the stored steps and starts walk_back, which moves within
 * the current region or leads over the border through reenter_previous and back to itself. The
 * steps still to go travel in the tasks' captured values, not in the journey.
 */
#include "run/retrace_controller.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "battle/status_rules.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "platform/check.h"
#include "run/event_controller.h"
#include "run/journey_controller.h"
#include "run/journey_state.h"

namespace wf {
namespace {

// Used where a call asks for a causing effect but the walk has none to name.
EffectRef blank_cause() {
  return std::make_shared<RuleEffect>();
}

// A missing or non-integer entry reads as 0, so such an archive adds only its crossing to the
// capacity.
int64_t archived_integer(const Dict& record, const char* key) {
  const Value* value = record.find(key);
  return value && value->is_int() ? value->as_int() : 0;
}

// A missing or non-string entry gives an empty id, which ends the chain in retrace_capacity.
Id archived_id(const Dict& record, const char* key) {
  const Value* value = record.find(key);
  return value && value->is_string() ? value->as_id() : Id();
}

}  // namespace

// With 3 steps in the current region, 5 archived in the one before and 2 in the first, the
// capacity is 3 + (1 + 5) + (1 + 2) = 12.
int64_t RetraceController::retrace_capacity(const JourneyState& journey) {
  int64_t capacity = journey.route_steps;
  // A save can be edited into a loop of previous regions: each region counts once.
  std::vector<Id> seen{journey.region_id};
  for (Id region = journey.previous_region; !region.empty();) {
    if (std::find(seen.begin(), seen.end(), region) != seen.end()) break;
    seen.push_back(region);
    const Value* archived = journey.regions.find(region.str());
    // A region without an archive adds nothing, not even its crossing; reenter_previous insists on
    // an archived region.
    if (!archived || !archived->is_dict()) break;
    capacity += 1 + archived_integer(archived->as_dict(), "route_steps");
    region = archived_id(archived->as_dict(), "previous_region");
  }
  return capacity;
}

void RetraceController::request(GameEngine& engine, const EffectRef& effect) {
  JourneyState& journey = engine.state.journey;
  const int64_t steps = effect->count;
  // As with steps added, a retrace the journey cannot take comes to nothing.
  if (journey.phase != JourneyState::Phase::TRAVEL) return engine.pass_over("A retrace outside travel");
  if (steps <= 0 || steps > retrace_capacity(journey))
    return engine.pass_over(wf::printf_format("A retrace of %d steps beyond the route walked", steps));
  if (journey.pending_retrace != 0) return engine.pass_over("A retrace while another is pending");
  journey.pending_retrace = steps;
}

bool RetraceController::ready(const GameEngine& engine) {
  const GameState& state = engine.state;
  return state.journey.phase == JourneyState::Phase::TRAVEL && state.journey.pending_retrace > 0 &&
         state.events.active_uid.empty() && EventController::can_interact(engine);
}

void RetraceController::apply(GameEngine& engine) {
  const int64_t steps = engine.state.journey.pending_retrace;
  // Cleared before the walk is pushed, so ready turns false and the same request cannot start
  // twice.
  engine.state.journey.pending_retrace = 0;
  engine.push_task([&engine, steps] { walk_back(engine, steps); });
}

// Retracing 5 steps from position 3 first shifts by -3 and leaves 2; the crossing takes one, and
// the last step is walked in the previous region.
void RetraceController::walk_back(GameEngine& engine, int64_t steps) {
  const JourneyState& journey = engine.state.journey;
  if (steps <= 0 || !engine.state.player().alive) return;
  if (steps <= journey.route_steps) {
    JourneyController::shift_route(engine, -steps, blank_cause());
    return;
  }
  if (journey.route_steps > 0) {
    // Worked out before the shift, because journey refers to the live state and its route position
    // changes with it.
    const int64_t rest = steps - journey.route_steps;
    engine.push_task([&engine, rest] { walk_back(engine, rest); });
    JourneyController::shift_route(engine, -journey.route_steps, blank_cause());
    return;
  }
  // At the start of the region's route: the crossing takes one step, after the
  // STAGE statuses have ticked.
  WF_CHECK(!journey.previous_region.empty(), "Retracing past the first region: %s", journey.region_id.str());
  const Id previous = journey.previous_region;
  // Pushed before the tick, yet it runs after it, as does the work the tick adds. The region id is
  // captured by value since this call has ended by then.
  engine.push_task([&engine, previous, steps] { reenter_previous(engine, previous, steps - 1); });
  StatusRules::tick(engine, GameClock::Unit::STAGE, blank_cause());
}

void RetraceController::reenter_previous(GameEngine& engine, Id region, int64_t remaining) {
  // The status tick before the crossing may have killed the player; the rest of the walk is then
  // dropped.
  if (!engine.state.player().alive) return;
  WF_CHECK(engine.state.journey.regions.contains(region), "Retracing into a region never entered: %s",
           region.str());
  engine.push_task([&engine, remaining] { walk_back(engine, remaining); });
  JourneyController::enter_region(engine, region, true);
}

void register_retrace_rules(EngineRules& rules) {
  rules.dispatch.set(RuleEffect::Kind::RETRACE_ROUTE, RetraceController::request);
}

}  // namespace wf
