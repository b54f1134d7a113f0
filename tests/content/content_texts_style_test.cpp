// The game's texts keep to the glossary and the style sheet: a word the
// glossary marks as not to use appears in no text file (but in the quoted
// wordings it lists), and prose quotes with full-width marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/resource_root.h"

namespace wf {
namespace {

std::vector<std::string> markdown_below(const std::string& dir) {
  std::vector<std::string> found, names;
  if (list_directory(resource_path(dir), names) != Err::OK) return found;
  for (const std::string& name : names) {
    const std::string path = join_path(dir, name);
    if (directory_exists(resource_path(path))) {
      for (std::string& inner : markdown_below(path)) found.push_back(std::move(inner));
    } else if (name.ends_with(".md") && name != "glossary.md" && name != "style.md") {
      found.push_back(path);
    }
  }
  return found;
}

std::vector<std::string> split_text(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + separator.size();
  }
}

// The third column of each glossary row ("| 术语 | 含义 | 勿用 |"), split at "、".
std::vector<std::string> avoided_words() {
  std::string glossary;
  EXPECT_EQ(read_text_file(resource_path("content/text/glossary.md"), glossary), Err::OK);
  std::vector<std::string> words;
  for (const std::string& line : split_text(glossary, "\n")) {
    const std::vector<std::string> cells = split_text(line, " | ");
    if (!line.starts_with("| ") || cells.size() != 3 || cells[0] == "| 术语") continue;
    std::string avoided = cells[2].substr(0, cells[2].size() - 2);  // without " |"
    for (const std::string& word : split_text(avoided, "、"))
      if (!word.empty() && word != "—") words.push_back(word);
  }
  return words;
}

// The wordings of quoted rule texts that the glossary lets stand although
// they hold an avoided word: the items of its section "## 照录的原文", each
// up to its "：".
std::vector<std::string> quoted_wordings() {
  std::string glossary;
  EXPECT_EQ(read_text_file(resource_path("content/text/glossary.md"), glossary), Err::OK);
  std::vector<std::string> wordings;
  bool in_section = false;
  for (const std::string& line : split_text(glossary, "\n")) {
    if (line.starts_with("## ")) in_section = line == "## 照录的原文";
    if (in_section && line.starts_with("- ")) wordings.push_back(split_text(line.substr(2), "：")[0]);
  }
  return wordings;
}

void erase_all(std::string& text, const std::string& wording) {
  for (size_t at = text.find(wording); at != std::string::npos; at = text.find(wording, at))
    text.erase(at, wording.size());
}

TEST(ContentTextStyle, NoTextUsesAWordTheGlossaryAvoids) {
  const std::vector<std::string> avoided = avoided_words();
  ASSERT_GT(avoided.size(), 10u);
  const std::vector<std::string> quoted = quoted_wordings();
  ASSERT_FALSE(quoted.empty());
  const std::vector<std::string> files = markdown_below("content/text");
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) {
    std::string text;
    ASSERT_EQ(read_text_file(resource_path(file), text), Err::OK) << file;
    for (const std::string& wording : quoted) erase_all(text, wording);
    for (const std::string& word : avoided)
      EXPECT_EQ(text.find(word), std::string::npos) << file << ": " << word;
  }
}

// A line of Chinese prose, leaving out what stands between backticks (file
// names and code the writers' notes quote).
bool ascii_quote_in_prose(const std::string& line) {
  bool in_code = false, chinese = false, quote = false;
  for (const unsigned char c : line) {
    if (c == '`') in_code = !in_code;
    else if (!in_code && c == '"') quote = true;
    else if (c >= 0xE4 && c <= 0xE9) chinese = true;  // lead bytes of the common CJK block
  }
  return chinese && quote;
}

TEST(ContentTextStyle, ProseQuotesWithFullWidthMarks) {
  std::vector<std::string> files = markdown_below("content/text");
  for (std::string& file : markdown_below("content/game")) files.push_back(std::move(file));
  ASSERT_GT(files.size(), 100u);
  for (const std::string& file : files) {
    std::string text;
    ASSERT_EQ(read_text_file(resource_path(file), text), Err::OK) << file;
    for (const std::string& line : split_text(text, "\n"))
      EXPECT_FALSE(ascii_quote_in_prose(line)) << file << ": " << line;
  }
}

}  // namespace
}  // namespace wf
