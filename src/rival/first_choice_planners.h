// The rival's planner until the real one lands (the draw planner, the battle
// advisor and the event policy have): the inventory takes the first thing it
// is offered, claiming every pending reward that fits and leaving the rest,
// and nothing else. It answers a command record, or {} when it has nothing
// to do.
#pragma once

#include <string>

#include "platform/value.h"

namespace wf {

class GameEngine;

class FirstChoicePlanners {
 public:
  static Value inventory(GameEngine& engine, const Value& view);

  // The uid of the first owned talent that takes a slot and may be removed;
  // empty when none may.
  static std::string first_removable_talent(const GameEngine& engine);
};

}  // namespace wf
