// The check an event choice may carry, for the events view and when the
// choice is made: a plain roll, a luck check (whose fact is published) or an
// attribute threshold. The result reaches the caller's continuation, which
// waits on the engine's stack behind the luck fact.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "model/definitions/event_choice.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class EventInstance;
class GameEngine;

class ChoiceCheckRules {
 public:
  // Empty for no check or a concealed one; key is "event id:choice id".
  static Dict describe(const ChoiceCheck* check, GameEngine& engine, Id key);
  // Rolls or reads the check now and pushes `completed` with the result.
  static void resolve(GameEngine& engine, const std::shared_ptr<EventInstance>& instance,
                      const EventChoice& choice, std::function<void(bool)> completed);
  static Id luck_key(Id event_id, Id choice_id);
};

}  // namespace wf
