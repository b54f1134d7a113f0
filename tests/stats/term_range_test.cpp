#include "stats/term_range.h"

#include <gtest/gtest.h>

#include "stats/stat_sheet.h"
#include "support/check_message.h"

namespace wf {
namespace {

std::vector<double> range_amounts(const TermRange& range) {
  std::vector<double> amounts;
  range.for_each([&amounts](const ValueModifier& term) { amounts.push_back(term.amount); });
  return amounts;
}

// Proposals with a term for another stat and a record that carries no term,
// then the attack's own terms: only those aimed at atk count, in list order.
struct RangeLists {
  RuleAdjustments proposals{RuleAdjustment::term(ValueModifier::flat("atk", 1)),
                            RuleAdjustment::term(ValueModifier::flat("armor", 2)),
                            RuleAdjustment::allow_crit(),
                            RuleAdjustment::term(ValueModifier::multiply("atk", 3, "x"))};
  std::vector<ValueModifier> local{ValueModifier::flat("armor", 4), ValueModifier::flat("atk", 5),
                                   ValueModifier::flat("atk", 6)};
};

TEST(TermRange, TakesTheAimedTermsInListOrder) {
  const RangeLists lists;
  EXPECT_EQ(range_amounts(TermRange::proposed(lists.proposals, "atk").then(lists.local, "atk")),
            (std::vector<double>{1, 3, 5, 6}));
  EXPECT_EQ(range_amounts(TermRange(lists.local, "armor")), (std::vector<double>{4}));
  EXPECT_EQ(range_amounts(lists.local), (std::vector<double>{4, 5, 6}));
  EXPECT_EQ(TermRange::proposed(lists.proposals, "atk").size(), 2u);
  EXPECT_TRUE(TermRange::proposed(lists.proposals, "hp_max").then(lists.local, "hp_max").empty());
  EXPECT_TRUE(TermRange().empty());
}

TEST(TermRange, ProposedTermsGiveTheSameValueAsStampedCopies) {
  const RangeLists lists;
  StatSheet sheet;
  sheet.base.set("atk", 10);
  std::vector<ValueModifier> copied = RuleAdjustment::terms_for(lists.proposals, "atk");
  copied.insert(copied.end(), lists.local.begin() + 1, lists.local.end());
  const TermRange range = TermRange::proposed(lists.proposals, "atk").then(lists.local, "atk");
  EXPECT_EQ(sheet.value_with("atk", {}, range), sheet.value_with("atk", {}, copied));
  EXPECT_EQ(sheet.evaluate("atk", 2, {}, range, false).result,
            sheet.evaluate("atk", 2, {}, copied, false).result);
  // A report lists each term with its source, which such a range lacks.
  EXPECT_EQ(check_message([&] { sheet.explain_with("atk", {}, range); }),
            "Terms without their source in a report of atk");
}

// A whole list after a run aimed at the stat still has each term checked, and
// a scoped extra term counts only where the query has its scope.
TEST(TermRange, MixedRunsAreCheckedAndScopesStillFilter) {
  const RangeLists lists;
  StatSheet sheet;
  sheet.base.set("atk", 10);
  const std::vector<ValueModifier> whole{ValueModifier::flat("armor", 1)};
  EXPECT_EQ(
      check_message([&] { sheet.value_with("atk", {}, TermRange(lists.local, "atk").then(whole, Id())); }),
      "Extra term for armor in a calculation of atk");
  const std::vector<ValueModifier> scoped{ValueModifier::flat("atk", 5).when(Query{{"damage_type", "fire"}})};
  EXPECT_EQ(sheet.value_with("atk", {}, TermRange(scoped, "atk")), 10);
  EXPECT_EQ(sheet.value_with("atk", Query{{"damage_type", "fire"}}, TermRange(scoped, "atk")), 15);
}

}  // namespace
}  // namespace wf
