/*
 * Turns stat reports into records and avoids repeating that work for reports the sheet hands out
 * again. Calls with extra terms build a new report each time and bypass the entries; the others go
 * through kept_entry.
 */
#include "battle/report_records.h"

#include <utility>

#include "stats/calculation_report.h"
#include "stats/stat_sheet.h"

namespace wf {

ReportRecords::Explained ReportRecords::explain(const StatSheet& sheet, Id stat, const Query& query,
                                                const TermRange& extra) {
  if (!extra.empty()) {
    CalculationReport report = sheet.explain_with(stat, query, extra);
    // Read first, because the report is moved from on the next line.
    const double result = report.result;
    return {result, std::move(report).to_record()};
  }
  const Entry& entry = kept_entry(sheet, stat, query);
  return {entry.report->result, entry.record};
}

double ReportRecords::explain_into(Dict& record, Id key, const StatSheet& sheet, Id stat, const Query& query,
                                   const TermRange& extra) {
  auto put = [&record, key](auto&& value) {
    if (Value* held = record.find(key))
      *held = std::forward<decltype(value)>(value);
    else
      record.append(key, std::forward<decltype(value)>(value));
  };
  if (!extra.empty()) {
    Explained made = explain(sheet, stat, query, extra);
    put(std::move(made.record));
    return made.result;
  }
  const Entry& entry = kept_entry(sheet, stat, query);
  put(entry.record);
  return entry.report->result;
}

// Entries match by report address and are replaced in turn, slot 0 following slot 15. The
// reference holds only until a later miss reuses its slot, so callers copy from it at once.
const ReportRecords::Entry& ReportRecords::kept_entry(const StatSheet& sheet, Id stat, const Query& query) {
  // Only a new report is counted, when an entry takes it.
  const std::shared_ptr<const CalculationReport>& report = sheet.kept_report(stat, query);
  for (const Entry& entry : entries_)
    if (entry.report == report) return entry;
  Entry& entry = entries_[next_];
  next_ = (next_ + 1) % ENTRIES;
  entry.record = report->to_record();
  entry.report = report;
  return entry;
}

}  // namespace wf
