// The common damage shield as a row, for the statuses that extend it: they
// take its budget, its phase and its hook, and set only what they change.
#pragma once

#include "content/kit/status_row.h"

namespace wf::content::shields {

// Offers the row's shield budgets when the damage is aimed at the owner.
void offer_when_aimed(const StatusRow& s, Phase phase, const AdjustmentContext& c, RuleAdjustments& out);
// A budget of "remaining" that the damage pipeline reads and draws down.
RuleAdjustments damage_budget(const StatusRow& s, const ContentContext& c);
// One stopped instance spends one, whatever its size.
RuleAdjustments barrier_budget(const StatusRow& s, const ContentContext& c);

constexpr StatusRow shield(StatusId id, status_hooks::Budgets budgets) {
  return {.id = id,
          .categories = {category::POSITIVE, category::SHIELD},
          .depletion_key = "remaining",
          .params = {"remaining"},
          .phases = {phase::DAMAGE},
          .before = offer_when_aimed,
          .shield_budgets = budgets};
}

// status.common.damage_shield
inline constexpr StatusRow DAMAGE_SHIELD = shield("status.common.damage_shield", damage_budget);

}  // namespace wf::content::shields
