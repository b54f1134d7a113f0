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
class GameFact;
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
