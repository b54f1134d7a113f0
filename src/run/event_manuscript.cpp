/*
 * Reads a manuscript line by line into pages and stops at the first error. The current page is the
 * last one in the result: directives change it at once, while its plain lines gather in a buffer
 * until the next header or the end of the text closes the page. Lines are handled as views into
 * the normalized text and copied into strings where they are kept. An error drops the pages read
 * so far and returns only the message.
 */
#include "run/event_manuscript.h"


#include <cstdlib>
#include <unordered_set>

#include "platform/files.h"
#include "platform/printf_format.h"
#include "platform/resource_root.h"
#include "presentation/sound_cue.h"

namespace wf {

namespace {

constexpr std::string_view CLOSE = " -->";

// Strips spaces and tabs only. The result is a view into the argument, and is empty when nothing
// else is left.
std::string_view trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Keeps empty parts, which the choice fields and the path check rely on: "a||b" gives "a", "" and
// "b", and an empty text gives one empty part. The parts are views, so the text behind them must
// outlive them.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// Runs of spaces count as one separator.
std::vector<std::string_view> split_words(std::string_view s) {
  // A body of spaces alone gives no words, which the ambience and sound directives then refuse.
  std::vector<std::string_view> parts;
  for (std::string_view part : split(s, ' '))
    if (!part.empty()) parts.push_back(part);
  return parts;
}

// strtod needs a terminated string, hence the copy. The number must take up the whole text, so
// "1.5x" fails, and out is written only on success.
bool parse_number(std::string_view text, double& out) {
  std::string copy(text);
  char* end = nullptr;
  double value = std::strtod(copy.c_str(), &end);
  // A value that differs from itself is NaN, which strtod accepts as text.
  if (copy.empty() || *end != '\0' || value != value) return false;
  out = value;
  return true;
}

// Paths that content names must stay inside the resource folders.
bool safe_relative_path(std::string_view path) {
  // A backslash is refused because the split below sees only '/'. The test for empty parts also
  // catches "a//b" and a trailing slash.
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
  for (std::string_view part : split(path, '/'))
    if (part == ".." || part.empty()) return false;
  return true;
}

// The name becomes a single file name in the icon folder, so it may hold no separator of either
// kind.
bool safe_icon_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

// Good for one text: run() moves the result out, and the page ids and text lines are not reset for
// a second call.
class Reader {
 public:
  Reader(std::string_view path) : path_(path) {}

  Manuscript run(std::string_view text) {
    std::string normalized;
    normalized.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      // Only a CR directly before an LF is dropped, so CRLF and LF files give the same lines; a
      // lone CR stays in its line.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      normalized.push_back(text[i]);
    }
    for (std::string_view line : split(normalized, '\n')) {
      if (!line_(line)) return fail();
    }
    // The last page has no following header to close it, so its text is set here. Without a page
    // this does nothing, and the next line reports the error.
    finish_page();
    if (result_.pages.empty()) error_ = wf::printf_format("Event manuscript has no pages: %s", std::string(path_));
    if (!error_.empty()) return fail();
    return std::move(result_);
  }

 private:
  std::string_view path_;
  Manuscript result_;
  std::vector<std::string> text_lines_;
  bool in_page_ = false;
  std::string error_;
  std::unordered_set<std::string> page_ids_;  // a long manuscript checks each new page at once

  Manuscript fail() {
    Manuscript failed;
    failed.error = error_;
    return failed;
  }

  // Returns false so that a line handler can store its message and stop the reading in one return
  // statement.
  bool error(std::string message) {
    error_ = std::move(message);
    return false;
  }

  void finish_page() {
    if (!in_page_) return;
    result_.pages.back().text = EventManuscript::panel_body(text_lines_);
    text_lines_.clear();
  }

  // The body between the directive's beginning and " -->", or false when it is not closed.
  static bool body_of(std::string_view line, std::string_view begin, std::string_view& body) {
    // The length test keeps the opening and the close from sharing a space: "<!-- choice: -->" has
    // 16 characters, the two need 13 + 4 = 17, so it counts as not closed.
    if (line.size() < begin.size() + CLOSE.size() || line.substr(line.size() - CLOSE.size()) != CLOSE)
      return false;
    body = line.substr(begin.size(), line.size() - begin.size() - CLOSE.size());
    return true;
  }

