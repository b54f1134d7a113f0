/*
 * Turns INI text into a Dict of sections, each itself a Dict of typed values, and writes it back.
 * Both parse and salvage go through read_lines, which builds a separate result that then replaces
 * sections_; load and save add the file access around parse and to_text. The reading helpers and
 * format_value mirror each other, so a change to the syntax on one side needs its match on the
 * other. Every value directly under sections_ is a Dict, which the accessors rely on when they
 * call as_dict without asking.
 */
#include "platform/ini_config.h"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/check.h"
#include "platform/files.h"

namespace wf {

namespace {

// Newline is not in the set because lines are already split on it; \r is, so files with CRLF line
// ends read the same.
std::string_view trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Undoes the escapes format_value writes. An unescaped quote inside or an unknown escape refuses
// the whole text, and out is set only on success.
bool parse_string(std::string_view text, std::string& out) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  std::string result;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    char c = text[i];
    if (c == '"') return false;
    if (c != '\\') {
      result.push_back(c);
      continue;
    }
    if (++i >= text.size() - 1) return false;  // a backslash before the closing quote
    switch (text[i]) {
      case 'n': result.push_back('\n'); break;
      case 't': result.push_back('\t'); break;
      case 'r': result.push_back('\r'); break;
      case '"': result.push_back('"'); break;
      case '\\': result.push_back('\\'); break;
      default: return false;
    }
  }
  out = std::move(result);
  return true;
}

// The spelling picks the type: 3 is an integer, 3.0 and 3e0 are reals, "3" in quotes is a string.
// Bare words other than true, false, inf and -inf are refused.
bool parse_value(std::string_view text, Value& out) {
  if (text == "true" || text == "false") {
    out = Value(text == "true");
    return true;
  }
  if (text == "inf" || text == "-inf") {
    out = Value(text == "inf" ? INFINITY : -INFINITY);
    return true;
  }
  if (!text.empty() && text.front() == '"') {
    std::string s;
    if (!parse_string(text, s)) return false;
    out = Value(std::move(s));
    return true;
  }
  std::string copy(text);
  if (copy.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not reset it on success, so an old ERANGE would refuse
  // a good number.
  errno = 0;
  if (copy.find_first_of(".eE") == std::string::npos) {
    long long n = std::strtoll(copy.c_str(), &end, 10);
    // Anything left after the digits refuses the value, so 12abc does not pass as 12.
    if (*end != '\0' || errno == ERANGE) return false;
    out = Value(static_cast<int64_t>(n));
    return true;
  }
  double d = std::strtod(copy.c_str(), &end);
  if (*end != '\0' || std::isnan(d)) return false;
  out = Value(d);
  return true;
}

std::string format_value(const Value& value) {
  switch (value.type()) {
    case Value::Type::BOOL: return value.as_bool() ? "true" : "false";
    case Value::Type::INT: return std::to_string(value.as_int());
    case Value::Type::REAL: {
      double d = value.as_real();
      if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
      std::string text = fmt::format("{}", d);
      // A whole real such as 3.0 formats as 3, which would read back as an integer; the suffix
      // keeps its type. 1e+20 already has its exponent and stays as it is.
      if (text.find_first_of(".eE") == std::string::npos) text += ".0";
      return text;
    }
    case Value::Type::STRING: {
      std::string out = "\"";
      for (char c : value.as_string()) {
        switch (c) {
          case '\n': out += "\\n"; break;
          case '\t': out += "\\t"; break;
          case '\r': out += "\\r"; break;
          case '"': out += "\\\""; break;
          case '\\': out += "\\\\"; break;
          default: out.push_back(c);
        }
      }
      return out + "\"";
    }
    default: break;
  }
  check_failed("Settings values are bool, integer, real or string", __FILE__, __LINE__);
}

// Refuses what would not survive a round trip: a key a=b would be split at its own equals sign,
// and outer blanks would be trimmed away.
bool valid_name(std::string_view name) {
  return !name.empty() && name.find_first_of("[]=\n\r\"") == std::string_view::npos &&
         trim(name) == name;
}

// A key line that begins like a comment would read back as one and be lost.
bool valid_key(std::string_view key) {
  // The name check comes first because front() needs a name that is not empty.
  return valid_name(key) && key.front() != '#' && key.front() != ';';
}

}  // namespace

