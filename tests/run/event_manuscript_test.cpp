/*
 * Feeds manuscript text to EventManuscript::parse and compares the pages, or the one error
 * message, that come back. A long sample mixes headers, text and directives, a table pairs
 * malformed texts with exact messages, and a generated text checks order and duplicates at size.
 * Success and failure share one Manuscript, so ok() is asserted before pages are read.
 */
#include "platform/printf_format.h"
#include "run/event_manuscript.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

Manuscript parse(std::string_view text) { return EventManuscript::parse(text, "test.md"); }

TEST(EventManuscript, ReadsPagesDirectivesAndText) {
  // Parsing starts at the first header, so the malformed choice above it raises no error. That
  // header ends in \r\n, and the carriage return must not reach the title.
  Manuscript m = parse(
      "ignored preamble\n"
      "<!-- choice: x | ignored | | none -->\n"
      "## start | 山路 | 其一\r\n"
      "\r\n"
      "第一行\n"
      "\n"
      "  \n"
      "## not a header? no, this is a header | t\n"
      "##tight is text\n"
      "### three is text\n"
      "<!-- choice: go | 前进 | next | road | opening_draw -->\n"
      "<!-- choice: stop | 停下 |  | camp -->\n"
      "<!-- illustration: assets/illustrations/a.png -->\n"
      "<!-- illustration: assets/illustrations/b.png -->\n"
      "<!-- location: pass -->\n"
      "<!-- ambience: wind  -3.5 -->\n"
      "<!-- sound: door - 0.5 -->\n"
      "<!-- sound: bell chime 1 2 -->\n"
      "<!--choice: not a directive -->\n"
      "\n");
  ASSERT_TRUE(m.ok()) << m.error;
  ASSERT_EQ(m.pages.size(), 2u);
  const ManuscriptPage& first = m.pages[0];
  EXPECT_EQ(first.id, "start");
  // The header splits at its first bar alone; a later bar belongs to the title.
  EXPECT_EQ(first.title, "山路 | 其一");
  EXPECT_EQ(first.text, "第一行\n\n  ");  // blank-only lines stay, exactly empty ones are trimmed
  EXPECT_TRUE(first.choices.empty());
  const ManuscriptPage& second = m.pages[1];
  EXPECT_EQ(second.id, "not a header? no, this is a header");
  // Two hash signs open a page only when a space follows, and a directive needs the space after
  // its opening mark. Near misses stay in the text, while real directives leave no line behind.
  EXPECT_EQ(second.text, "##tight is text\n### three is text\n<!--choice: not a directive -->");
  ASSERT_EQ(second.choices.size(), 2u);
  EXPECT_EQ(second.choices[0].icon_path, "assets/ui/icons/road.png");
  EXPECT_TRUE(second.choices[0].opening_draw);
  EXPECT_EQ(second.choices[1].next, "");  // completes the event
  EXPECT_FALSE(second.choices[1].opening_draw);
  // A repeated illustration replaces the earlier a.png, while repeated sounds add up in order.
  EXPECT_EQ(second.illustration, "assets/illustrations/b.png");
  EXPECT_EQ(second.location_id, "pass");
  EXPECT_EQ(second.ambience_cue, Id("wind"));
  EXPECT_EQ(second.ambience_gain_db, -3.5);
  ASSERT_EQ(second.sounds.size(), 2u);
  // After the cue come role, delay and gain: "door - 0.5" uses a dash for an empty role and leaves
  // the gain at 0.0.
  EXPECT_EQ(second.sounds[0].debug_text(), R"({"cue":"door","delay":0.5,"role":"","gain_db":0.0})");
  EXPECT_EQ(second.sounds[1].debug_text(), R"({"cue":"bell","delay":1.0,"role":"chime","gain_db":2.0})");
  EXPECT_EQ(m.find("start"), &m.pages[0]);
}

