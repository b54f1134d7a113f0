// What the stats subsystem gives the engine: the stat assembly behind every
// rebuild, and the read of action executions, whose frames pricing hands to the
// engine's adjustment queries.
#pragma once

namespace wf {

struct EngineRules;

void register_stat_rules(EngineRules& rules);

}  // namespace wf
