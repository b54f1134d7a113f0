#include "stats/stat_registration.h"

#include "battle/action_execution.h"
#include "engine/engine_rules.h"
#include "engine/game_engine.h"
#include "stats/stat_assembler.h"

namespace wf {

void register_stat_rules(EngineRules& rules) {
  rules.seams.assemble_stats = [](GameEngine& engine, Id actor, BuildInputs& inputs,
                                  PreparedBuild* prepared) {
    const StatAssembler::Tracking tracking{&inputs.resource_reads, &inputs.progress_reads,
                                           &inputs.threshold_checks};
    if (!prepared)
      return StatAssembler::rebuild(engine.state, engine.registry, engine.build_input(actor), tracking);
    inputs.progress_reads = std::move(prepared->snapshot_reads);
    return StatAssembler::rebuild(engine.state, engine.registry, prepared->input, tracking,
                                  std::move(prepared->snapshot));
  };
  rules.seams.read_execution = [](const ActionExecution& execution) {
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
