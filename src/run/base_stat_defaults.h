// The base stat table of a character (and of a released body): every
// calculation target at its default, the three slot counts, then the
// definition's own values over them.
#pragma once

#include "model/values/stat_map.h"

namespace wf {

struct BaseStatDefaults {
  static constexpr double TALENT_SLOTS = 24, INVENTORY_SLOTS = 6, EQUIPMENT_SLOTS = 6;

  // Targets in registration order; an override keeps its target's place.
  static StatMap stat_table(const StatMap& overrides);
};

}  // namespace wf
