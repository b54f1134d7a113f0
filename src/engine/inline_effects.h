// The effect kinds that the engine applies itself: publication, chance
// effects, chain and enemy-action counters, cooldown changes with a minimum,
// the enemy's level, numerical scaling, and the rival's side of the spin kinds.
#pragma once

namespace wf {

class EffectDispatch;

namespace inline_effects {

void install(EffectDispatch& dispatch);

}  // namespace inline_effects
}  // namespace wf
