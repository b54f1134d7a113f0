// The session's query operations that the display helpers read: details of
// content and actions and the stat labels and units. The session implements
// it; tests fake it.
#pragma once

#include "platform/id.h"
#include "platform/value.h"

namespace wf {

class SessionQueries {
 public:
  virtual ~SessionQueries() = default;
  // "id", "name", "kind", "quality", "item_quality", "tags", "effects", "icon",
  // "action_category", "learned_action", "combination_formulas", "possession_note".
  virtual Dict content_details(Id id) const = 0;
  // "capacity", "weight", "mp_cost", "costs", "cooldown", "category".
  virtual Dict action_info(Id id) const = 0;
  // The action's effect lines for the actor: with its battle's numbers while one runs.
  virtual Array action_effects(Id id, Id actor_id = Id("player")) const = 0;
  // "mp_cost", "costs", "cooldown", "effects".
  virtual Dict enemy_action_info(Id enemy_id, Id action_id) const = 0;
  // Calculation target to its label, and to its unit as panels write it:
  // "ratio", "points", or for points "rate" (decimals kept) and "switch" (是/否).
  virtual Dict stat_labels() const = 0;
  virtual Dict stat_units() const = 0;
};

}  // namespace wf
