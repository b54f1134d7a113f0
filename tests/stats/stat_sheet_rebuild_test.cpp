#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "model/contexts/stat_reader.h"
#include "stats/primary_attributes.h"
#include "stats/stat_sheet.h"

namespace wf {
namespace {

// One assembly as the stat assembly runs it: one source's terms, the shared
// primary conversions, then whatever the case adds before the build ends.
void assemble_for_rebuild_test(StatSheet& sheet, const std::vector<ValueModifier>& terms,
                               const std::function<void(StatSheet&)>& more = {}) {
  sheet.reset_sources();
  sheet.source_scale = 1.0;
  sheet.scale_exempt_stats.clear();
  sheet.set_source("i00000001", terms);
  sheet.rebuild_index();
  sheet.add_conversions(*PrimaryAttributes::shared_conversions(Id(), {}));
  if (more) more(sheet);
  sheet.resolve_conditions();
  sheet.finish_build();
}

TEST(StatSheetRebuild, AnUnchangedBuildKeepsItsGenerationAndReads) {
  const std::vector<ValueModifier> terms = {ValueModifier::flat("atk", 5),
                                            ValueModifier::pool_increase("hp_max", 0.5, "attribute")};
  StatSheet sheet;
  sheet.base = {{"strength", 10}};
  assemble_for_rebuild_test(sheet, terms);
  const uint64_t generation = sheet.generation();
  const std::shared_ptr<const CalculationReport> report = sheet.explain("hp_max");
  const StatMap snapshot = sheet.snapshot();

  assemble_for_rebuild_test(sheet, terms);
  EXPECT_EQ(sheet.generation(), generation);
  EXPECT_EQ(sheet.explain("hp_max"), report);  // the kept report itself
  EXPECT_TRUE(same_bits(sheet.snapshot(), snapshot));
  // Twice in a row, and for a copy made in between.
  StatSheet copy = sheet;
  assemble_for_rebuild_test(sheet, terms);
  assemble_for_rebuild_test(copy, terms);
  EXPECT_EQ(sheet.generation(), generation);
  EXPECT_TRUE(same_bits(copy.snapshot(), snapshot));
}

TEST(StatSheetRebuild, AnyDifferenceGivesANewGeneration) {
  const std::vector<ValueModifier> terms = {ValueModifier::flat("atk", 0.0)};
  struct Case {
    const char* name;
    std::function<void(StatSheet&)> before;  // between the two builds
    std::vector<ValueModifier> terms;        // of the second build
    std::function<void(StatSheet&)> more;    // inside the second build
    double atk;                              // the second build's atk
  };
  const Case cases[] = {
      // -0 equals 0 but is recorded otherwise.
      {"negative zero", {}, {ValueModifier::flat("atk", -0.0)}, {}, 5},
      {"other amount", {}, {ValueModifier::flat("atk", 1)}, {}, 6},
      {"other source", {}, {}, [](StatSheet& s) { s.set_source("i00000002", {}); }, 5},
      {"base written", [](StatSheet& s) { s.base.set("strength", 20); }, terms, {}, 10},
      {"scale written", [](StatSheet& s) { s.numerical_scale = 2; }, terms, {}, 10},
      {"grown", [](StatSheet& s) { s.grow("atk", 1); }, terms, {}, 6},
      {"source scale", {}, terms, [](StatSheet& s) { s.source_scale = 2; }, 10},
      // A conversion made anew is never known to compute the same.
      {"fresh conversion",
       {},
       terms,
       [](StatSheet& s) {
         s.add_conversion(
             "i00000001", "talent",
             AttributeConversion(ValueModifier::flat("armor", 0), {}, [](const StatReader&) { return 1.0; }));
       },
       5},
  };
  for (const Case& c : cases) {
    StatSheet sheet;
    sheet.base = {{"strength", 10}};
    assemble_for_rebuild_test(sheet, terms);
    const uint64_t generation = sheet.generation();
    EXPECT_EQ(sheet.value("atk"), 5) << c.name;
    if (c.before) c.before(sheet);
    assemble_for_rebuild_test(sheet, c.terms, c.more);
    EXPECT_NE(sheet.generation(), generation) << c.name;
    EXPECT_EQ(sheet.value("atk"), c.atk) << c.name;
  }
}

TEST(StatSheetRebuild, AReadByPositionFollowsEveryChange) {
  StatSheet sheet;
  sheet.base = {{"strength", 10}};
  assemble_for_rebuild_test(sheet, {ValueModifier::flat("hp_max", 5)});
  const uint32_t hp_max = static_cast<uint32_t>(sheet.rules().index_of("hp_max"));
  EXPECT_EQ(sheet.target_value(hp_max), sheet.value("hp_max"));  // unread, then kept
  EXPECT_EQ(sheet.target_value(hp_max), sheet.value("hp_max"));
  sheet.explain("hp_max");  // kept as a report
  const double before = sheet.target_value(hp_max);
  sheet.grow("hp_max", 7);
  EXPECT_EQ(sheet.target_value(hp_max), before + 7);
  assemble_for_rebuild_test(sheet, {ValueModifier::flat("hp_max", 1)});
  EXPECT_EQ(sheet.target_value(hp_max), before + 3);
}

}  // namespace
}  // namespace wf
