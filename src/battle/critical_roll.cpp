/*
 * Rolls a critical hit as a chain of links, each holding the chance it landed with, and pays for
 * budgeted guarantees from counters kept on their source instances. may_spend looks at the
 * proposals alone, so it can be true when no budget is left. An estimate neither rolls nor spends,
 * and returns at most one forced link.
 */
#include "battle/critical_roll.h"

#include <algorithm>

#include "engine/game_engine.h"
#include "model/values/numeric.h"

namespace wf {
namespace {

using Kind = RuleAdjustment::Kind;

// The budget of a budgeted guarantee, read as a whole number. A source that is
// gone, or holds no such counter, offers no budget.
int64_t budget_of(const GameEngine& engine, const RuleAdjustment& proposal) {
  InstanceRef source = engine.state.find_instance(proposal.source_uid.str());
  if (!source) return 0;
  const Value* value = source->progress.find(proposal.budget_key);
  if (value == nullptr || !value->is_number()) return 0;
  return Numeric::whole(value->as_real());
}

bool budgeted_guarantee(const RuleAdjustment& proposal) {
  return proposal.kind == Kind::GUARANTEE_CRIT && !proposal.budget_key.empty();
}

}  // namespace

bool CriticalRoll::may_spend(const RuleAdjustments& proposals) {
  return std::any_of(proposals.begin(), proposals.end(), budgeted_guarantee);
}

// The largest CRITICAL_CHAIN chance is the ratio between links; without one the chain ends after
// its first link. With probability 0.3, ratio 0.5 and a budget of 2, two links are forced at 1.0,
// the third rolls at 0.5 and the fourth at 0.25, as far as MAX_LINKS allows.
std::vector<double> CriticalRoll::roll(GameEngine& engine, double probability, bool permitted,
                                       bool force_first, const RuleAdjustments& proposals, bool estimated) {
  std::vector<double> chain;
  if (!permitted) return chain;
  double ratio = 0;
  for (const RuleAdjustment& proposal : proposals) {
    if (proposal.kind == Kind::CRITICAL_CHAIN) ratio = std::max(ratio, proposal.chance);
    if (proposal.kind == Kind::GUARANTEE_CRIT && !budgeted_guarantee(proposal)) force_first = true;
  }
  double chance = std::clamp(Numeric::normalized(probability), 0.0, Numeric::MAX_FINITE);
  bool spent = false;
  while (static_cast<int64_t>(chain.size()) < MAX_LINKS) {
    bool forced = force_first && chain.empty();
    for (const RuleAdjustment& proposal : proposals) {
      if (!budgeted_guarantee(proposal)) continue;
      const int64_t budget = budget_of(engine, proposal);
      if (budget <= 0) continue;
      forced = true;
      if (!estimated) {
        // The source exists here, since budget_of has just found it to report a budget above 0.
        engine.state.find_instance(proposal.source_uid.str())
            ->edit_progress()
            .set(proposal.budget_key, budget - 1);
        spent = true;
      }
      // A link costs one unit at most: the first proposal with budget left pays, and the others
      // keep theirs for later links.
      break;
    }
    if (forced) chance = std::max(chance, 1.0);
    if (estimated) {
      if (forced) chain.push_back(chance);
      break;
    }
    if (!forced && !engine.roll(chance)) break;
    chain.push_back(chance);
    if (ratio == 0) break;
    chance = Numeric::product(chance, ratio);
  }
  // One rebuild after the loop covers all the links paid for.
  if (spent) engine.rebuild();
  return chain;
}

}  // namespace wf
