// What is left of the stand-ins for operations of subsystems built later:
// every hook has gone to the code that builds its operation.
#pragma once

#include "platform/value.h"

namespace wf {

struct EngineSeams {
  // The record of an empty check: valid, nothing used.
  static Value empty_loadout_check();
};

}  // namespace wf
