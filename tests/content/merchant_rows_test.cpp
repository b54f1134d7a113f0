// Merchant event rows: what stops the catalog load instead of a page that a
// stage's introduction names but the manuscript lacks, or a manuscript that
// cannot be read.
#include "content/kit/merchant_rows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixtures/fixture_texts.h"

namespace wf {
namespace {

using content::IntroductionRow;
using content::MerchantEventRow;
using content::RowMerchantEvent;
using ::testing::HasSubstr;

constexpr IntroductionRow LOST_PAGE[] = {{1, "雾隐旧王道", "s1_a"}, {2, "永昼沙海", "s9_lost"}};

std::vector<std::string> problems_of(const MerchantEventRow& row) {
  return DefinitionTable::make_row<RowMerchantEvent>(row, &fixtures::shipped_texts())->validate();
}

TEST(MerchantEventRows, AnIntroductionPageOrAManuscriptThatIsMissingStopsTheLoad) {
  // The shipped manuscript, with a head it does not hold.
  const MerchantEventRow lost = {.id = "event.roadside_merchant",
                                 .merchant = "merchant.roadside",
                                 .icon = "wagon",
                                 .manuscript = "roadside_merchant",
                                 .introductions = LOST_PAGE};
  EXPECT_EQ(problems_of(lost),
            std::vector<std::string>{"Missing merchant introduction: event.roadside_merchant / s9_lost"});

  const MerchantEventRow unread = {.id = "event.roadside_merchant",
                                   .merchant = "merchant.roadside",
                                   .icon = "wagon",
                                   .manuscript = "absent",
                                   .introductions = LOST_PAGE};
  const std::vector<std::string> problems = problems_of(unread);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_THAT(problems[0], HasSubstr("absent.md"));
}

}  // namespace
}  // namespace wf
