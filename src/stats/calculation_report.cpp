#include "stats/calculation_report.h"

#include <algorithm>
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

// Pool and factor entries are flat dictionaries. Two of them record the same
// when their keys match in order and their values are identical, reals by
// their bits; anything nested counts as different and is recorded anew.
bool same_scalar(const Value& a, const Value& b) {
  if (a.is_real() || b.is_real()) return a.is_real() && b.is_real() && same_bits(a.as_real(), b.as_real());
  return !a.is_array() && !a.is_dict() && identical(a, b);
}
bool same_entry(const Value& a, const Value& b) {
  if (!a.is_dict() || !b.is_dict()) return false;
  const Dict& x = a.as_dict();
  const Dict& y = b.as_dict();
  // Copies of one shared entry read the same dictionary.
  if (&x == &y) return true;
  return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const Dict::Entry& p, const Dict::Entry& q) {
    return p.first == q.first && same_scalar(p.second, q.second);
  });
}

// Whether a recorded real is what recording real writes.
bool same_real(const Value& recorded, double real) {
  return same_bits(recorded.as_real(), normalize_real(real));
}
bool same_list(const Value& recorded, const Array& list) {
  const Array& items = recorded.as_array();
  return std::equal(list.begin(), list.end(), items.begin(), items.end(), same_entry);
}

}  // namespace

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
    record.append(TERM_OPERATION, static_cast<int64_t>(term.operation));
    record.append(TERM_POOL, term.pool);
    record.append(TERM_AMOUNT, term.amount);
    term_records.emplace_back(std::move(record));
  }
  // Attack results and their facts copy these records several times and never
  // write them: shared, a copy is a count instead of a walk. An empty list
  // costs nothing to copy.
  auto shared = [](Array list) {
    Value value(std::move(list));
    if (!value.as_array().empty()) value.share();
    return value;
  };
  Dict out;
  out.reserve(10 + extra_keys);
  out.append(REPORT_BASE, report.base);
  out.append(REPORT_FLAT, report.flat_total);
  if constexpr (TAKE)
    out.append(REPORT_FLAT_STACKING, std::move(report.flat_stacking));
  else
    out.append(REPORT_FLAT_STACKING, report.flat_stacking);
  out.append(REPORT_AFTER_FLAT, report.after_flat);
  out.append(REPORT_POOLS, shared(std::forward<Report>(report).pools));
  out.append(REPORT_FACTORS, shared(std::forward<Report>(report).factors));
  out.append(REPORT_TERMS, shared(std::move(term_records)));
  out.append(REPORT_BEFORE_OVERRIDE, report.before_override);
  out.append(REPORT_RESULT, report.result);
  out.append(REPORT_FINAL_FACTOR, report.final_factor);
  return out;
}

bool CalculationReport::makes(const Value& record) const {
  // The keys and their order are record_of's own; only the values can differ.
  const std::vector<Dict::Entry>& out = record.as_dict().entries();
  if (!same_real(out[8].second, result) || !same_real(out[0].second, base) ||
      !same_real(out[1].second, flat_total) || !same_real(out[3].second, after_flat) ||
      !same_real(out[7].second, before_override) || !same_real(out[9].second, final_factor) ||
      out[2].second.as_string() != flat_stacking || !same_list(out[4].second, pools) ||
      !same_list(out[5].second, factors))
    return false;
  const Array& term_records = out[6].second.as_array();
  if (term_records.size() != terms.size()) return false;
  for (size_t i = 0; i < terms.size(); ++i) {
    const ValueModifier& term = terms[i];
    const std::vector<Dict::Entry>& entries = term_records[i].as_dict().entries();
    if (entries[0].second.as_string() != term.source_uid || entries[1].second.as_id() != term.source_family ||
        entries[2].second.as_id() != term.key ||
        entries[3].second.as_int() != static_cast<int64_t>(term.operation) ||
        entries[4].second.as_id() != term.pool || !same_real(entries[5].second, term.amount))
      return false;
  }
  return true;
}

Value CalculationReport::to_record() const& {
  if (!kept_record_.is_null() && makes(kept_record_)) return kept_record_;
  return record_of(*this);
}

Value CalculationReport::to_record() && {
  if (!kept_record_.is_null() && makes(kept_record_)) return std::move(kept_record_);
  return record_of(std::move(*this));
}

Dict CalculationReport::to_record_dict(size_t extra_keys) && {
  if (kept_record_.is_null() || !makes(kept_record_)) return record_dict_of(std::move(*this), extra_keys);
  const Dict& kept = kept_record_.as_dict();
  Dict out;
  out.reserve(kept.size() + extra_keys);
  for (const auto& [key, value] : kept) out.append(key, value);
  return out;
}

}  // namespace wf
