// Budgets that content of several kinds gives its own actor: damage shields,
// hit barriers and sure criticals. The damage pipeline and the critical roll
// read and spend "remaining"; the statuses only name their budget.
#include "content/kit/hook_helpers.h"
#include "content/kit/status_row.h"
#include "content/statuses/shields.h"
#include "content/statuses/statuses.h"

namespace wf::content {

namespace shields {

// The attacker's DAMAGE phase is asked too: its own shields offer nothing there.
void offer_when_aimed(const StatusRow& s, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
  if (!aimed_at_owner(c)) return;
  for (RuleAdjustment& budget : s.shield_budgets(s, c)) out.push_back(std::move(budget));
}

RuleAdjustments damage_budget(const StatusRow&, const ContentContext&) {
  return RuleAdjustments{RuleAdjustment::shield("remaining")};
}

RuleAdjustments barrier_budget(const StatusRow&, const ContentContext&) {
  return RuleAdjustments{RuleAdjustment::shield("remaining", true)};
}

}  // namespace shields

namespace statuses_common {

namespace {

constexpr StatusRow ROWS[] = {
    // status.common.damage_shield
    shields::DAMAGE_SHIELD,
    // status.common.hit_barrier: each stopped instance spends one, whatever its size
    shields::shield("status.common.hit_barrier", shields::barrier_budget),
    // status.common.critical_guarantee
    {.id = "status.common.critical_guarantee",
     .clock = clock::RUN,
     .binding = StatusRow::Binding::WHILE_SOURCE_ACTIVE,
     .ends_with_battle = false,
     .depletion_key = "remaining",
     .params = {"remaining"},
     .phases = {phase::ATTACK, phase::RECOVERY},
     // Only the owner's own attacks and recoveries.
     .before =
         [](const StatusRow&, Phase, const AdjustmentContext& c, RuleAdjustments& out) {
           if (c.subject().actor_id() == c.actor_id) out.push_back(RuleAdjustment::budget_crit("remaining"));
         }},
};

}  // namespace

void add(DefinitionTable& table) {
  add_rows<ROWS>(table);
}

}  // namespace statuses_common

}  // namespace wf::content
