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
  Array term_records;
  term_records.reserve(terms.size());
  for (const ValueModifier& term : terms)
    term_records.push_back(Dict{{"source_uid", term.source_uid},
                                {"source_family", term.source_family},
                                {"key", term.key},
                                {"operation", static_cast<int64_t>(term.operation)},
                                {"pool", term.pool},
                                {"amount", term.amount}});
  return Dict{{"base", base},
              {"flat", flat_total},
              {"flat_stacking", flat_stacking},
              {"after_flat", after_flat},
              {"pools", pools},
              {"factors", factors},
              {"terms", std::move(term_records)},
              {"before_override", before_override},
              {"result", result},
              {"final_factor", final_factor}};
}

}  // namespace wf
