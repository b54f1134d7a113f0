// The display names and description lines of definitions, read from the text
// files under content/text/ at catalog load. A file has the page form of the
// manuscripts, one entry per definition:
//
//   ## status.common.damage_shield | 护盾
//   抵消{remaining}点伤害。
//
// "# " title lines before the first entry, blank lines and "<!-- ... -->"
// comments are skipped; anything else is a description line, whose
// placeholders ({name}, or {@id} for another definition's name) the definition
// binds. Every problem names the file and the line.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/id.h"

namespace wf {

struct TextLine {
  std::string text;
  int line = 0;
};

struct TextEntry {
  Id id;
  std::string name;
  std::string file;
  int line = 0;  // of the "## " header
  std::vector<TextLine> lines;
};

// One "{...}" of a line: the text between the braces and where it stands.
struct TextPlaceholder {
  std::string_view name;  // "remaining", "@status.x" for a reference, "=status.x" for its effect
  size_t begin = 0;       // of "{"
  size_t end = 0;         // one past "}"
  // Shows the referenced definition's name.
  bool reference() const { return !name.empty() && name.front() == '@'; }
  // Shows what the referenced definition does: its description.
  bool effect() const { return !name.empty() && name.front() == '='; }
  std::string_view referenced_id() const { return name.substr(1); }
};

class ContentTexts {
 public:
  using Messages = std::vector<std::string>;
  static constexpr size_t MAX_FILE_BYTES = size_t{1} << 20;

  // Reads the file, or every ".md" file below the directory in path order; a
  // relative path is under the resource root, and messages name it as given.
  void read(const std::string& path, Messages& problems);
  // file only names the text in messages.
  void parse(std::string_view text, const std::string& file, Messages& problems);

  const TextEntry* find(Id id) const;
  const std::vector<TextEntry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

  // "file:line", as every text problem begins.
  static std::string where(const std::string& file, int line);
  // The placeholders of a line in order, or the problem that stops them.
  static std::vector<TextPlaceholder> placeholders(std::string_view line, std::string* problem = nullptr);
  // The line with each "{=id}" whose id effects holds replaced by its text;
  // the others stay as they are.
  static std::string with_effects(const std::string& line,
                                  const std::vector<std::pair<Id, std::string>>& effects);

 private:
  void read_file(const std::string& path, Messages& problems);

  std::vector<TextEntry> entries_;  // file order, files in path order
  std::unordered_map<Id, size_t> index_;
};

}  // namespace wf
