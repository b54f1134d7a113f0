#include "engine/engine_seams.h"

namespace wf {

Value EngineSeams::empty_loadout_check() {
  return Dict{{"valid", true},   {"capacity", 0},     {"used", 0},
              {"costs", Dict{}}, {"errors", Array{}}, {"zero_weight_actions", Array{}}};
}

}  // namespace wf
