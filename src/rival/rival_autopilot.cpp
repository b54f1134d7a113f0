#include "rival/rival_autopilot.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_engine.h"
#include "platform/contains.h"
#include "rival/battle_advisor.h"
#include "rival/draw_planner.h"
#include "rival/event_policy.h"
#include "rival/inventory_planner.h"
#include "rival/record_parts.h"
#include "rival/rival_simulator.h"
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

bool is_wheel(const Value& command) {
  const Value& op = part(command, "op");
  return op.is_string() && op.as_string() == "loadout";
}

std::vector<Id> wheel_of(const Value& command) {
  std::vector<Id> ids;
  const Value& args = part(command, "args");
  if (args.is_array() && !args.as_array().empty() && args.as_array().front().is_array())
    for (const Value& id : args.as_array().front().as_array())
      if (id.is_string()) ids.push_back(id.as_id());
  return ids;
}

bool same_wheel(const std::vector<Id>& a, const std::vector<Id>& b) {
  return a.size() == b.size() && std::all_of(a.begin(), a.end(), [&b](Id id) { return contains(b, id); });
}

// Whether the battle advisor's wheel answers that follow this one come back
// to the wheel worn now: tried on a copy of the run, each executed as the run would.
bool wheel_comes_back(const GameEngine& engine, Value command) {
  auto trial = std::make_unique<GameEngine>(engine.registry, 1, engine.shared_rules());
  trial->projection_copy = true;
  trial->log = [](const std::string&) {};  // a trial's notes are not the run's
  if (trial->load_checkpoint(engine.capture_checkpoint()) != Err::OK) return false;
  const std::vector<Id> worn = engine.state.loadout;
  for (int64_t tried = 0; tried < RivalAutopilot::WHEEL_LOOKAHEAD; ++tried) {
    if (GameCommand::execute(*trial, command, RivalSimulator::command_table()).error != Err::OK) return false;
    while (trial->is_busy()) trial->pump();
    if (!trial->error_message.empty() || trial->is_failed()) return false;
    // Nothing but the wheel has changed, and nothing before the battle had an answer.
    command = BattleAdvisor::suggest(*trial);
    if (!is_wheel(command)) return false;
    if (same_wheel(wheel_of(command), worn)) return true;
  }
  return false;
}

// What the battle answers past its wheel: the first spin, or the fight confirmed.
Value past_the_wheel(const GameEngine& engine) {
  if (engine.state.battle.is_active()) return GameCommand::make("spin");
  if (!engine.state.pending_battle.empty() && !engine.state.pending_battle_confirmed)
    return GameCommand::make("confirm");
  return Dict();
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
  if (Value command = BattleAdvisor::suggest(engine); filled(command)) {
    // Each wheel answer is judged on the wheel worn, so two can each ask for
    // the other without end: then the wheel worn stays and the battle goes on.
    if (!is_wheel(command) || !wheel_comes_back(engine, command)) return command;
    if (Value past = past_the_wheel(engine); filled(past)) return past;
  }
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
