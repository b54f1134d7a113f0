// Rows that declare that their modifiers hook reads only the status's
// progress have their terms kept while the progress is the same; a hook
// that read anything else would then answer stale terms. Each such row of
// the game is run on the same progress in a context full of other values
// and in one that shows only the progress: the terms must be the same, and
// nothing else may have been read.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/content_catalog.h"
#include "content/kit/status_row.h"
#include "model/contexts/modifier_context.h"
#include "model/definitions/definition_table.h"
#include "model/records/content_instance.h"
#include "stats/stat_sheet.h"

namespace wf::progress_only_rows_test {
namespace {

// The progress each declaring row is tried on, as its appliers pass it.
const std::map<std::string, std::vector<Dict>>& tried_progress() {
  static const std::map<std::string, std::vector<Dict>> PROGRESS = {
      {"status.death.health_cut", {Dict(), Dict{{"loss_log", -0.05}}, Dict{{"loss_log", -3.0}}}},
      {"status.death.drain_trait",
       {Dict(), Dict{{"stat", "strength"}, {"value", -10.0}}, Dict{{"stat", "atk"}, {"value", 25.0}},
        Dict{{"stat", "no_such_stat"}, {"value", 4.0}}}},
      {"status.ingested_attack", {Dict(), Dict{{"stacks", 1.0}}, Dict{{"stacks", 3.0}}}},
      {"status.ingested_guard", {Dict(), Dict{{"stacks", 1.0}}, Dict{{"stacks", 3.0}}}},
      {"status.ingested_armor", {Dict(), Dict{{"stacks", 1.0}}, Dict{{"stacks", 3.0}}}},
  };
  return PROGRESS;
}

TEST(ProgressOnlyRows, ReadNothingButTheirProgress) {
  DefinitionTable table;
  register_content(table);
  std::vector<std::string> declaring;
  for (const std::string& name : table.names()) {
    const std::unique_ptr<ContentDefinition> made = table.make(name);
    const auto* status = dynamic_cast<const content::RowStatus*>(made.get());
    if (status == nullptr || !status->row().modifiers_read_only_progress) continue;
    declaring.push_back(name);
    const content::StatusRow& row = status->row();
    ASSERT_NE(row.modifiers, nullptr) << name;
    EXPECT_TRUE(status->stat_hooks_read_only_progress()) << name;
    auto tried = tried_progress().find(name);
    ASSERT_NE(tried, tried_progress().end()) << name << " declares it: list progress to try it on";
    for (size_t i = 0; i < tried->second.size(); ++i) {
      const Dict& progress = tried->second[i];
      SCOPED_TRACE(name + ", progress " + std::to_string(i));
      ContentInstance instance;
      instance.uid = "i00000001";
      instance.owner_id = "player";
      instance.definition_id = Id(name);
      instance.edit_progress() = progress;
      Dict resource_reads, progress_reads;
      std::vector<ThresholdCheck> checks;
      const ModifierContext full(instance, std::make_shared<BuildSnapshot>(),
                                 Frozen<StatMap>(StatMap{{"strength", 50}, {"atk", 120}, {"hp_max", 300}}),
                                 77, 33, 500, 9, &resource_reads, &progress_reads, &checks);
      const std::vector<ValueModifier> seen_all = row.modifiers(row, full);
      const std::vector<ValueModifier> seen_progress =
          row.modifiers(row, ModifierContext::progress_only(full));
      EXPECT_TRUE(StatSheet::same_terms(seen_all, seen_progress));
      EXPECT_TRUE(resource_reads.empty());
      EXPECT_TRUE(checks.empty());
    }
  }
  EXPECT_EQ(declaring.size(), tried_progress().size());
}

}  // namespace
}  // namespace wf::progress_only_rows_test
