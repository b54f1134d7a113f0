// The wind-up rule of a charged action: it charges for a number of clock ticks
// before it strikes, and breaks on enough hit point loss or direct hits. The
// charge itself lives in the "windup" progress value of the owner's action
// instance; this record only holds the tuning and is shared, never changed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "model/records/rule_effect.h"
#include "model/values/game_clock.h"
#include "platform/value.h"

namespace wf {

class ActionDefinition;
class ActionExecution;
class GameEngine;
class GameFact;
class GameState;
class RuleContext;

class ActionWindup {
 public:
  using InterruptEffects = std::function<EffectList(const RuleContext&)>;

  // ticks and interrupt_ratio must be above 0.
  ActionWindup(GameClock::Unit unit, int64_t ticks, double interrupt_ratio,
               InterruptEffects interrupt_effects = nullptr);

  // A charge record as the counter and the description show it: "" without a
  // charge, "hits/required" in hit mode, otherwise the lost share as "n/100",
  // at most 99 so that a charge never reads as complete.
  static std::string progress_text(const Dict& pending);

  // Breaks the charge by this many direct hits instead of by hit point loss.
  ActionWindup& requiring_hits(int64_t count);

  // A copy of the charge record of the actor's first owned instance of the action.
  static Dict state_for(const GameState& state, Id actor_id, Id action_id);
  // True when the execution only starts or continues a charge: the frame is
  // then executed and winding up, and nothing is paid.
  static bool prepare(GameEngine& engine, const ActionDefinition& action, ActionExecution& execution,
                      const EffectRef& cause);
  // Clears a finished charge once its strike is paid.
  static void release(GameEngine& engine, const ActionDefinition& action, const ActionExecution& execution);

  // The owner's action hook while the action has a wind-up: counts the
  // owner's hit point loss or hits and breaks the charge.
  EffectList reactions(const ActionDefinition& action, const GameFact& fact,
                       const RuleContext& context) const;

  GameClock::Unit unit;
  int64_t ticks;
  double interrupt_ratio;
  InterruptEffects interrupt_effects;
  int64_t required_hits = 0;
};

}  // namespace wf
