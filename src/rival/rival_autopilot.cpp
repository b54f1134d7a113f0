#include "rival/rival_autopilot.h"

#include <algorithm>
#include <cstdint>

#include "engine/game_engine.h"
#include "rival/battle_advisor.h"
#include "rival/draw_planner.h"
#include "rival/event_policy.h"
#include "rival/inventory_planner.h"
#include "rival/record_parts.h"
#include "rival/trace_timers.h"
#include "run/run_controller.h"
#include "session/game_command.h"

namespace wf {

using record_parts::filled;
using record_parts::flag;
using record_parts::part;

using Part = RivalAutopilot::Part;

namespace {

// Steps that bring more steps can make a region's road endless; past a few
// times its length the boss is taken while it may be, or the run never ends.
bool road_outgrown(const Value& journey) {
  const Value& advances = part(journey, "nonboss_advances");
  const Value& length = part(journey, "default_steps");
  return advances.is_int() && length.is_int() &&
         advances.as_int() >= RivalAutopilot::ROAD_LENGTHS * std::max<int64_t>(1, length.as_int());
}

}  // namespace

Value RivalAutopilot::next_command(GameEngine& engine, int64_t target, Trace* trace) {
  trace_timers::Laps laps(trace);
  if (RunController::is_finished(engine)) return Dict();
  const Value view = engine.view();
  laps.to(Part::DRAW);
  const Value& draw = part(view, "draw");
  // A draw or an open event its planner cannot settle ends the leg: the
  // planner's answer is taken as it is, also when empty.
  if (flag(draw, "blocks_play")) return DrawPlanner::choose(engine, draw);
  laps.to(Part::INVENTORY);  // the rewards too
  if (filled(part(part(view, "battle"), "pending_rewards"))) return GameCommand::make("claim_battle");
  if (Value command = InventoryPlanner::next_command(engine, view); filled(command)) return command;
  laps.to(Part::BATTLE);
  if (Value command = BattleAdvisor::suggest(engine); filled(command)) return command;
  laps.to(Part::EVENT);
  const Value& events = part(view, "events");
  if (filled(part(events, "current")))
    return EventPolicy::choice(engine, part(events, "current"), target);
  laps.to(Part::JOURNEY);
  const Value& chances = part(draw, "chances");
  if (chances.is_int() && chances.as_int() > 0 && !flag(draw, "suspended")) return GameCommand::make("draw");
  if (engine.state.completed_steps >= target) return Dict();
  laps.to(Part::EVENT);
  if (Value command = EventPolicy::entry(engine, part(events, "entries"), view);
      filled(command))
    return command;
  laps.to(Part::JOURNEY);
  const Value& journey = part(view, "journey");
  if (flag(journey, "can_challenge_boss") && road_outgrown(journey)) return GameCommand::make("boss");
  if (flag(journey, "can_advance")) return GameCommand::make("advance");
  if (flag(journey, "can_challenge_boss")) return GameCommand::make("boss");
  return Dict();
}

}  // namespace wf
