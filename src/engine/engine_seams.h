// The operations that the engine calls in subsystems which are not built yet,
// each a replaceable hook with a stated default. They are stand-ins: the
// subsystem that builds an operation has its callers call it directly and
// deletes the hook, so the structs only shrink.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/view_seams.h"
#include "model/records/game_fact.h"
#include "model/records/rule_effect.h"
#include "model/values/game_clock.h"
#include "platform/err.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class ActionExecution;
class ActorState;
class GameEngine;

struct EngineSeams {
  // The parts of the engine view that other subsystems compute.
  ViewSeams view;

  // The record of an empty check: valid, nothing used.
  static Value empty_loadout_check();
};

}  // namespace wf
