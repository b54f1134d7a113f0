/*
 * Installs the hook through which the engine reads an action execution as a frame.
 */
#include "stats/stat_registration.h"

#include "battle/action_execution.h"
#include "engine/engine_rules.h"

namespace wf {

void register_stat_rules(EngineRules& rules) {
  rules.seams.read_execution = [](const ActionExecution& execution) {
    // The last three fields point into the execution, so the frame must not be used after it is
    // gone.
    return ExecutionFrame{.id = execution.id,
                          .action_id = execution.action_id,
                          .actor_id = execution.actor_id,
                          .preview = execution.preview,
                          .paid = &execution.paid,
                          .prepared = &execution.prepared,
                          .used_prepared = &execution.used_prepared};
  };
}

}  // namespace wf
