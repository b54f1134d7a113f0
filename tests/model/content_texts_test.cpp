/*
 * Parses small manuscripts into ContentTexts and checks the entries, their line numbers and the
 * reported problems. Problems are appended to a list the caller owns, and comparing that whole
 * list also catches surplus messages. Placeholders are read by a static call on one line, apart
 * from any parsed file.
 */
#include "model/definitions/content_texts.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using Messages = std::vector<std::string>;

TEST(ContentTexts, EntriesKeepTheirLinesAndWhereTheyStand) {
  ContentTexts texts;
  Messages problems;
  texts.parse(
      "\xEF\xBB\xBF# 状态\r\n\r\n<!-- 写作说明 -->\r\n## status.a | 护盾\r\n抵消{remaining}点伤害。\r\n\r\n"
      "见{@status.b}。\r\n## status.b | 屏障\r\n",
      "t.md", problems);
  EXPECT_EQ(problems, Messages{});
  const TextEntry* a = texts.find("status.a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name, "护盾");
  EXPECT_EQ(a->line, 4);
  ASSERT_EQ(a->lines.size(), 2u);
  EXPECT_EQ(a->lines[0].text, "抵消{remaining}点伤害。");
  EXPECT_EQ(a->lines[1].line, 7);
  ASSERT_NE(texts.find("status.b"), nullptr);
  EXPECT_TRUE(texts.find("status.b")->lines.empty());
  EXPECT_EQ(texts.find("status.c"), nullptr);
}

TEST(ContentTexts, MalformedFilesNameTheLine) {
  struct Case {
    const char* text;
    Messages problems;
  };
  // Two stray lines before the first header give one message, at the first of them, and {a{b}}
  // gives one brace error, not two.
  const Case cases[] = {
      {"", {"t.md: no entries"}},
      {"# 只有标题\n", {"t.md: no entries"}},
      {"正文\n再一行\n## a | 甲\n", {"t.md:1: text outside an entry"}},
      {"## a\n", {"t.md:1: malformed entry header: ## a"}},
      {"##  | 甲\n", {"t.md:1: malformed entry header: ##  | 甲"}},
      {"## a | 甲 | 乙\n", {"t.md:1: malformed entry header: ## a | 甲 | 乙"}},
      {"## a | 甲\n<!-- 没有结尾\n", {"t.md:2: unclosed comment"}},
      {"## a | 甲\n\n一}\n", {"t.md:3: a \"}\" without its \"{\""}},
      {"## a | 甲\n{a{b}}\n", {"t.md:2: a \"{\" without its \"}\""}},
      {"## a | 甲\n{Amount}\n", {"t.md:2: malformed placeholder {Amount}"}},
      {"## a | 甲\n{@}\n", {"t.md:2: malformed placeholder {@}"}},
      {"## a | 甲\n## a | 乙\n", {"t.md:2: duplicate text for a (first at t.md:1)"}},
  };
  for (const Case& c : cases) {
    ContentTexts texts;
    Messages problems;
    texts.parse(c.text, "t.md", problems);
    EXPECT_EQ(problems, c.problems) << c.text;
  }
}

TEST(ContentTexts, PlaceholdersInOrder) {
  const std::string line = "造成{a}点伤害，施加{@status.action.bleeding}，持续{duration}转。";
  std::string problem;
  const std::vector<TextPlaceholder> found = ContentTexts::placeholders(line, &problem);
  EXPECT_EQ(problem, "");
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].name, "a");
  EXPECT_TRUE(found[1].reference());
  EXPECT_EQ(found[1].referenced_id(), "status.action.bleeding");
  // begin and end are byte offsets with end one past the brace, so they fit substr even after
  // multibyte text.
  EXPECT_EQ(line.substr(found[2].begin, found[2].end - found[2].begin), "{duration}");
}

}  // namespace
}  // namespace wf
