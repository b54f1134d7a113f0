// Reading the session's dictionaries as the widgets do: a missing key or a
// value of another type reads as empty, zero or false, never as a failure.
// Records come as dictionaries or as values that hold one; what comes back by
// reference lives in the record, so a temporary record is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/id.h"
#include "platform/record.h"
#include "platform/value.h"

namespace wf::fields {

inline const Value& at(const Dict& dict, const char* key) {
  static const Value NIL;
  const Value* found = dict.find(key);
  return found ? *found : NIL;
}
const Value& at(Dict&& dict, const char* key) = delete;

// The entry of a record that may be no dictionary at all.
inline const Value& part(const Dict& record, const char* key) {
  return at(record, key);
}
inline const Value& part(const Value& record, const char* key) {
  return entry_or_null(record, key);
}
const Value& part(Value&& record, const char* key) = delete;
const Value& part(Dict&& record, const char* key) = delete;

inline std::string text(const Dict& dict, const char* key) {
  const Value& value = at(dict, key);
  return value.is_string() ? value.as_string() : std::string();
}
inline std::string text(const Value& record, const char* key) {
  const Value& value = part(record, key);
  return value.is_string() ? value.as_string() : std::string();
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
const Dict& dict(Dict&& parent, const char* key) = delete;

inline const Array& array(const Dict& parent, const char* key) {
  static const Array EMPTY;
  const Value& value = at(parent, key);
  return value.is_array() ? value.as_array() : EMPTY;
}
const Array& array(Dict&& parent, const char* key) = delete;

template <class Record>
Id id(const Record& record, const char* key) {
  const Value& value = part(record, key);
  return value.is_string() ? value.as_id() : Id();
}

template <class Record>
double number(const Record& record, const char* key, double fallback = 0) {
  const Value& value = part(record, key);
  return value.is_number() ? value.as_real() : fallback;
}

template <class Record>
bool flag(const Record& record, const char* key) {
  const Value& value = part(record, key);
  return value.is_bool() && value.as_bool();
}

template <class Record>
bool has(const Record& record, const char* key) {
  return !part(record, key).is_null();
}

template <class Record>
const Array& list(const Record& record, const char* key) {
  static const Array NONE;
  const Value& value = part(record, key);
  return value.is_array() ? value.as_array() : NONE;
}
const Array& list(Value&& record, const char* key) = delete;
const Array& list(Dict&& record, const char* key) = delete;

}  // namespace wf::fields
