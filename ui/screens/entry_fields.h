// Reading the records that screens list: character entries, save slot entries
// and recording metadata. The files behind the last two can be edited by
// hand, so a missing key or a value of the wrong type reads as empty or 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/value.h"

namespace wf {

class EntryFields {
 public:
  // The value under the key; null when absent or when the record is no dictionary.
  static const Value& at(const Value& record, const char* key);
  static std::string text(const Value& record, const char* key);
  // A whole number (a real by its whole part); 0 otherwise.
  static int64_t whole(const Value& record, const char* key);
  static std::optional<int64_t> whole_if_any(const Value& record, const char* key);
  static double real(const Value& record, const char* key);
  static bool flag(const Value& record, const char* key);
  static const Dict& dict(const Value& record, const char* key);
  static const Array& array(const Value& record, const char* key);
};

}  // namespace wf
