#include "platform/id.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace wf {
namespace {

TEST(Id, EqualTextSharesOnePointer) {
  std::string built = std::string("T") + "01";
  Id a("T01");
  Id b(built);
  EXPECT_EQ(a, b);
  EXPECT_EQ(&a.str(), &b.str());
  EXPECT_NE(a, Id("T02"));
  EXPECT_TRUE(Id().empty());
  EXPECT_EQ(Id(), Id(""));
}

// Text read through the same address twice is the text there now, also when
// a buffer is reused with other or shorter text.
TEST(Id, AReusedBufferGivesTheIdOfItsPresentText) {
  char buffer[16] = "first";
  const char* text = buffer;
  EXPECT_EQ(Id(text), Id(std::string("first")));
  std::strcpy(buffer, "second");
  EXPECT_EQ(Id(text), Id(std::string("second")));
  std::strcpy(buffer, "sec");
  EXPECT_EQ(Id(text), Id(std::string("sec")));
  buffer[0] = '\0';
  EXPECT_TRUE(Id(text).empty());

  // Views at that address, of other lengths and after the pointer form.
  std::strcpy(buffer, "second");
  EXPECT_EQ(Id(std::string_view(buffer, 6)), Id(std::string("second")));
  EXPECT_EQ(Id(std::string_view(buffer, 3)), Id(std::string("sec")));
  std::strcpy(buffer, "secant");
  EXPECT_EQ(Id(std::string_view(buffer, 6)), Id(std::string("secant")));
  EXPECT_EQ(Id(text), Id(std::string("secant")));
  // A view of an id's own text names that id.
  const Id kept("id.test.kept");
  EXPECT_EQ(Id(kept.view()), kept);
  EXPECT_EQ(Id(kept.view().substr(0, 7)), Id(std::string("id.test")));
}

TEST(Id, OrdersByUtf8ByteText) {
  std::vector<Id> ids = {"b", "T10", "T02", "a", "状态", "T1"};
  std::sort(ids.begin(), ids.end());
  std::vector<std::string> texts;
  for (Id id : ids) texts.push_back(id.str());
  EXPECT_EQ(texts, (std::vector<std::string>{"T02", "T1", "T10", "a", "b", "状态"}));
}

}  // namespace
}  // namespace wf
