// INI-style configuration files (settings, player progress): sections of
// key=value lines, values typed as bool, integer, real or quoted string.
// Sections and keys keep their insertion order; saving replaces the file atomically.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/err.h"
#include "platform/value.h"

namespace wf {

class IniConfig {
 public:
  // Settings and progress files are a few hundred bytes.
  static constexpr size_t MAX_FILE_SIZE = size_t{1} << 20;

  // FILE_NOT_FOUND when absent, PARSE_ERROR when malformed; INVALID_DATA
  // beyond MAX_FILE_SIZE, FILE_CANT_OPEN when not a regular file.
  Err load(const std::string& path);
  Err save(const std::string& path) const;
  Err parse(std::string_view text);  // replaces the content; unchanged on error
  // Keeps every line that parses and lists the 1-based numbers of the others
  // (a bad section header takes its keys with it, which would land in the
  // wrong section); PARSE_ERROR when any line was left out.
  Err salvage(std::string_view text, std::vector<size_t>& skipped_lines);
  std::string to_text() const;

  bool has_section(std::string_view section) const;
  bool has_key(std::string_view section, std::string_view key) const;
  // The stored value, or fallback when absent.
  Value get(std::string_view section, std::string_view key, Value fallback = Value()) const;
  // Only bool, integer, real and string values can be stored.
  void set(std::string_view section, std::string_view key, Value value);
  bool erase_key(std::string_view section, std::string_view key);
  bool erase_section(std::string_view section);
  std::vector<std::string> sections() const;
  std::vector<std::string> keys(std::string_view section) const;
  void clear() { sections_.clear(); }

 private:
  Dict sections_;  // section -> Dict of key -> value
};

}  // namespace wf
