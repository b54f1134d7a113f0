/*
 * Rescales and re-runs a finished calculation and turns it into a display record. The three record
 * methods end in one template, which copies the lists and texts of a report that stays in use and
 * moves them out of one given up. A re-run feeds the stored terms back to the calculator, so a
 * report made without details re-runs with no terms at all.
 */
#include "stats/calculation_report.h"

#include <type_traits>
#include <utility>

#include "model/values/numeric.h"
#include "stats/stat_calculator.h"

namespace wf {

namespace {

// Made once: reports are recorded twice or more per attack.
const Key TERM_SOURCE_UID("source_uid"), TERM_SOURCE_FAMILY("source_family"), TERM_KEY("key"),
    TERM_OPERATION("operation"), TERM_POOL("pool"), TERM_AMOUNT("amount");
const Key REPORT_BASE("base"), REPORT_FLAT("flat"), REPORT_FLAT_STACKING("flat_stacking"),
    REPORT_AFTER_FLAT("after_flat"), REPORT_POOLS("pools"), REPORT_FACTORS("factors"), REPORT_TERMS("terms"),
    REPORT_BEFORE_OVERRIDE("before_override"), REPORT_RESULT("result"), REPORT_FINAL_FACTOR("final_factor");

}  // namespace

// Factors compose: scaling by 2 and then by 1.5 leaves a final_factor of 3. The base, flat, pool
// and factor entries stay as computed, so they explain the result only together with final_factor.
CalculationReport& CalculationReport::scaled(double factor) {
  final_factor = Numeric::product(final_factor, factor);
  result = Numeric::product(result, factor);
  before_override = Numeric::product(before_override, factor);
  return *this;
}

CalculationReport CalculationReport::recalculate(double new_base, const CalculationProfile& profile,
                                                 bool details) const {
  CalculationReport report = StatCalculator::compute(rebasable ? new_base : base, terms, profile, details);
  // Carried over so that a later re-run of the new report also keeps to its old base.
  report.rebasable = rebasable;
  // Scaling never enters the terms, so the re-run has to apply it again: a computed 80 with a
  // final factor of 1.5 becomes 120.
  report.scaled(final_factor);
  return report;
}

double CalculationReport::increase(Id pool) const {
  // The first entry with the pool's name decides. Without details the list is empty and the answer
  // is 0.
  for (const Value& entry : pools)
    if (entry.as_dict().at("pool").as_string() == pool.str()) return entry.as_dict().at("increase").as_real();
  return 0;
}

// Terms is the report's own list (copied from) or one it gives up (moved from);
// both make the same record.
template <class Report>
Value CalculationReport::record_of(Report&& report) {
  Value record(record_dict_of(std::forward<Report>(report), 0));
  record.share();
  return record;
}

template <class Report>
Dict CalculationReport::record_dict_of(Report&& report, size_t extra_keys) {
  // The const& overload deduces a const report and the && overloads a plain one, so constness
  // alone chooses between copy and move. A non-const lvalue passed here would be emptied too.
  constexpr bool TAKE = !std::is_const_v<std::remove_reference_t<Report>>;
  // Appended one by one: an initializer list copies every value once more.
  Array term_records;
  term_records.reserve(report.terms.size());
  for (auto& term : report.terms) {
    Dict record;
    record.reserve(6);
    if constexpr (TAKE)
      record.append(TERM_SOURCE_UID, std::move(term.source_uid));
    else
      record.append(TERM_SOURCE_UID, term.source_uid);
    record.append(TERM_SOURCE_FAMILY, term.source_family);
    record.append(TERM_KEY, term.key);
    // Stored as the enum's number, so reordering the operations would change what a record says.
    record.append(TERM_OPERATION, static_cast<int64_t>(term.operation));
    record.append(TERM_POOL, term.pool);
    record.append(TERM_AMOUNT, term.amount);
    term_records.emplace_back(std::move(record));
  }
  // Attack results and their facts copy these records several times and never
  // write them: shared, a copy is a count instead of a walk.
  auto shared = [](Array list) {
    Value value(std::move(list));
    value.share();
    return value;
  };
  Dict out;
  // Ten is the number of keys appended below; the two have to change together to avoid growing the
  // dictionary.
  out.reserve(10 + extra_keys);
  out.append(REPORT_BASE, report.base);
  out.append(REPORT_FLAT, report.flat_total);
  if constexpr (TAKE)
    out.append(REPORT_FLAT_STACKING, std::move(report.flat_stacking));
  else
    out.append(REPORT_FLAT_STACKING, report.flat_stacking);
  out.append(REPORT_AFTER_FLAT, report.after_flat);
  // Forwarding the report twice is sound: each expression names one member, so only that list is
  // moved out.
  out.append(REPORT_POOLS, shared(std::forward<Report>(report).pools));
  out.append(REPORT_FACTORS, shared(std::forward<Report>(report).factors));
  out.append(REPORT_TERMS, shared(std::move(term_records)));
  out.append(REPORT_BEFORE_OVERRIDE, report.before_override);
  out.append(REPORT_RESULT, report.result);
  out.append(REPORT_FINAL_FACTOR, report.final_factor);
  return out;
}

Value CalculationReport::to_record() const& {
  return record_of(*this);
}

Value CalculationReport::to_record() && {
  return record_of(std::move(*this));
}

Dict CalculationReport::to_record_dict(size_t extra_keys) && {
  return record_dict_of(std::move(*this), extra_keys);
}

}  // namespace wf
