#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/value_codec.h"
#include "stats/stat_calculator.h"
#include "stats/stat_sheet.h"

namespace wf {
namespace {

StatSheet kept_record_sheet() {
  StatSheet sheet;
  sheet.base = {{"atk", 10}};
  sheet.set_source("i00000001",
                   {ValueModifier::flat("atk", 5), ValueModifier::pool_increase("atk", 0.5, "attribute"),
                    ValueModifier::multiply("atk", 2, "double")});
  sheet.rebuild_index();
  return sheet;
}

// The bytes a record encodes to: reals by their bits, types all the way down.
Bytes kept_record_bytes(const Value& record) {
  return encode_value(record);
}

// Copies of a sheet's kept report share its entries. A copy changed by its
// caller must still record exactly its own fields, as fresh and re-run reports do.
TEST(KeptReportRecord, RecordsWhatAFreshReportRecords) {
  const StatSheet sheet = kept_record_sheet();
  const CalculationProfile& profile = sheet.rules().profile("atk");
  const double original = sheet.original("atk");
  const std::vector<ValueModifier> terms = sheet.evaluate("atk", original).terms;
  const struct {
    const char* change;
    std::function<void(CalculationReport&)> apply;
  } cases[] = {
      {"none", [](CalculationReport&) {}},
      {"scaled", [](CalculationReport& r) { r.scaled(3); }},
      {"final factor", [](CalculationReport& r) { r.final_factor = 2; }},
      {"base", [](CalculationReport& r) { r.base = 11; }},
      {"result", [](CalculationReport& r) { r.result = 99; }},
      {"after flat to -0", [](CalculationReport& r) { r.after_flat = -0.0; }},
      {"flat stacking", [](CalculationReport& r) { r.flat_stacking = "lowest_positive"; }},
      {"pool entry", [](CalculationReport& r) { r.pools[0].as_dict().set("increase", 9.0); }},
      {"factors", [](CalculationReport& r) { r.factors.clear(); }},
      {"term amount", [](CalculationReport& r) { r.terms[0].amount = 7; }},
      {"term amount to -0", [](CalculationReport& r) { r.terms[0].amount = -0.0; }},
      {"term source", [](CalculationReport& r) { r.terms[1].source_uid = "i00000009"; }},
      {"term family", [](CalculationReport& r) { r.terms[1].source_family = Id("talent"); }},
      {"term operation",
       [](CalculationReport& r) { r.terms[0].operation = ValueModifier::Operation::FINAL_ADD; }},
      {"term dropped", [](CalculationReport& r) { r.terms.pop_back(); }},
  };
  // Each change, then none: the record the change left behind differs from
  // the plain one in that field alone.
  const std::function<void(CalculationReport&)> unchanged = [](CalculationReport&) {};
  for (const auto& c : cases) {
    for (const auto* apply : {&c.apply, &unchanged}) {
      SCOPED_TRACE(apply == &unchanged ? std::string("after ") + c.change : c.change);
      // Made without a sheet, so it carries no record.
      CalculationReport alone = StatCalculator::compute(original, terms, profile);
      (*apply)(alone);
      const Bytes expected = kept_record_bytes(alone.to_record());
      // Twice from the kept report, from a fresh one, and from one re-run on this base.
      for (int round = 0; round < 4; ++round) {
        CalculationReport report = round < 2 ? sheet.explain_with("atk", Query(), {})
                                   : round == 2
                                       ? sheet.evaluate("atk", original)
                                       : sheet.evaluate("atk", original + 1).recalculate(original, profile);
        (*apply)(report);
        CalculationReport copy = report;
        EXPECT_EQ(kept_record_bytes(Value(std::move(copy).to_record_dict(3))), expected) << round;
        EXPECT_EQ(kept_record_bytes(report.to_record()), expected) << round;
        EXPECT_EQ(kept_record_bytes(std::move(report).to_record()), expected) << round;
      }
    }
  }
}

}  // namespace
}  // namespace wf
