// What the engine reads of an action execution: its ids, whether it is a
// preview, what it paid and the statuses reserved for it. Executions belong to
// the action executor; GameEngine::read_execution points this view into the
// execution (valid while the caller holds it).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/actor_state.h"
#include "platform/id.h"
#include "platform/value.h"

namespace wf {

struct ExecutionFrame {
  int64_t id = 0;
  Id action_id;
  Id actor_id;
  bool preview = false;
  const Dict* paid = nullptr;                        // resource -> amount; null reads as empty
  const std::vector<StatusRef>* prepared = nullptr;  // copies reserved for the execution
  const Dict* used_prepared = nullptr;               // uid -> true for the prepared ones spent
};

}  // namespace wf
