// The records of stat reports for the attack's defense and calculation
// records. A sheet's kept report (StatSheet::explain) is never changed and is
// handed out again while the sheet's reads stay the same, so its record is made
// once per report object: each entry holds its report, so no other report can
// take that address while the entry lives, and the same address is the same
// report and the same record.
#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "battle/defense_snapshot.h"
#include "battle/kept_damage.h"
#include "model/records/query.h"
#include "platform/id.h"
#include "platform/value.h"
#include "stats/term_range.h"

namespace wf {

class CalculationReport;
class StatSheet;

class ReportRecords {
 public:
  struct Explained {
    double result = 0;
    Value record;  // shared
  };
  // The stat's report with the extra terms, as StatSheet::explain_with gives it,
  // and that report's record.
  Explained explain(const StatSheet& sheet, Id stat, const Query& query, const TermRange& extra);
  // The same written into record under key, replacing what it holds there:
  // without extra terms the kept record is copied in place, with no record
  // handed out on the way. Answers the result.
  double explain_into(Dict& record, Id key, const StatSheet& sheet, Id stat, const Query& query,
                      const TermRange& extra);
  // The attackers' last damage reports, for their next hits.
  KeptDamage damage;
  // The target's last defense, for the next attack on it.
  KeptDefense defense;

 private:
  struct Entry {
    std::shared_ptr<const CalculationReport> report;
    Value record;
  };
  // The entry of the stat's kept report, made on a miss.
  const Entry& kept_entry(const StatSheet& sheet, Id stat, const Query& query);
  // An attack reads a handful of reports of each actor; a battle has two.
  static constexpr size_t ENTRIES = 16;
  std::array<Entry, ENTRIES> entries_;
  size_t next_ = 0;  // the entry replaced on the next miss
};

}  // namespace wf
