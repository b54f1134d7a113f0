// One hit or one recovery can be critical several times in a row. The first
// critical is rolled at the critical chance; while they keep coming and a chain
// ratio is proposed, the next is rolled at the previous chance times the ratio.
// Guarantees force the first link, budgeted guarantees one link per unit of
// their source's budget. The answer lists the chance of every critical won.
#pragma once

#include <cstdint>
#include <vector>

#include "model/records/rule_adjustment.h"

namespace wf {

class GameEngine;

class CriticalRoll {
 public:
  // Enough for every chain the rules mean (a ratio of 0.99 at a chance of 1
  // falls under 1e-4 within a thousand links); it stops a near-certain chain
  // with a ratio close to 1 from publishing tens of thousands of criticals.
  static constexpr int64_t MAX_LINKS = 1000;

  // Draws one real per unforced link; an estimate draws nothing, spends no
  // budget and lists at most one (forced) critical.
  static std::vector<double> roll(GameEngine& engine, double probability, bool permitted, bool force_first,
                                  const RuleAdjustments& proposals, bool estimated = false);
  // Whether a roll (not an estimate) with these proposals may spend a budget,
  // which writes its source's progress and rebuilds.
  static bool may_spend(const RuleAdjustments& proposals);
};

}  // namespace wf
