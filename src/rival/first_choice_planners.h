// The rival's planners until the real ones land (the draw planner and the battle advisor have): each
// takes the first thing it is offered, so the rival's run is a plain
// deterministic walk. The three answers live here, one function per planner
// the automatic player asks:
// - inventory: claim every pending reward; nothing else;
// - event choice: leave a merchant, else the first available choice, else leave;
// - event entry: the first event entry offered.
// Each answers a command record, or {} when it has nothing to do.
#pragma once

#include <cstdint>
#include <string>

#include "platform/value.h"

namespace wf {

class GameEngine;

class FirstChoicePlanners {
 public:
  static Value inventory(GameEngine& engine, const Value& view);
  static Value event_choice(GameEngine& engine, const Value& event, int64_t target);
  static Value event_entry(GameEngine& engine, const Value& entries, const Value& view);

  // The uid of the first owned talent that takes a slot and may be removed;
  // empty when none may.
  static std::string first_removable_talent(const GameEngine& engine);
};

}  // namespace wf
