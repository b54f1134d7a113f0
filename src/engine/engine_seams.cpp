#include "engine/engine_seams.h"

#include <algorithm>

#include "model/values/numeric.h"

namespace wf {

void EngineSeams::clamp_actor_resources(GameEngine&, ActorState& actor) {
  const double hp_max = Numeric::normalized(actor.stats.value(Id("hp_max")));
  const double mp_max = Numeric::normalized(actor.stats.value(Id("mp_max")));
  actor.hp = std::min(Numeric::normalized(actor.hp), std::max(0.0, hp_max));
  actor.mp = std::clamp(Numeric::normalized(actor.mp), 0.0, std::max(0.0, mp_max));
  if (actor.hp > 0) {
    actor.hp = std::max(actor.hp, actor.stats.value(Id("live_hp_floor")));
    actor.death_grace.clear();
  }
}

Value EngineSeams::empty_loadout_check() {
  return Dict{{"valid", true},   {"capacity", 0},     {"used", 0},
              {"costs", Dict{}}, {"errors", Array{}}, {"zero_weight_actions", Array{}}};
}

}  // namespace wf
