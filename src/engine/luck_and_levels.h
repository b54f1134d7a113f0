// Registers the luck checks, outcome scaling, experience and levels and the
// action pool copy with an engine's rules: their effect handlers and the
// seams through which the engine asks for luck, scaling and level figures.
#pragma once

namespace wf {

struct EngineRules;

void register_luck_and_levels(EngineRules& rules);

}  // namespace wf
