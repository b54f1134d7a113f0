#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/contexts/stat_reader.h"
#include "platform/check.h"
#include "platform/rng.h"
#include "stats/attribute_exchange.h"
#include "stats/primary_attributes.h"
#include "stats/stat_sheet.h"
#include "stats/stat_sheet_test_peer.h"
#include "support/holdings_check.h"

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

// A reopened build files into the index it holds only what it sets and
// takes out what it drops; whatever it adds (before, between or after the
// held uids, after a term grew, scoped), drops or sets anew, the sheet reads
// as one filled from scratch with the same lists, term by term, and has the
// same scope keys; whether it keeps the held lists one by one or all at
// once, dropping the others, keeps the conversions or adds them again, and
// whether a held list is scoped.
TEST(StatSheetRebuild, AReopenedBuildFilesWhatItChangesAsAFullBuild) {
  using Lists = std::vector<std::pair<const char*, std::vector<ValueModifier>>>;
  Query fire;
  fire.set(Id("damage_type"), Id("fire"));
  const ValueModifier scoped = ValueModifier::flat("atk", 4).when(fire);
  const Lists plain_held = {{"i00000002", {ValueModifier::flat("atk", 1), ValueModifier::flat("armor", 2)}},
                            {"i00000004", {ValueModifier::flat("atk", 3)}},
                            {"i00000006", {ValueModifier::pool_increase("hp_max", 0.5, "attribute")}}};
  const Lists scoped_held = [&] {
    Lists lists = plain_held;
    lists[1].second.push_back(ValueModifier::flat("armor", 6).when(fire));
    lists[1].second.push_back(ValueModifier::flat("luck", 2).when(fire));  // a stat no conversion reaches
    return lists;
  }();
  struct Case {
    const char* name;
    Lists added;
    const char* dropped;                     // a held uid left out, or null
    std::function<void(StatSheet&)> before;  // between the builds
    Lists renewed = {};                      // held uids set anew instead of kept
  };
  const Case cases[] = {
      {"after the held", {{"i00000007", {ValueModifier::flat("atk", 5)}}}, nullptr, {}},
      {"two after the held",
       {{"i00000007", {ValueModifier::flat("atk", 5)}}, {"i00000008", {ValueModifier::flat("armor", 1)}}},
       nullptr,
       {}},
      {"two after the held, set out of order",
       {{"i00000008", {ValueModifier::flat("atk", 5)}}, {"i00000007", {ValueModifier::flat("atk", 6)}}},
       nullptr,
       {}},
      {"between the held",
       {{"i00000003", {ValueModifier::flat("healing", 0.5), ValueModifier::flat("atk", 7)}},
        {"i00000005", {ValueModifier::flat("armor", 9)}}},
       nullptr,
       {}},
      {"before the held", {{"i00000001", {ValueModifier::flat("luck", 2)}}}, nullptr, {}},
      {"after a term grew",
       {{"i00000003", {ValueModifier::flat("atk", 2)}}},
       nullptr,
       [](StatSheet& s) {
         s.grow_modifier(ValueModifier::flat("atk", 6));
         s.grow_modifier(ValueModifier::flat("luck", 1));
       }},
      {"scoped", {{"i00000003", {scoped}}}, nullptr, {}},
      {"beside a dropped one", {{"i00000005", {ValueModifier::flat("armor", 1)}}}, "i00000004", {}},
      {"the first dropped", {}, "i00000002", {}},
      {"the last dropped, a term grown", {}, "i00000006", [](StatSheet& s) { s.grow("atk", 2); }},
      {"one set anew", {}, nullptr, {}, {{"i00000004", {ValueModifier::flat("armor", 8)}}}},
      // Over the targets it held, in their order, every ref stands: only
      // the terms they point at moved.
      {"one set anew over its own targets",
       {},
       nullptr,
       {},
       {{"i00000002", {ValueModifier::flat("atk", 5), ValueModifier::flat("armor", 7)}}}},
      {"one set anew over its own targets in another order",
       {},
       nullptr,
       {},
       {{"i00000002", {ValueModifier::flat("armor", 2), ValueModifier::flat("atk", 1)}}}},
      {"one set anew over its own target, now scoped",
       {},
       nullptr,
       {},
       {{"i00000004", {ValueModifier::flat("atk", 3).when(fire)}}}},
      {"two set anew over their own targets, a term grown",
       {},
       nullptr,
       [](StatSheet& s) { s.grow_modifier(ValueModifier::flat("atk", 6)); },
       {{"i00000002", {ValueModifier::flat("atk", 2), ValueModifier::flat("armor", 2)}},
        {"i00000006", {ValueModifier::pool_increase("hp_max", 0.75, "attribute")}}}},
      {"one set anew, one dropped, one added",
       {{"i00000001", {ValueModifier::flat("atk", 2)}}},
       "i00000006",
       {},
       {{"i00000002", {ValueModifier::flat("healing", 0.25)}}}},
      // Set anew in their places: what the held lists filed goes, and the
      // stats converted from the moved ones (strength into atk and hp_max,
      // agility into armor) are read again.
      {"one set anew onto a converted stat",
       {},
       nullptr,
       {},
       {{"i00000004", {ValueModifier::flat("strength", 6), ValueModifier::flat("atk", 3)}}}},
      {"two set anew, one to nothing, one longer",
       {},
       nullptr,
       {},
       {{"i00000002", {}},
        {"i00000006",
         {ValueModifier::flat("agility", 5), ValueModifier::pool_increase("hp_max", 0.25, "attribute"),
          ValueModifier::flat("armor", 1)}}}},
      {"one set anew before one added after it, one dropped",
       {{"i00000005", {ValueModifier::flat("strength", 2)}}},
       "i00000002",
       {},
       {{"i00000004", {ValueModifier::flat("armor", 4).when(fire)}}}},
      {"nothing", {}, nullptr, {}},
  };
  const auto& conversions = *PrimaryAttributes::shared_conversions(Id(), {});
  struct Run {
    const Case* c;
    bool all_at_once, keep_conversions;
    const Lists* held;
  };
  std::vector<Run> runs;
  for (const Case& c : cases)
    for (bool all : {false, true})
      for (bool keep : {false, true})
        for (const Lists* held : {&plain_held, &scoped_held}) runs.push_back({&c, all, keep, held});
  for (const auto& [run, all_at_once, keep_conversions, held_lists] : runs) {
    const Case& c = *run;
    const Lists& held = *held_lists;
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(all_at_once ? "kept all at once" : "kept one by one");
    SCOPED_TRACE(keep_conversions ? "conversions kept" : "conversions added again");
    SCOPED_TRACE(&held == &scoped_held ? "a held list scoped" : "nothing held scoped");
    StatSheet sheet;
    sheet.base = {{"strength", 10}, {"agility", 4}};
    sheet.reset_sources();
    for (const auto& [uid, terms] : held) sheet.set_source(uid, terms);
    sheet.rebuild_index();
    sheet.add_conversions(conversions);
    sheet.finish_build();
    sheet.snapshot();
    if (c.before) c.before(sheet);

    const uint64_t era = StatSheetTestPeer::index_era(sheet);
    sheet.reopen_sources(keep_conversions);
    if (all_at_once) sheet.keep_held_sources();
    Lists now;
    for (const auto& [uid, terms] : held) {
      if (c.dropped != nullptr && std::string(uid) == c.dropped) {
        if (all_at_once) sheet.drop_held_source(uid);
        continue;
      }
      auto renewed = std::find_if(c.renewed.begin(), c.renewed.end(),
                                  [&](const auto& list) { return std::string(list.first) == uid; });
      if (renewed != c.renewed.end()) {
        if (all_at_once) sheet.drop_held_source(uid);
        sheet.set_source(uid, renewed->second);
        now.emplace_back(uid, renewed->second);
        continue;
      }
      if (!all_at_once) {
        EXPECT_TRUE(sheet.keep_held_source(uid));
      }
      now.emplace_back(uid, terms);
    }
    for (const auto& [uid, terms] : c.added) {
      sheet.set_source(uid, terms);
      now.emplace_back(uid, terms);
    }
    sheet.rebuild_index();
    EXPECT_EQ(StatSheetTestPeer::index_era(sheet), era) << "filed in full, not patched";
    if (!keep_conversions) sheet.add_conversions(conversions);
    sheet.finish_build();
    EXPECT_TRUE(sheet.indexed_as_listed());

    StatSheet full = sheet.clone();
    full.reset_sources();
    for (const auto& [uid, terms] : now) full.set_source(uid, terms);
    full.rebuild_index();
    full.add_conversions(conversions);
    full.finish_build();
    EXPECT_TRUE(same_bits(sheet.snapshot(), full.snapshot()));
    for (Id stat : {Id("atk"), Id("armor"), Id("hp_max"), Id("healing"), Id("luck")}) {
      SCOPED_TRACE(stat.str());
      EXPECT_TRUE(StatSheet::same_terms(sheet.explain(stat)->terms, full.explain(stat)->terms));
      EXPECT_EQ(sheet.scope_keys(stat), full.scope_keys(stat));
    }
    EXPECT_EQ(sheet.value("atk", fire), full.value("atk", fire));
    EXPECT_EQ(sheet.value("armor", fire), full.value("armor", fire));
    EXPECT_EQ(sheet.value("luck", fire), full.value("luck", fire));
  }
}

