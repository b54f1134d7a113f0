#include "rival/rival_autopilot.h"

#include <chrono>

#include "engine/game_engine.h"
#include "rival/battle_advisor.h"
#include "rival/draw_planner.h"
#include "rival/event_policy.h"
#include "rival/first_choice_planners.h"
#include "rival/record_parts.h"
#include "run/run_controller.h"
#include "session/game_command.h"

namespace wf {

using record_parts::filled;
using record_parts::flag;
using record_parts::part;

namespace {

using Part = RivalAutopilot::Part;

// Charges the time since the last mark to the part under way, and the rest
// to the part that answers when the answer is returned; idle without a trace.
class Laps {
 public:
  explicit Laps(RivalAutopilot::Trace* trace) : trace_(trace) {
    if (!trace_) return;
    *trace_ = {};
    mark_ = now();
  }
  ~Laps() { to(trace_ ? trace_->answered : Part::VIEW); }
  Laps(const Laps&) = delete;
  Laps& operator=(const Laps&) = delete;

  void to(Part next) {
    if (!trace_) return;
    const int64_t at = now();
    trace_->nsec[static_cast<size_t>(trace_->answered)] += at - mark_;
    mark_ = at;
    trace_->answered = next;
  }

 private:
  static int64_t now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  RivalAutopilot::Trace* trace_;
  int64_t mark_ = 0;
};

}  // namespace

Value RivalAutopilot::next_command(GameEngine& engine, int64_t target, Trace* trace) {
  Laps laps(trace);
  if (RunController::is_finished(engine)) return Dict();
  const Value view = engine.view();
  laps.to(Part::DRAW);
  const Value& draw = part(view, "draw");
  // A draw or an open event its planner cannot settle ends the leg: the
  // planner's answer is taken as it is, also when empty.
  if (flag(draw, "blocks_play")) return DrawPlanner::choose(engine, draw);
  laps.to(Part::INVENTORY);  // the rewards too
  if (filled(part(part(view, "battle"), "pending_rewards"))) return GameCommand::make("claim_battle");
  if (Value command = FirstChoicePlanners::inventory(engine, view); filled(command)) return command;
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
  if (flag(journey, "can_advance")) return GameCommand::make("advance");
  if (flag(journey, "can_challenge_boss")) return GameCommand::make("boss");
  return Dict();
}

}  // namespace wf
