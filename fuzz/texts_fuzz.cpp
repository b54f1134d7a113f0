// Arbitrary text through the reader of content texts: entries or problems,
// never a crash, and every problem names the file.
#include "model/definitions/content_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wf::ContentTexts texts;
  std::vector<std::string> problems;
  texts.parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.md", problems);
  for (const std::string& problem : problems)
    if (!problem.starts_with("fuzz.md")) __builtin_trap();
  for (const wf::TextEntry& entry : texts.entries())
    for (const wf::TextLine& line : entry.lines) wf::ContentTexts::placeholders(line.text);
  return 0;
}
