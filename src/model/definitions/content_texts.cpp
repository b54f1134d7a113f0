/*
 * Turns text pages into entries looked up by id. The path runs from read, which walks directories,
 * through read_file to parse, which appends to entries_ and records each position in index_. Both
 * containers grow across calls, so an id must be unique over all the files read into one object.
 * Problems are collected as messages and reading goes on, so a bad line costs only itself and a
 * bad header only its own entry. The placeholder scanner serves parse as a syntax check and
 * with_effects as its source of positions.
 */
#include "model/definitions/content_texts.h"

#include "platform/files.h"
#include "platform/printf_format.h"
#include "platform/resource_root.h"

namespace wf {

namespace {

std::string_view trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool id_char(char c) {
  return name_char(c) || (c >= 'A' && c <= 'Z') || c == '.' || c == '-';
}

// A leading "@" or "=" switches the body to the wider id alphabet: {@status.x} passes, {status.x}
// fails on the dot, and a bare {@} fails for its empty body.
bool valid_placeholder(std::string_view name) {
  if (name.empty()) return false;
  bool reference = name.front() == '@' || name.front() == '=';
  std::string_view body = reference ? name.substr(1) : name;
  if (body.empty()) return false;
  for (char c : body)
    if (!(reference ? id_char(c) : name_char(c))) return false;
  return true;
}

bool ends_with_markdown(const std::string& name) {
  return name.size() > 3 && name.compare(name.size() - 3, 3, ".md") == 0;
}

}  // namespace

std::string ContentTexts::where(const std::string& file, int line) {
  return wf::printf_format("%s:%d", file, line);
}

// The names are views into line, so the result must not outlive that text. After a syntax error
// the placeholders found before it are still returned; problem is written only on an error.
std::vector<TextPlaceholder> ContentTexts::placeholders(std::string_view line, std::string* problem) {
  std::vector<TextPlaceholder> found;
  for (size_t at = 0; at < line.size(); ++at) {
    if (line[at] == '}') {
      if (problem) *problem = "a \"}\" without its \"{\"";
      return found;
    }
    if (line[at] != '{') continue;
    // Looking for either brace catches nesting: in "{a{b}" the next brace is another "{", so the
    // first counts as unclosed.
    size_t close = line.find_first_of("{}", at + 1);
    if (close == std::string_view::npos || line[close] != '}') {
      if (problem) *problem = "a \"{\" without its \"}\"";
      return found;
    }
    std::string_view name = line.substr(at + 1, close - at - 1);
    if (!valid_placeholder(name)) {
      if (problem) *problem = wf::printf_format("malformed placeholder {%s}", std::string(name));
      return found;
    }
    found.push_back({name, at, close + 1});
    // The loop's increment then steps past the closing brace, which would otherwise be reported as
    // unmatched.
    at = close;
  }
  return found;
}

std::string ContentTexts::with_effects(const std::string& line,
                                       const std::vector<std::pair<Id, std::string>>& effects) {
  std::string out;
  // Everything before at is already copied or replaced. For "a{=x}b" with x giving "T", "a" and
  // "T" are appended, at becomes 5, and the tail adds "b". Inserted text is not scanned again.
  size_t at = 0;
  for (const TextPlaceholder& placeholder : placeholders(line)) {
    if (!placeholder.effect()) continue;
    const Id id(placeholder.referenced_id());
    for (const auto& [described, text] : effects) {
      if (described != id) continue;
      out.append(line, at, placeholder.begin - at);
      out += text;
      at = placeholder.end;
      break;
    }
  }
  out.append(line, at, std::string::npos);
  return out;
}

// The pointer leads into a vector that parse grows, so it must not be kept across another read or
// parse.
const TextEntry* ContentTexts::find(Id id) const {
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : &entries_[it->second];
}

void ContentTexts::read(const std::string& path, Messages& problems) {
  const std::string full = resource_path(path);
  if (!directory_exists(full)) return read_file(path, problems);
  std::vector<std::string> names;
  if (list_directory(full, names) != Err::OK) {
    problems.push_back(wf::printf_format("Cannot read text directory: %s", path));
    return;
  }
  for (const std::string& name : names) {
    const std::string child = join_path(path, name);
    if (directory_exists(resource_path(child)))
      read(child, problems);
    else if (ends_with_markdown(name))
      read_file(child, problems);
  }
}

void ContentTexts::read_file(const std::string& path, Messages& problems) {
  std::string text;
  Err err = read_text_file(resource_path(path), text, MAX_FILE_BYTES);
  if (err == Err::INVALID_DATA) {
    problems.push_back(wf::printf_format("Text file too large: %s (over %d bytes)", path, MAX_FILE_BYTES));
    return;
  }
  if (err != Err::OK) {
    problems.push_back(wf::printf_format("Cannot read text file: %s", path));
    return;
  }
  parse(text, path, problems);
}

void ContentTexts::parse(std::string_view text, const std::string& file, Messages& problems) {
  // A byte order mark left in place would keep a header on the first line from being recognised.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const size_t first_entry = entries_.size();
  const size_t first_problem = problems.size();
  TextEntry* entry = nullptr;
  bool skipping = false;  // the lines of an entry whose header was refused
  bool outside_reported = false;
  int number = 0;
  auto problem = [&](const std::string& message) { problems.push_back(where(file, number) + ": " + message); };
  // The "<=" gives the last line its turn even without a newline; a text ending in one yields an
  // extra blank line, which is skipped.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::string_view content = trim(line);
    if (content.empty()) continue;
    if (content.starts_with("<!--")) {
      if (!content.ends_with("-->")) problem("unclosed comment");
      continue;
    }
    if (line.starts_with("## ")) {
      // Cleared before the header is checked, so that lines below a refused header neither join
      // the previous entry nor raise messages of their own.
      entry = nullptr;
      skipping = true;
      std::string_view header = line.substr(3);
      size_t bar = header.find('|');
      std::string_view id = bar == std::string_view::npos ? std::string_view() : trim(header.substr(0, bar));
      std::string_view name = bar == std::string_view::npos ? std::string_view() : trim(header.substr(bar + 1));
      if (id.empty() || name.empty() || name.find('|') != std::string_view::npos) {
        problem(wf::printf_format("malformed entry header: %s", std::string(line)));
        continue;
      }
      if (const TextEntry* earlier = find(Id(id))) {
        problem(wf::printf_format("duplicate text for %s (first at %s)", std::string(id),
                                  where(earlier->file, earlier->line)));
        continue;
      }
      // The size is taken before the append, so it is the new entry's position.
      index_.emplace(Id(id), entries_.size());
      entry = &entries_.emplace_back(TextEntry{Id(id), std::string(name), file, number, {}});
      skipping = false;
      continue;
    }
    if (entry == nullptr) {
      if (skipping) continue;
      if (line.starts_with("# ")) continue;  // the file's title
      if (!outside_reported) problem("text outside an entry");
      outside_reported = true;
      continue;
    }
    std::string syntax;
    placeholders(content, &syntax);
    if (!syntax.empty()) {
      problem(syntax);
      continue;
    }
    entry->lines.push_back({std::string(content), number});
  }
  // Both counts are compared with their values at the start, because earlier files may have filled
  // the containers.
  if (entries_.size() == first_entry && problems.size() == first_problem)
    problems.push_back(wf::printf_format("%s: no entries", file));
}

}  // namespace wf
