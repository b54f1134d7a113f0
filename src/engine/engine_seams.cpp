/*
 * Holds an actor's hp and mp under its stat maxima, and makes the fixed record of a loadout check
 * with nothing in it.
 */
#include "engine/engine_seams.h"

#include <algorithm>

#include "engine/game_engine.h"
#include "model/values/numeric.h"

namespace wf {

void EngineSeams::clamp_actor_resources(GameEngine&, ActorState& actor) {
  static const Id HP_MAX("hp_max"), MP_MAX("mp_max"), LIVE_HP_FLOOR("live_hp_floor");
  const double hp_max = Numeric::normalized(actor.stats.value(HP_MAX));
  const double mp_max = Numeric::normalized(actor.stats.value(MP_MAX));
  actor.hp = std::min(Numeric::normalized(actor.hp), std::max(0.0, hp_max));
  actor.mp = std::clamp(Numeric::normalized(actor.mp), 0.0, std::max(0.0, mp_max));
  if (actor.hp > 0) {
    // The floor comes after the cap and wins over it: hp 5 with a maximum of 3 and a floor of 4
    // ends at 4.
    actor.hp = std::max(actor.hp, actor.stats.value(LIVE_HP_FLOOR));
    actor.death_grace.clear();
  }
}

Value EngineSeams::empty_loadout_check() {
  return Dict{{"valid", true},   {"capacity", 0},     {"used", 0},
              {"costs", Dict{}}, {"errors", Array{}}, {"zero_weight_actions", Array{}}};
}

}  // namespace wf