// A held list set again moves the reads of the targets whose terms in it
// changed, not of every target it names; each reads as a sheet built in full.
TEST(StatSheetRebuild, AListSetAgainMovesOnlyTheTargetsWhoseTermsInItChanged) {
  using Terms = StatSheet::Terms;
  auto build = [](StatSheet& sheet, const Terms& terms) {
    sheet.set_source("i00000001", terms);
    sheet.rebuild_index();
    sheet.resolve_conditions();
    sheet.finish_build();
  };
  StatSheet sheet;
  sheet.base = {{"strength", 10}};
  sheet.reset_sources();
  build(sheet,
        {ValueModifier::flat("armor", 2), ValueModifier::flat("luck", 1), ValueModifier::flat("armor", 3)});
  const std::vector<Id> stats = {"armor", "luck", "healing"};
  auto stamps = [&] {
    std::vector<uint64_t> out;
    for (Id stat : stats)
      out.push_back(sheet.target_reads_stamp(static_cast<uint32_t>(sheet.rules().index_of(stat))));
    return out;
  };
  struct Step {
    const char* name;
    Terms terms;
    std::vector<bool> moved;  // per stat
  };
  const Step steps[] = {
      {"a later term of one target changed",
       {ValueModifier::flat("armor", 2), ValueModifier::flat("luck", 1), ValueModifier::flat("armor", 4)},
       {true, false, false}},
      {"a term added to the other",
       {ValueModifier::flat("armor", 2), ValueModifier::flat("luck", 1), ValueModifier::flat("luck", 1),
        ValueModifier::flat("armor", 4)},
       {false, true, false}},
      {"the same terms in another order across targets",
       {ValueModifier::flat("luck", 1), ValueModifier::flat("armor", 2), ValueModifier::flat("armor", 4),
        ValueModifier::flat("luck", 1)},
       {false, false, false}},
      {"a target's own two terms swapped",
       {ValueModifier::flat("luck", 1), ValueModifier::flat("armor", 4), ValueModifier::flat("armor", 2),
        ValueModifier::flat("luck", 1)},
       {true, false, false}},
      {"a target gone, one new",
       {ValueModifier::flat("armor", 4), ValueModifier::flat("armor", 2),
        ValueModifier::flat("healing", 0.5)},
       {false, true, true}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    for (Id stat : stats) sheet.value(stat);
    const std::vector<uint64_t> before = stamps();
    sheet.reopen_sources(true);
    build(sheet, step.terms);
    ASSERT_TRUE(sheet.at_finished_build());
    const std::vector<uint64_t> after = stamps();
    for (size_t i = 0; i < stats.size(); ++i)
      EXPECT_EQ(after[i] != before[i], step.moved[i]) << stats[i].str();
    StatSheet full;
    full.base = sheet.base;
    full.reset_sources();
    build(full, step.terms);
    for (Id stat : stats) EXPECT_EQ(sheet.value(stat), full.value(stat)) << stat.str();
  }
}

// A reader's maps kept at a finished build are brought up to date by what the
// builds since touched; a sheet that moved outside a build cannot tell.
TEST(StatSheetRebuild, KeptReadsAdvanceByWhatTheBuildsTouched) {
  auto build = [](StatSheet& sheet, double armor, double healing) {
    sheet.set_source("i00000002", {ValueModifier::flat("armor", armor), ValueModifier::flat("healing", healing)});
    sheet.rebuild_index();
    sheet.resolve_conditions();
    sheet.finish_build();
  };
  auto reopen = [&build](StatSheet& sheet, double armor, double healing) {
    sheet.reopen_sources(true);
    EXPECT_TRUE(sheet.keep_held_source("i00000001"));
    build(sheet, armor, healing);
  };
  StatSheet sheet;
  sheet.base = {{"strength", 10}};
  sheet.reset_sources();
  sheet.set_source("i00000001", {ValueModifier::flat("atk", 5)});
  build(sheet, 2, 0.5);
  ASSERT_TRUE(sheet.at_finished_build());
  const uint64_t first = sheet.generation();
  const StatMap stats = sheet.snapshot(), rates = sheet.base_rates();
  const uint32_t armor = static_cast<uint32_t>(sheet.rules().index_of("armor"));
  const uint32_t healing = static_cast<uint32_t>(sheet.rules().index_of("healing"));
  const auto& rate_targets = CalculationRules::rate_targets();
  const auto healing_rate = static_cast<uint32_t>(
      std::find(rate_targets.begin(), rate_targets.end(), Id("healing")) - rate_targets.begin());

  // Two reopened builds, each changing one stat; atk stays as it was.
  reopen(sheet, 4, 0.5);
  reopen(sheet, 4, 0.25);
  ASSERT_NE(sheet.generation(), first);
  StatSheet::ReadMoves moves;
  ASSERT_TRUE(sheet.advance_reads(first, stats, rates, moves));
  auto positions = [](const std::vector<std::pair<uint32_t, double>>& moved) {
    std::vector<uint32_t> out;
    for (const auto& entry : moved) out.push_back(entry.first);
    return out;
  };
  EXPECT_EQ(positions(moves.stats), (std::vector<uint32_t>{armor, healing}));
  EXPECT_EQ(positions(moves.rates), std::vector<uint32_t>{healing_rate});
  StatMap kept_stats = stats, kept_rates = rates;
  for (const auto& [position, value] : moves.stats) kept_stats.value_at(position) = value;
  for (const auto& [position, value] : moves.rates) kept_rates.value_at(position) = value;
  EXPECT_TRUE(same_bits(kept_stats, sheet.snapshot()));
  EXPECT_TRUE(same_bits(kept_rates, sheet.base_rates()));

  // A generation the sheet has not reached.
  EXPECT_FALSE(sheet.advance_reads(sheet.generation() + 1, stats, rates, moves));
  // A permanent term grown, appended or merged, tells its target: that one moved besides.
  const uint32_t atk = static_cast<uint32_t>(sheet.rules().index_of("atk"));
  const double atk_before = sheet.value("atk");
  Query fire;
  fire.set(Id("damage_type"), Id("fire"));
  for (const ValueModifier& term : {ValueModifier::flat("atk", 1), ValueModifier::flat("atk", 1),
                                    ValueModifier::flat("atk", 2).when(fire)}) {
    sheet.grow_modifier(term);
    ASSERT_TRUE(sheet.at_finished_build());
    ASSERT_TRUE(sheet.advance_reads(first, stats, rates, moves));
    EXPECT_EQ(positions(moves.stats), (std::vector<uint32_t>{atk, armor, healing}));
  }
  EXPECT_EQ(sheet.value("atk"), atk_before + 2);
  EXPECT_EQ(sheet.value("atk", fire), atk_before + 4);
  // A change outside a build after a value was written directly cannot tell.
  sheet.base.set("strength", 11);
  sheet.grow_modifier(ValueModifier::flat("atk", 1));
  EXPECT_FALSE(sheet.at_finished_build());
  EXPECT_FALSE(sheet.advance_reads(first, stats, rates, moves));
}

// A reopened build that makes its late conversions anew carries the reads
// of what neither its changed lists nor those conversions reach; a list
// dropped and set again as it was (an item's) touches nothing. Every read
// is what a sheet built in full gives.
TEST(StatSheetRebuild, AReopenedBuildCarriesReadsPastFreshConversions) {
  auto conversion = [](double share) {
    return AttributeConversion(ValueModifier::flat("healing", 0), {"armor"},
                               [share](const StatReader& reader) { return reader.value("armor") * share; });
  };
  struct Case {
    const char* name;
    double share;  // of the fresh conversion
    std::vector<ValueModifier> item;  // set again after it was dropped
    bool moves;                       // whether any read differs from the first build's
  };
  const std::vector<ValueModifier> item{ValueModifier::flat("armor", 2), ValueModifier::flat("atk", 3)};
  const std::vector<Case> cases{
      {"the same conversion made anew", 0.1, item, false},
      {"a conversion that reads otherwise", 0.2, item, true},
      {"the item's terms changed", 0.1, {ValueModifier::flat("armor", 5)}, true},
      {"the item gone", 0.1, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fill = [&](StatSheet& sheet, const std::vector<ValueModifier>& item_terms, double share) {
      sheet.set_source("i00000001", {ValueModifier::flat("strength", 4)});
      sheet.rebuild_index();
      if (!item_terms.empty()) {
        sheet.set_source("i00000009", item_terms);
        sheet.rebuild_index();
      }
      sheet.add_conversions(*PrimaryAttributes::shared_conversions(Id(), {}));
      sheet.add_conversion("i00000001", "talent", conversion(share));
      sheet.resolve_conditions();
      sheet.finish_build();
    };
    StatSheet sheet;
    sheet.base = {{"strength", 10}, {"armor", 1}};
    sheet.reset_sources();
    fill(sheet, item, 0.1);
    const StatMap before = sheet.snapshot();
    EXPECT_GT(sheet.value("healing"), 0.0);

    sheet.reopen_sources();
    sheet.keep_held_sources();
    sheet.drop_held_source("i00000009");
    fill(sheet, c.item, c.share);
    StatSheet fresh;
    fresh.base = sheet.base;
    fresh.reset_sources();
    fill(fresh, c.item, c.share);
    EXPECT_TRUE(same_bits(sheet.snapshot(), fresh.snapshot()));
    EXPECT_NE(same_bits(sheet.snapshot(), before), c.moves);
  }
}

// A growth moves one original value: the reads of what reads it neither
// itself nor through a conversion hold on, and every read is what a sheet
// without kept reads gives. Written values and exchanges leave none held.
TEST(StatSheetRebuild, AGrowthKeepsTheReadsOfWhatItDoesNotReach) {
  struct Case {
    const char* name;
    std::function<void(StatSheet&)> before;  // after the build, before the growth
    bool held;
  };
  const Case cases[] = {
      {"growth alone", {}, true},
      {"base written", [](StatSheet& s) { s.base.set("intelligence", 30); }, false},
      {"scale written", [](StatSheet& s) { s.numerical_scale = 2; }, false},
      {"exchange", [](StatSheet& s) { s.exchange_attributes(AttributeExchange("luck", "armor")); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatSheet sheet;
    sheet.base = {{"strength", 10}, {"luck", 3}};
    assemble_for_rebuild_test(sheet, {ValueModifier::flat("armor", 5), ValueModifier::flat("healing", 0.5)});
    if (c.before) c.before(sheet);
    const uint64_t first = sheet.generation();
    const StatMap stats = sheet.snapshot(), rates = sheet.base_rates();
    sheet.grow("strength", 4);
    sheet.grow("strength", 1);
    StatSheet fresh = sheet;
    fresh.clear_caches();
    EXPECT_TRUE(same_bits(sheet.snapshot(), fresh.snapshot()));
    EXPECT_TRUE(same_bits(sheet.base_rates(), fresh.base_rates()));
    EXPECT_EQ(sheet.original("strength"), 15);
    StatSheet::ReadMoves moves;
    ASSERT_EQ(sheet.advance_reads(first, stats, rates, moves), c.held);
    if (!c.held) continue;
    const StatMap now = sheet.snapshot();
    for (const auto& [position, value] : moves.stats)
      EXPECT_NE(sheet.rules().targets()[position], Id("armor")) << "armor reads no strength";
    ASSERT_FALSE(moves.stats.empty());
    StatMap kept = stats;
    for (const auto& [position, value] : moves.stats) kept.value_at(position) = value;
    EXPECT_TRUE(same_bits(kept, now));
  }
}

// The build after growths, of any kind, carries the reads the growths left
// standing: what no growth reached keeps its stamp, what one reached is read
// anew. A permanent value written directly before the growth leaves nothing
// to carry. Every read agrees with a sheet that keeps none.
TEST(StatSheetRebuild, ABuildAfterAGrowthCarriesTheReadsItLeftStanding) {
  const std::vector<ValueModifier> terms = {ValueModifier::flat("armor", 5), ValueModifier::flat("healing", 0.5)};
  const std::vector<ValueModifier> changed = {ValueModifier::flat("armor", 5), ValueModifier::flat("healing", 1)};
  struct Build {
    const char* name;
    std::function<void(StatSheet&)> run;
  };
  const Build builds[] = {
      {"the same build", [&](StatSheet& s) { assemble_for_rebuild_test(s, terms); }},
      {"another term", [&](StatSheet& s) { assemble_for_rebuild_test(s, changed); }},
      {"reopened",
       [&](StatSheet& s) {
         s.reopen_sources(true);
         s.set_source("i00000001", terms);
         s.set_source("i00000002", {ValueModifier::flat("healing", 1)});
         s.rebuild_index();
         s.resolve_conditions();
         s.finish_build();
       }},
  };
  for (const Build& build : builds)
    for (const bool written : {false, true}) {
      SCOPED_TRACE(std::string(build.name) + (written ? ", permanent written" : ""));
      StatSheet sheet;
      auto stamp = [&sheet](Id stat) {
        return sheet.target_reads_stamp(static_cast<uint32_t>(sheet.rules().index_of(stat)));
      };
      sheet.base = {{"strength", 10}, {"luck", 3}};
      assemble_for_rebuild_test(sheet, terms);
      sheet.snapshot();
      const uint64_t armor = stamp("armor"), strength = stamp("strength");
      if (written) sheet.permanent.set("luck", 4);
      sheet.grow("strength", 4);
      sheet.grow("strength", 1);
      build.run(sheet);
      EXPECT_TRUE(sheet.at_finished_build());
      EXPECT_EQ(stamp("armor") == armor, !written) << "armor reads no strength";
      EXPECT_NE(stamp("strength"), strength);
      StatSheet fresh = sheet;
      fresh.clear_caches();
      EXPECT_TRUE(same_bits(sheet.snapshot(), fresh.snapshot()));
      EXPECT_TRUE(same_bits(sheet.base_rates(), fresh.base_rates()));
      EXPECT_TRUE(same_bits(sheet.source_values(), fresh.source_values()));
      EXPECT_EQ(sheet.value("luck"), written ? 7 : 3);
    }
}

// Who reads what through a conversion is kept while a build adds the very
// same shared conversions again; other conversions, even over the same
// targets, read otherwise, and a growth reaches what they read.
TEST(StatSheetRebuild, AGrowthReachesWhatTheConversionsNowRead) {
  using Shared = std::vector<std::shared_ptr<const AttributeConversion>>;
  auto reading = [](Id stat) {
    AttributeConversion conversion(ValueModifier::flat("healing", 0), {stat},
                                   [stat](const StatReader& reader) { return reader.value(stat) * 0.1; });
    conversion.modifier.source_uid = "i00000001";
    conversion.modifier.source_family = "talent";
    return Shared{std::make_shared<const AttributeConversion>(std::move(conversion))};
  };
  const Shared armor = reading("armor"), luck = reading("luck"), luck_again = reading("luck");
  struct Case {
    const char* name;
    std::vector<const Shared*> builds;  // one build each, the last one grown after
    Id grown;
  };
  const Case cases[] = {
      {"the same conversions again", {&armor, &armor}, "armor"},
      {"conversions reading another stat", {&armor, &luck}, "luck"},
      {"back to the first", {&armor, &luck, &armor}, "armor"},
      {"alike but made anew", {&luck, &luck_again}, "luck"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatSheet sheet;
    sheet.base = {{"armor", 10}, {"luck", 20}};
    for (const Shared* shared : c.builds) {
      assemble_for_rebuild_test(sheet, {ValueModifier::flat("atk", 1)},
                                [shared](StatSheet& s) { s.add_conversions(*shared); });
      sheet.snapshot();
    }
    const double healing = sheet.value("healing");
    sheet.grow(c.grown, 10);
    StatSheet fresh = sheet;
    fresh.clear_caches();
    EXPECT_TRUE(same_bits(sheet.snapshot(), fresh.snapshot()));
    EXPECT_GT(sheet.value("healing"), healing);
  }
}

// Kept reads ride through growths and reopened builds; whatever the sheet
// went through, each read is what a sheet that keeps none reads. Random runs
// of growths, reopened and full builds, changes outside a build and reads of
// every kind (some in the middle of a build), against a fresh copy.
TEST(StatSheetRebuild, KeptReadsAgreeWithAFreshSheetOverRandomChanges) {
  const Id stats[] = {"strength", "agility", "intelligence", "technique", "atk",
                      "armor",    "hp_max",  "mp_max",       "healing",   "luck"};
  const char* const uids[] = {"i00000001", "i00000002", "i00000003"};
  const auto& conversions = *PrimaryAttributes::shared_conversions(Id(), {});
  for (int64_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    Rng rng(seed);
    auto stat = [&] { return stats[rng.random_index(std::size(stats))]; };
    auto amount = [&] { return static_cast<double>(rng.random_int(-3, 9)); };
    auto some_terms = [&] {
      std::vector<ValueModifier> terms;
      for (int64_t n = rng.random_int(0, 3); n > 0; --n)
        terms.push_back(rng.random_index(3) == 0 ? ValueModifier::pool_increase("hp_max", amount() / 10, "attribute")
                                                 : ValueModifier::flat(stat(), amount()));
      return terms;
    };
    std::vector<std::vector<ValueModifier>> lists = {some_terms(), some_terms(), some_terms()};
    StatSheet sheet;
    sheet.base = {{"strength", 10}, {"agility", 4}, {"intelligence", 6}};

    // Every kind of read of one stat, or of the whole sheet; the same of a
    // copy whose new generation holds none of the kept reads.
    auto read_some = [&](const StatSheet& of) {
      std::vector<double> out;
      const Id read = stat();
      const auto position = static_cast<uint32_t>(of.rules().index_of(read));
      switch (rng.random_index(6)) {
        case 0: out.push_back(of.value(read)); break;
        case 1: out.push_back(of.explain(read)->result); break;
        case 2: out.push_back(of.target_value(position)); break;
        case 3:
          for (const auto& [name, rate] : of.base_rates()) out.push_back(rate);
          break;
        case 4:
          for (const auto& [family, amounts] : of.source_values())
            for (const auto& [name, value] : amounts.as_dict()) out.push_back(value.as_real());
          break;
        default:
          for (const auto& [name, value] : of.snapshot()) out.push_back(value);
      }
      return out;
    };
    auto agrees = [&](const char* step) {
      SCOPED_TRACE(step);
      StatSheet fresh = sheet;
      fresh.clear_caches();
      const Rng at = rng;
      const std::vector<double> kept = read_some(sheet);
      rng = at;  // the same read of the fresh copy
      const std::vector<double> now = read_some(fresh);
      ASSERT_EQ(kept.size(), now.size());
      for (size_t i = 0; i < kept.size(); ++i) EXPECT_TRUE(same_bits(kept[i], now[i])) << i;
      EXPECT_TRUE(same_bits(sheet.source_values(), fresh.source_values()));
    };
    auto fill = [&](bool reopened, bool keep_conversions) {
      for (size_t i = 0; i < lists.size(); ++i)
        if (!reopened || rng.random_index(2) == 0 || !sheet.keep_held_source(uids[i]))
          sheet.set_source(uids[i], lists[i]);
      sheet.rebuild_index();
      if (rng.random_index(2) == 0) read_some(sheet);  // as the assembly reads the amplification
      if (!keep_conversions) sheet.add_conversions(conversions);
      // Conversions made anew, and an exchange, in a few full builds.
      if (!reopened && rng.random_index(4) == 0)
        sheet.add_conversion(
            uids[0], "talent",
            AttributeConversion(ValueModifier::flat(rng.random_index(2) ? "armor" : "healing", 0), {"strength"},
                                [share = amount()](const StatReader& r) { return r.value("strength") * share; }));
      sheet.resolve_conditions();
      if (!reopened && rng.random_index(8) == 0) sheet.exchange_attributes(AttributeExchange("luck", "armor"));
      sheet.finish_build();
    };
    auto full_build = [&] {
      sheet.reset_sources();
      sheet.source_scale = 1.0;
      sheet.scale_exempt_stats.clear();
      fill(false, false);
    };
    full_build();
    for (int step = 0; step < 40; ++step) {
      switch (rng.random_index(6)) {
        case 0:
        case 1:
          sheet.grow(stat(), amount());
          agrees("growth");
          break;
        case 2: {
          lists[rng.random_index(lists.size())] = some_terms();
          const bool keep = rng.random_index(2) == 0;
          sheet.reopen_sources(keep);
          fill(true, keep);
          agrees("reopened build");
          break;
        }
        case 3:
          if (rng.random_index(2) == 0) lists[rng.random_index(lists.size())] = some_terms();
          full_build();
          agrees("full build");
          break;
        case 4:
          sheet.grow_modifier(ValueModifier::flat(stat(), amount()));
          agrees("grown term");
          break;
        default:
          agrees("read");
      }
    }
  }
}

// A build that comes out as the one before it takes back that build's
// reads; what was read while it was being made (before its conversions were
// in) stays behind, also through a growth that reaches none of it.
TEST(StatSheetRebuild, AnUnchangedBuildLeavesItsHalfMadeReadsBehind) {
  ValueModifier armor = ValueModifier::flat("armor", 0);
  armor.source_uid = Id("i00000001");
  armor.source_family = Id("talent");
  const std::vector<std::shared_ptr<const AttributeConversion>> conversions = {
      std::make_shared<const AttributeConversion>(armor, std::vector<Id>{"strength"},
                                                  [](const StatReader& r) { return r.value("strength") / 2; })};
  auto build = [&](StatSheet& sheet, bool read_midway) {
    sheet.reset_sources();
    sheet.set_source("i00000001", {ValueModifier::flat("armor", 1)});
    sheet.rebuild_index();
    if (read_midway) sheet.source_values();
    sheet.add_conversions(conversions);
    sheet.finish_build();
  };
  StatSheet sheet;
  sheet.base = {{"strength", 10}};
  build(sheet, false);
  const uint64_t generation = sheet.generation();
  build(sheet, true);
  ASSERT_EQ(sheet.generation(), generation);
  sheet.grow("luck", 1);
  StatSheet fresh = sheet;
  fresh.clear_caches();
  EXPECT_TRUE(same_bits(sheet.source_values(), fresh.source_values()));
  EXPECT_EQ(sheet.source_values().at("talent").as_dict().at("armor").as_real(), 5);
}

// What a reopened build reads while it is being made, with a list dropped
// and not yet set again as it was, is of no finished sheet: whichever way it
// was read, none of it is carried, though the targets end untouched.
TEST(StatSheetRebuild, AReopenedBuildLeavesWhatItReadMidwayBehind) {
  auto term = [](double amount, Id family) {
    ValueModifier atk = ValueModifier::flat("atk", amount);
    atk.source_family = family;
    return atk;
  };
  auto item = [&] { return std::vector<ValueModifier>{term(3, "equipment")}; };
  struct Case {
    const char* name;
    std::function<void(const StatSheet&)> read;
  };
  const Case cases[] = {
      {"a value", [](const StatSheet& s) { s.value("atk"); }},
      {"a report", [](const StatSheet& s) { s.explain("atk"); }},
      {"the source values", [](const StatSheet& s) { s.source_values(); }},
      {"a kept value read again", [](const StatSheet& s) { s.snapshot(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatSheet sheet;
    sheet.base = {{"strength", 10}};
    sheet.reset_sources();
    sheet.set_source("i00000001", {ValueModifier::flat("armor", 1), term(1, "talent")});
    sheet.set_source("i00000009", item());
    sheet.rebuild_index();
    sheet.finish_build();
    sheet.snapshot();
    sheet.source_values();

    sheet.reopen_sources();
    sheet.keep_held_sources();
    sheet.drop_held_source("i00000009");
    sheet.rebuild_index();
    c.read(sheet);
    sheet.set_source("i00000009", item());
    sheet.rebuild_index();
    sheet.finish_build();
    StatSheet fresh = sheet;
    fresh.clear_caches();
    EXPECT_EQ(sheet.value("atk"), 4);
    EXPECT_EQ(sheet.explain("atk")->result, 4);
    EXPECT_TRUE(same_bits(sheet.snapshot(), fresh.snapshot()));
    EXPECT_TRUE(same_bits(sheet.source_values(), fresh.source_values()));
  }
}

// The originals made again from the last ones are those made anew, whatever
// moved since: a growth, a permanent value more, the base, or the permanent
// values written in another order.
TEST(StatSheetRebuild, SharedOriginalsFollowWhatMoved) {
  struct Case {
    const char* name;
    std::function<void(StatSheet&)> change;
  };
  const Case cases[] = {
      {"nothing", [](StatSheet&) {}},
      {"a growth", [](StatSheet& s) { s.grow("strength", 4); }},
      {"a permanent value more", [](StatSheet& s) { s.grow("luck", 2); }},
      {"the base written", [](StatSheet& s) { s.base.set("armor", 7); }},
      {"the permanent values reordered", [](StatSheet& s) { s.permanent = {{"luck", 1}, {"strength", 3}}; }},
      {"the permanent values cleared", [](StatSheet& s) { s.permanent = {}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatSheet sheet;
    sheet.base = {{"strength", 10}};
    sheet.grow("strength", 3);
    const Frozen<StatMap> before = sheet.shared_originals();
    EXPECT_TRUE(same_bits(before.get(), sheet.originals()));
    c.change(sheet);
    EXPECT_TRUE(same_bits(sheet.shared_originals().get(), sheet.originals()));
    EXPECT_EQ(sheet.shared_originals().same(before), same_bits(before.get(), sheet.originals()));
  }
}

// The sheet tells whether a reader's kept source values are what it would
// give now, without making them: any amount, stat or family off is a miss.
TEST(StatSheetRebuild, KeptSourceValuesAreToldApartWithoutMakingThem) {
  auto term = [](Id stat, double amount, Id family) {
    ValueModifier made = ValueModifier::flat(stat, amount);
    made.source_family = family;
    return made;
  };
  StatSheet sheet;
  sheet.reset_sources();
  sheet.set_source("i00000001", {term("atk", 4, "equipment"), term("armor", 2, "equipment"),
                                 term("armor", -2, "status")});
  sheet.rebuild_index();
  sheet.finish_build();
  const Dict values = sheet.source_values();
  auto with = [&values](Id family, Dict amounts) {
    Dict changed = values;
    changed.set(family, std::move(amounts));
    return changed;
  };
  Dict short_of_families = values;
  short_of_families.erase("character");
  const std::vector<std::pair<const char*, Dict>> cases = {
      {"another amount", with("equipment", Dict{{"atk", 5.0}, {"armor", 2.0}})},
      {"a stat fewer", with("equipment", Dict{{"atk", 4.0}})},
      {"a stat more", with("status", Dict{{"armor", -2.0}, {"atk", 1.0}})},
      {"another stat", with("status", Dict{{"atk", -2.0}})},
      {"a family fewer", short_of_families},
  };
  EXPECT_TRUE(sheet.gives_source_values(values));
  for (const auto& [name, kept] : cases) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(sheet.gives_source_values(kept));
  }
}

// Values the sheet handed out, asked again after another build or a growth,
// come out as a sheet assembled afresh gives them, whatever moved: one
// family, none, a stat more or fewer, or a conversion's input. Asked again with what it answered, nothing moved.
TEST(StatSheetRebuild, SourceValuesAskedAgainFollowWhatMoved) {
  auto term = [](Id stat, double amount, Id family) {
    ValueModifier made = ValueModifier::flat(stat, amount);
    made.source_family = family;
    return made;
  };
  const std::vector<ValueModifier> first = {term("atk", 3, "talent"), term("armor", 2, "status"),
                                            term("healing", 4, "equipment"), term("armor", 1, "character")};
  struct Case {
    const char* name;
    std::vector<ValueModifier> terms;
    double growth;  // of strength, after the build
  };
  const std::vector<Case> cases = {
      {"nothing", first, 0},
      {"one family", {first[0], term("armor", 5, "status"), first[2], first[3]}, 0},
      {"a stat more", {first[0], first[1], first[2], first[3], term("atk", 1, "status")}, 0},
      {"a stat fewer", {first[0], first[1], first[3]}, 0},
      {"the same terms in another order", {first[1], first[0], first[2], first[3]}, 0},
      {"a growth", first, 2},
  };
  // A talent's amount read of strength: a growth of strength moves it.
  const auto assemble = [](StatSheet& sheet, const std::vector<ValueModifier>& terms) {
    assemble_for_rebuild_test(sheet, terms, [](StatSheet& built) {
      built.add_conversion("i00000009", "talent",
                           AttributeConversion(ValueModifier::flat("luck", 0), {"strength"},
                                               [](const StatReader& reader) { return reader.value("strength") / 4; }));
    });
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatSheet sheet, fresh;
    sheet.base = fresh.base = {{"strength", 10}};
    assemble(sheet, first);
    const Frozen<Dict> given = sheet.shared_source_values();
    assemble(sheet, c.terms);
    assemble(fresh, c.terms);
    if (c.growth != 0) {
      sheet.grow("strength", c.growth);
      fresh.grow("strength", c.growth);
    }
    const Frozen<Dict>* now = sheet.source_values_unless(given);
    EXPECT_EQ(now != nullptr, !identical(Value(given.get()), Value(fresh.source_values())));
    const Frozen<Dict> answered = now ? *now : given;
    EXPECT_TRUE(identical(Value(answered.get()), Value(fresh.source_values())));
    EXPECT_EQ(sheet.source_values_unless(answered), nullptr);
  }

  // Sums taken as unmoved when a family moved: the holdings check finds the
  // values they would hand on, unchecked they are handed on.
  StatSheet sheet;
  assemble(sheet, first);
  const Frozen<Dict> given = sheet.shared_source_values();
  assemble(sheet, cases[1].terms);
  StatSheet unchecked_sheet = sheet;
  EXPECT_FALSE(sheet.gives_source_values(given.get()));
  StatSheetTestPeer::trust_given_families(sheet);
  EXPECT_THROW(sheet.source_values_unless(given), CheckFailure);
  testing_support::UncheckedHoldings unchecked;
  EXPECT_FALSE(unchecked_sheet.gives_source_values(given.get()));
  StatSheetTestPeer::trust_given_families(unchecked_sheet);
  EXPECT_EQ(unchecked_sheet.source_values_unless(given), nullptr);
}

// What a reader keeps with the sheet holds while its reads stand: through a
// growth of a stat it does not read and on a copy, never for another reader,
// nor through a growth of what it reads, a base written or a new build of it.
TEST(StatSheetRebuild, KeptValuesHoldWhileTheirReadsStand) {
  const std::vector<Id> read = {"strength_growth", "growth_reward"};
  const char reader = 0, other = 0;
  const std::vector<double> values = {1.5, -2};
  StatSheet sheet;
  sheet.base = {{"strength", 10}, {"strength_growth", 2}};
  assemble_for_rebuild_test(sheet, {ValueModifier::flat("growth_reward", 1)});
  auto keep = [&] {
    sheet.keep_values(&reader, read, values);
    ASSERT_NE(sheet.kept_values(&reader), nullptr);
    EXPECT_EQ(*sheet.kept_values(&reader), values);
  };
  EXPECT_EQ(sheet.kept_values(&reader), nullptr);
  keep();
  EXPECT_EQ(sheet.kept_values(&other), nullptr);
  const StatSheet copy = sheet;
  ASSERT_NE(copy.kept_values(&reader), nullptr);
  EXPECT_EQ(*copy.kept_values(&reader), values);
  sheet.grow("agility", 3);
  ASSERT_NE(sheet.kept_values(&reader), nullptr);

  struct Case {
    const char* name;
    std::function<void(StatSheet&)> change;
  };
  const Case cases[] = {
      {"a growth of what it reads", [](StatSheet& s) { s.grow("strength_growth", 1); }},
      {"a base written", [](StatSheet& s) { s.base.set("strength_growth", 4); }},
      {"a new build of its terms",
       [](StatSheet& s) { assemble_for_rebuild_test(s, {ValueModifier::flat("growth_reward", 2)}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keep();
    c.change(sheet);
    EXPECT_EQ(sheet.kept_values(&reader), nullptr);
  }
}

// Outside a reopened build too, the index files only what changed since it
// was filed: a list set after it (as the items' are), a permanent term
// grown or absorbed. A uid set again without a reopening leaves a list no
// patch can tell from the held ones: that build is filed in full. Either way
// the sheet reads as one filled from scratch.
TEST(StatSheetRebuild, AFiledIndexIsPatchedWithWhatFollowsIt) {
  Query fire;
  fire.set(Id("damage_type"), Id("fire"));
  using Lists = std::vector<std::pair<const char*, std::vector<ValueModifier>>>;
  const Lists first = {
      {"i00000002", {ValueModifier::flat("atk", 1), ValueModifier::flat("armor", 2).when(fire)}},
      {"i00000005", {ValueModifier::flat("atk", 3), ValueModifier::flat("hp_max", 8)}}};
  struct Case {
    const char* name;
    Lists then;  // set after the first filing
    std::function<void(StatSheet&)> more;
    bool patched;
  };
  const Case cases[] = {
      {"a list after the others", {{"i00000009", {ValueModifier::flat("atk", 4)}}}, {}, true},
      {"a list between them, scoped",
       {{"i00000003", {ValueModifier::flat("atk", 5).when(fire), ValueModifier::flat("luck", 1)}}},
       {},
       true},
      {"lists before and after",
       {{"i00000008", {ValueModifier::flat("armor", 1)}}, {"i00000001", {ValueModifier::flat("hp_max", 2)}}},
       {},
       true},
      {"a term grown",
       {},
       [](StatSheet& s) {
         s.grow_modifier(ValueModifier::flat("atk", 2));
         s.rebuild_index();
       },
       true},
      {"a scoped term grown",
       {},
       [&fire](StatSheet& s) {
         s.grow_modifier(ValueModifier::flat("luck", 2).when(fire));
         s.rebuild_index();
       },
       true},
      {"a gain absorbed",
       {},
       [](StatSheet& s) {
         s.absorb_gains({{"hp_max", 10}, {"strength", 3}});
       },
       true},
      {"a uid set again", {{"i00000005", {ValueModifier::flat("luck", 6)}}}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatSheet sheet;
    sheet.base = {{"strength", 10}, {"agility", 4}};
    sheet.reset_sources();
    for (const auto& [uid, terms] : first) sheet.set_source(uid, terms);
    sheet.rebuild_index();
    sheet.value("atk", fire);
    const uint64_t era = StatSheetTestPeer::index_era(sheet);
    Lists now = first;
    for (const auto& [uid, terms] : c.then) {
      sheet.set_source(uid, terms);
      auto same_uid = std::find_if(now.begin(), now.end(),
                                   [&](const auto& list) { return std::string(list.first) == uid; });
      if (same_uid != now.end())
        same_uid->second = terms;
      else
        now.emplace_back(uid, terms);
    }
    if (!c.then.empty()) sheet.rebuild_index();
    if (c.more) c.more(sheet);
    EXPECT_EQ(StatSheetTestPeer::index_era(sheet) == era, c.patched);
    EXPECT_TRUE(sheet.indexed_as_listed());

    StatSheet full = sheet.clone();  // with the grown terms
    full.reset_sources();
    for (const auto& [uid, terms] : now) full.set_source(uid, terms);
    full.rebuild_index();
    EXPECT_TRUE(same_bits(sheet.snapshot(), full.snapshot()));
    EXPECT_TRUE(same_bits(sheet.snapshot(fire), full.snapshot(fire)));
    for (Id stat : {Id("atk"), Id("armor"), Id("hp_max"), Id("luck"), Id("strength")}) {
      SCOPED_TRACE(stat.str());
      EXPECT_TRUE(StatSheet::same_terms(sheet.explain(stat, fire)->terms, full.explain(stat, fire)->terms));
      EXPECT_EQ(sheet.scope_keys(stat), full.scope_keys(stat));
    }
  }
}

// A patch trusts the entries of the targets it does not touch. With the
// holdings verified it is checked against a full filing, so an entry gone
// wrong (as a patch that missed its target would leave it) stops the build;
// unchecked, the patch keeps the fault.
TEST(StatSheetRebuild, AFaultyIndexIsCaughtByTheNextPatch) {
  auto build = [](StatSheet& sheet, double healing) {
    sheet.reopen_sources(true);
    EXPECT_TRUE(sheet.keep_held_source("i00000001"));
    sheet.set_source("i00000002", {ValueModifier::flat("healing", healing)});
    sheet.rebuild_index();
    sheet.finish_build();
  };
  StatSheet sheet;
  sheet.base = {{"strength", 10}};
  sheet.reset_sources();
  sheet.set_source("i00000001", {ValueModifier::flat("atk", 5), ValueModifier::flat("atk", 2)});
  sheet.set_source("i00000002", {ValueModifier::flat("healing", 0.5)});
  sheet.rebuild_index();
  sheet.finish_build();
  const double atk = sheet.value("atk");
  build(sheet, 0.25);
  EXPECT_EQ(sheet.value("atk"), atk);

  ASSERT_TRUE(StatSheetTestPeer::drop_filed_term(sheet, "atk"));
  StatSheet unchecked_sheet = sheet;
  EXPECT_THROW(build(sheet, 0.75), CheckFailure);
  testing_support::UncheckedHoldings unchecked;
  build(unchecked_sheet, 0.75);
  EXPECT_EQ(unchecked_sheet.value("atk"), atk - 2);
  EXPECT_EQ(unchecked_sheet.value("healing"), 0.75);
}

}  // namespace
}  // namespace wf
