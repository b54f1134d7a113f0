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

// A file's keys leave the table with a scope that is not kept, unless
// something else asked for them meanwhile; a kept inner scope hands them to
// the outer one, and a kept outermost scope makes them permanent.
TEST(ProvisionalIds, GiveBackTheKeysOfFilesThatDidNotLoad) {
  auto key = [](const char* name) { return Id::from_file(std::string("provisional.test.") + name); };
  const size_t before = Id::interned_count();
  const uint64_t removed = Id::removed_count();
  {
    ProvisionalIds failed;
    key("dropped");
    key("asked");
    const Id asked("provisional.test.asked");  // any other way of making an id keeps it
    EXPECT_EQ(Id::interned_count(), before + 2);
    EXPECT_EQ(asked, key("asked"));
  }
  EXPECT_EQ(Id::interned_count(), before + 1);
  EXPECT_EQ(Id::removed_count(), removed + 1) << "the one given back";
  {
    ProvisionalIds outer;
    {
      ProvisionalIds inner;
      key("inner");
      inner.keep();
    }
    EXPECT_EQ(Id::interned_count(), before + 2);
  }
  EXPECT_EQ(Id::interned_count(), before + 1) << "the outer scope was not kept";
  {
    ProvisionalIds loaded;
    key("loaded");
    loaded.keep();
  }
  EXPECT_EQ(Id::interned_count(), before + 2);
  EXPECT_EQ(key("loaded").str(), "provisional.test.loaded");
  key("outside any scope");
  EXPECT_EQ(Id::interned_count(), before + 3);
  EXPECT_EQ(Id::removed_count(), removed + 2);
}

}  // namespace
}  // namespace wf
