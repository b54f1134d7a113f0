#include "battle/report_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/printf_format.h"
#include "stats/calculation_report.h"
#include "stats/stat_sheet.h"

namespace wf {
namespace {

// A sheet with one source's terms indexed, as the assembly leaves it.
StatSheet report_records_sheet(const std::vector<ValueModifier>& terms) {
  StatSheet sheet;
  sheet.set_source("i00000001", terms);
  sheet.rebuild_index();
  return sheet;
}

// What the record must be: the record of the sheet's report made afresh.
Value fresh_record(const StatSheet& sheet, Id stat, const Query& query, const TermRange& extra) {
  return sheet.explain_with(stat, query, extra).to_record();
}

TEST(ReportRecords, KeptRecordFollowsEveryChangeOfTheSheet) {
  const Id stat("final_damage_reduction");
  ReportRecords records;
  StatSheet sheet = report_records_sheet({ValueModifier::flat(stat, 5)});
  const Query query{{"damage_type", "physical"}};

  ReportRecords::Explained first = records.explain(sheet, stat, query, {});
  EXPECT_EQ(first.result, 5);
  EXPECT_TRUE(identical(first.record, fresh_record(sheet, stat, query, {})));
  EXPECT_TRUE(identical(records.explain(sheet, stat, query, {}).record, first.record));

  // New terms and permanent growth each give a new report, and a new record.
  sheet.set_source("i00000001", {ValueModifier::flat(stat, 7, "changed")});
  sheet.rebuild_index();
  ReportRecords::Explained changed = records.explain(sheet, stat, query, {});
  EXPECT_EQ(changed.result, 7);
  EXPECT_TRUE(identical(changed.record, fresh_record(sheet, stat, query, {})));
  EXPECT_FALSE(identical(changed.record, first.record));
  sheet.grow(stat, 2);
  EXPECT_EQ(records.explain(sheet, stat, query, {}).result, 9);
  EXPECT_TRUE(
      identical(records.explain(sheet, stat, query, {}).record, fresh_record(sheet, stat, query, {})));

  // Extra terms are the caller's own calculation, never a kept one.
  const std::vector<ValueModifier> extra = {ValueModifier::flat(stat, 1, "extra")};
  ReportRecords::Explained with = records.explain(sheet, stat, query, extra);
  EXPECT_EQ(with.result, 10);
  EXPECT_TRUE(identical(with.record, fresh_record(sheet, stat, query, extra)));
}

TEST(ReportRecords, ManySheetsInTurnEachGetTheirOwnRecord) {
  // More sheets than entries, read twice round: every entry is replaced on the way.
  const Id stat("damage_cap_flat");
  std::vector<StatSheet> sheets;
  for (int i = 0; i < 40; ++i)
    sheets.push_back(report_records_sheet({ValueModifier::flat(stat, i, Id(wf::printf_format("k%d", i)))}));
  ReportRecords records;
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < sheets.size(); ++i) {
      ReportRecords::Explained explained = records.explain(sheets[i], stat, Query(), {});
      EXPECT_EQ(explained.result, static_cast<double>(i));
      EXPECT_TRUE(identical(explained.record, fresh_record(sheets[i], stat, Query(), {})));
    }
  }
}

// Written into a record, the report lands under the key asked, replacing what
// the record held there and leaving the rest; with or without extra terms it
// is the record explain() hands out, and the result comes back.
TEST(ReportRecords, ExplainedIntoARecordReplacesOnlyItsKey) {
  const Id stat("final_damage_reduction");
  ReportRecords records;
  const StatSheet sheet = report_records_sheet({ValueModifier::flat(stat, 0.25)});
  const Query query{{"damage_type", "physical"}};
  const std::vector<ValueModifier> extra = {ValueModifier::flat(stat, 0.5, "extra")};
  const std::vector<ValueModifier> none;
  struct Case {
    const char* name;
    const std::vector<ValueModifier>& terms;
    double result;
  };
  const Case cases[] = {{"kept", none, 0.25}, {"with extra terms", extra, 0.75}};
  for (const Case& c : cases) {
    Dict record{{"armor_factor", 0.8}};
    EXPECT_EQ(records.explain_into(record, stat, sheet, stat, query, c.terms), c.result) << c.name;
    // Twice: the second replaces the first in its place.
    EXPECT_EQ(records.explain_into(record, stat, sheet, stat, query, c.terms), c.result) << c.name;
    ASSERT_EQ(record.size(), 2u) << c.name;
    EXPECT_EQ(record.at("armor_factor"), Value(0.8)) << c.name;
    EXPECT_TRUE(identical(record.at(stat), fresh_record(sheet, stat, query, c.terms))) << c.name;
    EXPECT_TRUE(identical(record.at(stat), records.explain(sheet, stat, query, c.terms).record)) << c.name;
  }
}

}  // namespace
}  // namespace wf
