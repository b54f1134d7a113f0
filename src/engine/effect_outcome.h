// The outcome step of the effect dispatch, run on every effect just before its
// handler: the effect's own outcome multiplier, and for an effect of an event
// the event's luck outcome and reward factors, become one factor by which the
// effect is scaled. An event's prepared reward bonus is spent at most once.
#pragma once

#include "model/records/rule_effect.h"

namespace wf {

class GameEngine;

class EffectOutcome {
 public:
  static void apply(GameEngine& engine, const EffectRef& effect);
  // Whether event reward factors act on the effect: gains of gold, experience,
  // stats and items, never costs, losses or anything else.
  static bool is_event_reward(const GameEngine& engine, const RuleEffect& effect);
};

}  // namespace wf
