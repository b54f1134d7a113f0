#include "battle/report_records.h"

#include <utility>

#include "stats/calculation_report.h"
#include "stats/stat_sheet.h"

namespace wf {

ReportRecords::Explained ReportRecords::explain(const StatSheet& sheet, Id stat, const Query& query,
                                                const TermRange& extra) {
  if (!extra.empty()) {
    CalculationReport report = sheet.explain_with(stat, query, extra);
    const double result = report.result;
    return {result, std::move(report).to_record()};
  }
  // Only a new report is counted, when an entry takes it.
  const std::shared_ptr<const CalculationReport>& report = sheet.kept_report(stat, query);
  for (const Entry& entry : entries_)
    if (entry.report == report) return {report->result, entry.record};
  Entry& entry = entries_[next_];
  next_ = (next_ + 1) % ENTRIES;
  entry.record = report->to_record();
  entry.report = report;
  return {entry.report->result, entry.record};
}

}  // namespace wf