namespace {

// Reads the lines into result; a line it cannot read goes to skipped, or, when
// skipped is null, stops the reading with PARSE_ERROR.
Err read_lines(std::string_view text, Dict& result, std::vector<size_t>* skipped) {
  std::string section;
  bool section_lost = false;  // under a header that could not be read
  size_t start = 0;
  // The bound includes text.size(), so text ending in a newline gives one last empty line, which
  // is passed over. Blank and comment lines still advance number.
  for (size_t number = 1; start <= text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    bool read = false;
    if (line.front() == '[') {
      // A lone [ fails the test for the closing bracket, so the substr length cannot wrap below
      // zero. Text after the bracket, as in [a] x, makes the header unreadable.
      std::string name(line.back() == ']' ? trim(line.substr(1, line.size() - 2)) : std::string_view());
      read = valid_name(name);
      section_lost = !read;
      if (read) {
        section = std::move(name);
        // Made here so that a section without keys is kept; a repeated header goes on filling the
        // first one.
        if (!result.contains(section)) result.set(section, Value(Dict()));
      }
    } else if (size_t eq = line.find('='); eq != std::string_view::npos && !section_lost) {
      // Split at the first equals sign, so the value may hold more of them: k="a=b" gives k and
      // a=b.
      std::string_view key = trim(line.substr(0, eq));
      Value value;
      read = valid_name(key) && parse_value(trim(line.substr(eq + 1)), value);
      if (read) {
        Value& entries = result[section];
        // Keys before the first header have had no Dict made for them yet.
        if (entries.is_null()) entries = Value(Dict());
        entries.as_dict().set(key, std::move(value));
      }
    }
    if (read) continue;
    if (!skipped) return Err::PARSE_ERROR;
    skipped->push_back(number);
  }
  return skipped && !skipped->empty() ? Err::PARSE_ERROR : Err::OK;
}

}  // namespace

Err IniConfig::parse(std::string_view text) {
  Dict result;
  if (Err err = read_lines(text, result, nullptr); err != Err::OK) return err;
  sections_ = std::move(result);
  return Err::OK;
}

Err IniConfig::salvage(std::string_view text, std::vector<size_t>& skipped_lines) {
  skipped_lines.clear();
  Dict result;
  Err err = read_lines(text, result, &skipped_lines);
  sections_ = std::move(result);
  return err;
}

std::string IniConfig::to_text() const {
  std::string out;
  auto write_entries = [&](const Value& entries) {
    for (const auto& [key, value] : entries.as_dict())
      out += key.as_string() + "=" + format_value(value) + "\n";
  };
  // Keys outside any section must come before the first header to read back.
  if (const Value* loose = sections_.find("")) write_entries(*loose);
  for (const auto& [name, entries] : sections_) {
    if (name.as_string().empty()) continue;
    // Puts a blank line between sections but none at the top of the file.
    if (!out.empty()) out += "\n";
    out += "[" + name.as_string() + "]\n";
    write_entries(entries);
  }
  return out;
}

Err IniConfig::load(const std::string& path) {
  std::string text;
  Err err = read_text_file(path, text, MAX_FILE_SIZE);
  if (err != Err::OK) return err;
  return parse(text);
}

Err IniConfig::save(const std::string& path) const {
  std::string text = to_text();
  return replace_file(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool IniConfig::has_section(std::string_view section) const { return sections_.contains(section); }

bool IniConfig::has_key(std::string_view section, std::string_view key) const {
  const Value* entries = sections_.find(section);
  return entries != nullptr && entries->as_dict().contains(key);
}

// The stored type is not matched to the fallback's: a file line x=3 answers an integer even when
// the fallback is a real.
Value IniConfig::get(std::string_view section, std::string_view key, Value fallback) const {
  const Value* entries = sections_.find(section);
  if (entries == nullptr) return fallback;
  const Value* found = entries->as_dict().find(key);
  return found == nullptr ? fallback : *found;
}

void IniConfig::set(std::string_view section, std::string_view key, Value value) {
  WF_CHECK(value.is_bool() || value.is_number() || value.is_string(),
           "Settings values are bool, integer, real or string");
  WF_CHECK(valid_key(key) && (section.empty() || valid_name(section)), "Invalid settings name: %s/%s",
           std::string(section), std::string(key));
  // A new section comes up null and must become a Dict before the key goes in.
  Value& entries = sections_[section];
  if (entries.is_null()) entries = Value(Dict());
  entries.as_dict().set(key, std::move(value));
}

// The section stays after its last key is gone, and to_text still writes its header.
bool IniConfig::erase_key(std::string_view section, std::string_view key) {
  Value* entries = sections_.find(section);
  return entries != nullptr && entries->as_dict().erase(key);
}

bool IniConfig::erase_section(std::string_view section) { return sections_.erase(section); }

// Includes the empty name when there are keys outside any section.
std::vector<std::string> IniConfig::sections() const {
  std::vector<std::string> out;
  for (const auto& [name, entries] : sections_) out.push_back(name.as_string());
  return out;
}

// An absent section gives an empty list, the same as one without keys; has_section tells them
// apart.
std::vector<std::string> IniConfig::keys(std::string_view section) const {
  std::vector<std::string> out;
  if (const Value* entries = sections_.find(section))
    for (const auto& [key, value] : entries->as_dict()) out.push_back(key.as_string());
  return out;
}

}  // namespace wf