  bool line_(std::string_view line) {
    // Tested before everything else, so a text line that begins with "## " always opens a page.
    if (line.substr(0, 3) == "## ") return header(line);
    if (!in_page_) return true;  // before the first page, directives included
    // The reference holds for the rest of the call, since only header() adds pages and it has
    // already returned.
    ManuscriptPage& page = result_.pages.back();
    std::string_view body;
    const std::string full(line);
    // Directives are recognised only at the very start of a line; an indented or unknown one falls
    // through and becomes page text.
    if (line.starts_with("<!-- choice: ")) {
      if (!body_of(line, "<!-- choice: ", body))
        return error(wf::printf_format("Invalid manuscript choice in %s: %s", std::string(path_), full));
      return choice(page, body, full);
    }
    if (line.starts_with("<!-- illustration: ")) {
      if (!body_of(line, "<!-- illustration: ", body))
        return error(wf::printf_format("Invalid manuscript illustration: %s", full));
      std::string_view path = trim(body);
      if (!safe_relative_path(path) || !path.starts_with("assets/"))
        return error(wf::printf_format("Illustration outside the assets folder: %s", full));
      page.illustration = std::string(path);
      return true;
    }
    if (line.starts_with("<!-- location: ")) {
      if (!body_of(line, "<!-- location: ", body))
        return error(wf::printf_format("Invalid manuscript location: %s", full));
      page.location_id = std::string(trim(body));
      return true;
    }
    if (line.starts_with("<!-- ambience: ")) {
      std::vector<std::string_view> parts;
      // An unclosed directive leaves the parts empty, so the count test below refuses it together
      // with an empty body.
      if (body_of(line, "<!-- ambience: ", body)) parts = split_words(body);
      double gain = 0.0;
      if (parts.empty() || parts.size() > 2 || (parts.size() == 2 && !parse_number(parts[1], gain)))
        return error(wf::printf_format("Invalid manuscript ambience: %s", full));
      page.ambience_cue = Id(parts[0]);
      page.ambience_gain_db = gain;
      return true;
    }
    if (line.starts_with("<!-- sound: ")) {
      std::vector<std::string_view> parts;
      if (body_of(line, "<!-- sound: ", body)) parts = split_words(body);
      double delay = 0.0, gain = 0.0;
      // The order is cue, role, delay, gain, and all but the cue may be left off from the end. A
      // "-" skips the role: "bell - 1.5 -3" gives cue bell, no role, delay 1.5 and gain -3. The
      // delay may not be negative, the gain may.
      bool ok = !parts.empty() && parts.size() <= 4;
      if (ok && parts.size() >= 3) ok = parse_number(parts[2], delay) && delay >= 0;
      if (ok && parts.size() == 4) ok = parse_number(parts[3], gain);
      if (!ok) return error(wf::printf_format("Invalid manuscript sound: %s", full));
      Id role = parts.size() >= 2 && parts[1] != "-" ? Id(parts[1]) : Id();
      page.sounds.push_back(SoundCue::make(Id(parts[0]), delay, role, gain));
      return true;
    }
    text_lines_.emplace_back(line);
    return true;
  }

  bool header(std::string_view line) {
    std::string_view rest = line.substr(3);
    // The first bar divides, so later ones belong to the title: "## a | b | c" has the id "a" and
    // the title "b | c".
    size_t bar = rest.find('|');
    if (bar == std::string_view::npos)
      return error(wf::printf_format("Expected '## page_id | title' in %s: %s", std::string(path_),
                                     std::string(line)));
    std::string id(trim(rest.substr(0, bar)));
    // insert() both looks the id up and records it for the pages that follow.
    if (id.empty() || !page_ids_.insert(id).second)
      return error(
          wf::printf_format("Invalid or duplicate manuscript page in %s: %s", std::string(path_), id));
    // Has to come before the new page is added, because it writes the gathered lines to the last
    // page of the result.
    finish_page();
    ManuscriptPage page;
    page.id = std::move(id);
    page.title = std::string(trim(rest.substr(bar + 1)));
    result_.pages.push_back(std::move(page));
    in_page_ = true;
    return true;
  }

  bool choice(ManuscriptPage& page, std::string_view body, const std::string& line) {
    std::vector<std::string_view> fields = split(body, '|');
    // Fields are told apart by position, so no text may contain a bar, and an empty next page
    // still needs its bars: "a | Go | | door" has four fields.
    if (fields.size() < 4 || fields.size() > 5)
      return error(
          wf::printf_format("Expected choice id, text, next page, icon and optional opening_draw: %s", line));
    for (std::string_view& field : fields) field = trim(field);
    if (fields.size() == 5 && fields[4] != "opening_draw")
      return error(wf::printf_format("Invalid manuscript choice in %s: %s", std::string(path_), line));
    if (!safe_icon_name(fields[3])) return error(wf::printf_format("Invalid manuscript icon: %s", line));
    ManuscriptChoice c;
    c.id = std::string(fields[0]);
    c.text = std::string(fields[1]);
    c.next = std::string(fields[2]);
    c.icon_path = wf::printf_format("assets/ui/icons/%s.png", std::string(fields[3]));
    // A fifth field was checked above to be "opening_draw", so the count alone decides.
    c.opening_draw = fields.size() == 5;
    page.choices.push_back(std::move(c));
    return true;
  }
};

}  // namespace

// The pointer leads into pages and is good only while that vector is unchanged; an unknown id
// gives null.
const ManuscriptPage* Manuscript::find(std::string_view id) const {
  for (const ManuscriptPage& page : pages)
    if (page.id == id) return &page;
  return nullptr;
}

// Empty lines between text stay: "", "a", "", "b", "" becomes "a", a blank line and "b". Lines
// that are all empty give an empty string.
std::string EventManuscript::panel_body(const std::vector<std::string>& lines) {
  size_t first = 0, last = lines.size();
  while (first < last && lines[first].empty()) ++first;
  while (last > first && lines[last - 1].empty()) --last;
  std::string out;
  for (size_t i = first; i < last; ++i) {
    if (i > first) out.push_back('\n');
    out += lines[i];
  }
  return out;
}

Manuscript EventManuscript::parse(std::string_view text, std::string_view path) {
  return Reader(path).run(text);
}

Manuscript EventManuscript::read(const std::string& path) {
  std::string text;
  // A failed read is reported like a parse error, so a caller has only the manuscript's error to
  // check.
  if (read_text_file(resource_path(path), text, MAX_MANUSCRIPT_BYTES) != Err::OK) {
    Manuscript failed;
    failed.error = wf::printf_format("Cannot open event manuscript: %s", path);
    return failed;
  }
  return parse(text, path);
}

}  // namespace wf
