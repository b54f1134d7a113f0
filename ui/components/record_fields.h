// Reading the session's dictionaries as the widgets do: a missing key or a
// value of another type reads as empty, zero or false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/value.h"

namespace wf::fields {

inline const Value& at(const Dict& dict, const char* key) {
  static const Value NIL;
  const Value* found = dict.find(key);
  return found ? *found : NIL;
}

inline std::string text(const Dict& dict, const char* key) {
  const Value& value = at(dict, key);
  return value.is_string() ? value.as_string() : std::string();
}

inline bool flag(const Dict& dict, const char* key) {
  const Value& value = at(dict, key);
  return value.is_bool() && value.as_bool();
}

// The flag at an index of an array of flags; false past its end.
inline bool flag_at(const Array& flags, size_t index) {
  return index < flags.size() && flags[index].is_bool() && flags[index].as_bool();
}

inline double real(const Dict& dict, const char* key, double fallback = 0) {
  const Value& value = at(dict, key);
  return value.is_number() ? value.as_real() : fallback;
}

inline int64_t whole(const Dict& dict, const char* key) {
  const Value& value = at(dict, key);
  if (value.is_int()) return value.as_int();
  return value.is_real() && value.as_real() == value.as_real() ? int64_t(value.as_real()) : 0;
}

inline const Dict& dict(const Dict& parent, const char* key) {
  static const Dict EMPTY;
  const Value& value = at(parent, key);
  return value.is_dict() ? value.as_dict() : EMPTY;
}

inline const Array& array(const Dict& parent, const char* key) {
  static const Array EMPTY;
  const Value& value = at(parent, key);
  return value.is_array() ? value.as_array() : EMPTY;
}

}  // namespace wf::fields