TEST(EventManuscript, MalformedInputGivesItsMessage) {
  struct Case {
    const char* text;
    const char* error;
  };
  // A choice takes four or five fields: three and six fail on the count, a fifth other than
  // opening_draw as an invalid choice. The text ending in "d-->" has four, but the closing mark
  // needs a space before it. A sound's delay may not be negative, though an ambience gain may.
  const Case cases[] = {
      {"", "Event manuscript has no pages: test.md"},
      {"just text\n", "Event manuscript has no pages: test.md"},
      {"## nobar\n", "Expected '## page_id | title' in test.md: ## nobar"},
      {"##  | t\n", "Invalid or duplicate manuscript page in test.md: "},
      {"## a | 1\n## a | 2\n", "Invalid or duplicate manuscript page in test.md: a"},
      {"## a | t\n<!-- choice: a | b | c | d-->\n", "Invalid manuscript choice in test.md: <!-- choice: a | b | c | d-->"},
      {"## a | t\n<!-- choice: a | b | c -->\n",
       "Expected choice id, text, next page, icon and optional opening_draw: <!-- choice: a | b | c -->"},
      {"## a | t\n<!-- choice: a | b | c | d | e | f -->\n",
       "Expected choice id, text, next page, icon and optional opening_draw: <!-- choice: a | b | c | d | e | f -->"},
      {"## a | t\n<!-- choice: a | b | c | d | other -->\n",
       "Invalid manuscript choice in test.md: <!-- choice: a | b | c | d | other -->"},
      {"## a | t\n<!-- choice: a | b | c | ../../x -->\n", "Invalid manuscript icon: <!-- choice: a | b | c | ../../x -->"},
      {"## a | t\n<!-- illustration: x.png\n", "Invalid manuscript illustration: <!-- illustration: x.png"},
      {"## a | t\n<!-- illustration: /etc/passwd -->\n",
       "Illustration outside the assets folder: <!-- illustration: /etc/passwd -->"},
      {"## a | t\n<!-- illustration: assets/../../x.png -->\n",
       "Illustration outside the assets folder: <!-- illustration: assets/../../x.png -->"},
      {"## a | t\n<!-- location: x\n", "Invalid manuscript location: <!-- location: x"},
      {"## a | t\n<!-- ambience: a b c -->\n", "Invalid manuscript ambience: <!-- ambience: a b c -->"},
      {"## a | t\n<!-- ambience:  -->\n", "Invalid manuscript ambience: <!-- ambience:  -->"},
      {"## a | t\n<!-- sound: a - -1 -->\n", "Invalid manuscript sound: <!-- sound: a - -1 -->"},
      {"## a | t\n<!-- sound: a b 1 2 3 -->\n", "Invalid manuscript sound: <!-- sound: a b 1 2 3 -->"},
  };
  for (const Case& c : cases) {
    Manuscript m = parse(c.text);
    EXPECT_EQ(m.error, c.error) << c.text;
    // One bad line discards the whole result, even the well-formed first page of the duplicate
    // case.
    EXPECT_TRUE(m.pages.empty());
  }
  EXPECT_EQ(EventManuscript::read("/nonexistent/x.md").error, "Cannot open event manuscript: /nonexistent/x.md");
}

// Page ids are checked as they come, however many pages a file holds.
TEST(EventManuscript, ManyPagesKeepTheirOrderAndADuplicateIsNamed) {
  std::string text;
  for (int i = 0; i < 100'000; ++i) text += wf::printf_format("## p%d | t\n", i);
  Manuscript m = parse(text);
  ASSERT_TRUE(m.ok()) << m.error;
  ASSERT_EQ(m.pages.size(), 100'000u);
  EXPECT_EQ(m.pages.back().id, "p99999");
  // The repeated id lies about 50,000 pages back, so comparing neighbours would miss it.
  EXPECT_EQ(parse(text + "## p50000 | again\n").error,
            "Invalid or duplicate manuscript page in test.md: p50000");
}

}  // namespace
}  // namespace wf
