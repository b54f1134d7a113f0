// Reaches into a sheet's kept states, for tests that break one on purpose.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "stats/stat_sheet.h"

namespace wf {

// Breaks what a sheet kept of one target's terms, as a fault in resuming would.
class StatSheetTestPeer {
 public:
  static bool skew_kept_state(const StatSheet& sheet, Id stat) {
    const auto target = static_cast<uint32_t>(sheet.rules().index_of(stat));
    for (StatSheet::Resume& resume : sheet.resumes_)
      if (resume.target == target) {
        resume.accumulator.add(ValueModifier::flat(stat, 1));
        return true;
      }
    return false;
  }
  // The last snapshot kept with one value off.
  static bool skew_last_snapshot(const StatSheet& sheet, Id stat) {
    if (sheet.last_snapshot_.values == nullptr) return false;
    StatMap skewed = *sheet.last_snapshot_.values;
    skewed.set(stat, skewed.get(stat) + 1);
    sheet.last_snapshot_.values = std::make_shared<const StatMap>(std::move(skewed));
    return true;
  }
  // The same for the last snapshot kept under a query.
  static bool skew_last_scoped(const StatSheet& sheet, Id stat) {
    if (sheet.last_scoped_.empty()) return false;
    StatSheet::LastSnapshot& last = sheet.last_scoped_.back().made;
    StatMap skewed = *last.values;
    skewed.set(stat, skewed.get(stat) + 1);
    last.values = std::make_shared<const StatMap>(std::move(skewed));
    return true;
  }
  // The index's era: renewed by a full filing, kept by a patch.
  static uint64_t index_era(const StatSheet& sheet) { return sheet.index_era_; }
  // One target's last filed term taken out of the index, as a patch that
  // missed the target would leave it.
  static bool drop_filed_term(StatSheet& sheet, Id stat) {
    std::vector<StatSheet::TermRef>& refs = sheet.index_[static_cast<size_t>(sheet.rules().index_of(stat))];
    if (refs.empty()) return false;
    refs.pop_back();
    return true;
  }
  // Every family's sums taken as unmoved since the values were last given,
  // as a walk that missed a move would leave them.
  static void trust_given_families(const StatSheet& sheet) { sheet.given_families_ = StatSheet::ALL_FAMILIES; }
  // The kept evaluations of the stat all one more than they were read.
  static bool skew_evaluations(const StatSheet& sheet, Id stat) {
    const auto target = static_cast<uint32_t>(sheet.rules().index_of(stat));
    bool skewed = false;
    for (StatSheet::Evaluation& kept : sheet.evaluations_)
      if (kept.target == target) {
        kept.value += 1;
        skewed = true;
      }
    return skewed;
  }
  // The order the sheet files its sources' lists in.
  static bool sorts_before(std::string_view a, std::string_view b) { return StatSheet::ByText::less(a, b); }
};

}  // namespace wf
