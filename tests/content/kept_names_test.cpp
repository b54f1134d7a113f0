// Names of rows keep their ids once made: whatever way a name reaches its
// id (in place, through a copy, after an assignment, in a row made at run
// time) it must be the id of its text, and the verified mode must catch a
// kept id that no longer is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/kit/formula.h"
#include "content/kit/hook_helpers.h"
#include "content/kit/progress_records.h"
#include "content/kit/terms.h"
#include "platform/check.h"
#include "platform/id.h"
#include "support/holdings_check.h"

namespace wf::content {
namespace {

// Two constant rows that share names, each at texts of its own.
constexpr TermRow SHARED_A = flat(stat::ARMOR, param("kept_names.stacks")).keyed("kept_names.shared");
constexpr TermRow SHARED_B =
    increase(stat::ARMOR, param("kept_names.stacks"), pool::ATTRIBUTE).keyed("kept_names.shared");
constexpr Threshold COUNTER{"kept_names.counter"};
constexpr StatusId STATUS{"kept_names.status"};

// Every name of a term row, as the row holds it.
std::vector<std::pair<Id, std::string_view>> names_of(const TermRow& row) {
  std::vector<std::pair<Id, std::string_view>> out = {{row.target.id(), row.target.text},
                                                      {row.key.id(), row.key.text}};
  for (const FormulaPart& part : row.amount.parts()) out.emplace_back(part.id(), part.name());
  return out;
}

void expect_ids_of_texts(const TermRow& row, const char* what) {
  for (const auto& [id, text] : names_of(row)) EXPECT_EQ(id, Id(text)) << what << ": " << text;
}

TEST(KeptNames, EveryWayToTheIdGivesTheIdOfTheText) {
  testing_support::UncheckedHoldings unchecked;  // the kept ids alone
  const TermRow before_use = SHARED_A;           // copied while nothing is kept
  expect_ids_of_texts(SHARED_A, "first read in place");
  expect_ids_of_texts(SHARED_A, "read again in place");
  expect_ids_of_texts(before_use, "copied before the first read");
  const TermRow after_use = SHARED_A;  // copied with its ids
  expect_ids_of_texts(after_use, "copied after the first read");

  // An assignment brings the other row's names and ids, never keeps its own.
  TermRow assigned = SHARED_A;
  expect_ids_of_texts(assigned, "before the assignment");
  assigned = flat(stat::HP_MAX, param("kept_names.other")).keyed("kept_names.other_key");
  expect_ids_of_texts(assigned, "assigned a row never read");
  assigned.key = Name("kept_names.third");
  expect_ids_of_texts(assigned, "a name assigned alone");
  assigned = SHARED_B;
  expect_ids_of_texts(assigned, "assigned a row read before");

  // The same text in two rows is one id.
  EXPECT_EQ(SHARED_A.key.id(), SHARED_B.key.id());
  EXPECT_EQ(SHARED_A.amount.parts()[0].id(), SHARED_B.amount.parts()[0].id());
  EXPECT_EQ(COUNTER.key.id(), Id("kept_names.counter"));
  EXPECT_EQ(STATUS.id(), Id("kept_names.status"));
  EXPECT_EQ(Id(STATUS), STATUS.id());
  EXPECT_TRUE(Name().id().empty());
  EXPECT_TRUE(FormulaPart().id().empty());
}

TEST(KeptNames, RowsMadeAtRunTimeKeepTheIdsOfTheirOwnTexts) {
  testing_support::UncheckedHoldings unchecked;
  // Texts in buffers of their own, as a table made at run time holds them.
  const std::vector<std::string> texts = {"kept_names.made_1", "kept_names.made_2", "kept_names.made_1"};
  std::vector<TermRow> rows;
  for (const std::string& text : texts) {
    TermRow row = SHARED_A;
    row.key = Name(text.c_str());
    rows.push_back(row);
  }
  for (const TermRow& row : rows) EXPECT_EQ(row.key.id(), Id(row.key.text));
  EXPECT_EQ(rows[0].key.id(), rows[2].key.id());
  EXPECT_NE(rows[0].key.id(), rows[1].key.id());
  // The vector's copies carry them.
  const std::vector<TermRow> copies = rows;
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(copies[i].key.id(), rows[i].key.id());
}

TEST(KeptNames, AKeptIdOutlivesTheFileThatFirstBroughtItsText) {
  // A text a save file brought first and then gave back: the row that made
  // its id asked for it too, so it stays.
  const std::string text = "kept_names.from_a_file_only";
  const Name name(text.c_str());
  {
    ProvisionalIds scope;
    bool made = false;
    Id::from_file(text, &made);
    ASSERT_TRUE(made);
    EXPECT_EQ(name.id().str(), text);
  }
  EXPECT_EQ(name.id(), Id(text));
  EXPECT_EQ(name.id().str(), text);
}

TEST(KeptNames, TheVerifiedModeCatchesAKeptIdThatIsNotItsText) {
  // A buffer rewritten under a name that kept its id: the name has changed
  // behind the slot's back.
  std::string text = "kept_names.before";
  const char* buffer = text.data();
  const Name name(text.c_str());
  const Id before = name.id();
  text.replace(0, text.size(), "kept_names.other_");
  ASSERT_EQ(text.data(), buffer);
  ASSERT_EQ(name.text, "kept_names.other_");
  EXPECT_THROW(name.id(), CheckFailure);
  testing_support::UncheckedHoldings unchecked;
  EXPECT_EQ(name.id(), before);  // what the shortcut alone answers
}

}  // namespace
}  // namespace wf::content
