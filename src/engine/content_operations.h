// Registers the operations that change what a run owns: the content,
// equipment and random item handlers and the granted action sync.
#pragma once

namespace wf {

struct EngineRules;

void register_content_operations(EngineRules& rules);

}  // namespace wf
