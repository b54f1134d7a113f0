#include "stats/calculation_report.h"

#include "model/values/numeric.h"
#include "stats/stat_calculator.h"

namespace wf {

CalculationReport& CalculationReport::scaled(double factor) {
  final_factor = Numeric::product(final_factor, factor);
  result = Numeric::product(result, factor);
  before_override = Numeric::product(before_override, factor);
  return *this;
}

CalculationReport CalculationReport::recalculate(double new_base, const CalculationProfile& profile,
                                                 bool details) const {
  CalculationReport report = StatCalculator::compute(rebasable ? new_base : base, terms, profile, details);
  report.rebasable = rebasable;
  report.scaled(final_factor);
  return report;
}

double CalculationReport::increase(Id pool) const {
  for (const Value& entry : pools)
    if (entry.as_dict().at("pool").as_string() == pool.str()) return entry.as_dict().at("increase").as_real();
  return 0;
}

Value CalculationReport::to_record() const {
  // Appended one by one: an initializer list copies every value once more.
  Array term_records;
  term_records.reserve(terms.size());
  for (const ValueModifier& term : terms) {
    Dict record;
    record.reserve(6);
    record.append("source_uid", term.source_uid);
    record.append("source_family", term.source_family);
    record.append("key", term.key);
    record.append("operation", static_cast<int64_t>(term.operation));
    record.append("pool", term.pool);
    record.append("amount", term.amount);
    term_records.push_back(std::move(record));
  }
  Dict out;
  out.reserve(10);
  out.append("base", base);
  out.append("flat", flat_total);
  out.append("flat_stacking", flat_stacking);
  out.append("after_flat", after_flat);
  out.append("pools", pools);
  out.append("factors", factors);
  out.append("terms", std::move(term_records));
  out.append("before_override", before_override);
  out.append("result", result);
  out.append("final_factor", final_factor);
  return out;
}

}  // namespace wf
