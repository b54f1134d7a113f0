// The rival's planners until the real ones land (the draw planner and the
// event policy have): each takes the first thing it is offered, so the rival's
// run is a plain deterministic walk. One function per planner the automatic
// player asks:
// - inventory: claim every pending reward; nothing else;
// - battle: confirm a queued battle, spin a running one.
// Each answers a command record, or {} when it has nothing to do.
#pragma once

#include <string>

#include "platform/value.h"

namespace wf {

class GameEngine;

class FirstChoicePlanners {
 public:
  static Value inventory(GameEngine& engine, const Value& view);
  static Value battle(GameEngine& engine);

  // The uid of the first owned talent that takes a slot and may be removed;
  // empty when none may.
  static std::string first_removable_talent(const GameEngine& engine);
};

}  // namespace wf
