#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/value_codec.h"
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

// An explained report comes with the record its sheet made of it once; a copy
// that its caller changed must record its own fields, never the kept record.
TEST(KeptReportRecord, RecordsWhatAFreshReportRecords) {
  const StatSheet sheet = kept_record_sheet();
  const double original = sheet.original("atk");
  const struct {
    const char* change;
    std::function<void(CalculationReport&)> apply;
  } cases[] = {
      {"none", [](CalculationReport&) {}},
      {"scaled", [](CalculationReport& r) { r.scaled(3); }},
      {"final factor", [](CalculationReport& r) { r.final_factor = 2; }},
      {"base", [](CalculationReport& r) { r.base = 11; }},
      {"after flat to -0", [](CalculationReport& r) { r.after_flat = -0.0; }},
      {"flat stacking", [](CalculationReport& r) { r.flat_stacking = "lowest_positive"; }},
      {"pool entry", [](CalculationReport& r) { r.pools[0].as_dict().set("increase", 9.0); }},
      {"factors", [](CalculationReport& r) { r.factors.clear(); }},
      {"term amount", [](CalculationReport& r) { r.terms[0].amount = 7; }},
      {"term source", [](CalculationReport& r) { r.terms[1].source_uid = "i00000009"; }},
      {"term family", [](CalculationReport& r) { r.terms[1].source_family = Id("talent"); }},
      {"term operation",
       [](CalculationReport& r) { r.terms[0].operation = ValueModifier::Operation::FINAL_ADD; }},
      {"term dropped", [](CalculationReport& r) { r.terms.pop_back(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    CalculationReport fresh = sheet.evaluate("atk", original);
    c.apply(fresh);
    const Bytes expected = kept_record_bytes(fresh.to_record());
    // The first copy makes the kept record, the next ones are handed it.
    for (int round = 0; round < 2; ++round) {
      CalculationReport kept = sheet.explain_with("atk", Query(), {});
      c.apply(kept);
      EXPECT_EQ(kept_record_bytes(kept.to_record()), expected);
      EXPECT_EQ(kept_record_bytes(std::move(kept).to_record()), expected);
    }
  }
}

}  // namespace
}  // namespace wf
