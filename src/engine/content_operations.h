// Registers the operations that change what a run owns: the content,
// equipment and random item handlers, the granted action sync, and the
// run-flow stand-ins those operations call until the run flow replaces them.
#pragma once

namespace wf {

struct EngineRules;

void register_content_operations(EngineRules& rules);

}  // namespace wf
