// Reading the session's snapshots and presentation events, which the interface
// takes as they come: a missing key or a value of another type reads as the
// fallback, never as a failure.
#pragma once

#include <string>

#include "platform/id.h"
#include "platform/record.h"
#include "platform/value.h"

namespace wf::fields {

inline const Value& part(const Value& record, const char* key) {
  return entry_or_null(record, key);
}

inline std::string text(const Value& record, const char* key) {
  const Value& value = entry_or_null(record, key);
  return value.is_string() ? value.as_string() : std::string();
}

inline Id id(const Value& record, const char* key) {
  const Value& value = entry_or_null(record, key);
  return value.is_string() ? value.as_id() : Id();
}

inline double number(const Value& record, const char* key, double fallback = 0) {
  const Value& value = entry_or_null(record, key);
  return value.is_number() ? value.as_real() : fallback;
}

inline bool flag(const Value& record, const char* key) {
  const Value& value = entry_or_null(record, key);
  return value.is_bool() && value.as_bool();
}

inline bool has(const Value& record, const char* key) {
  return !entry_or_null(record, key).is_null();
}

inline const Array& list(const Value& record, const char* key) {
  static const Array NONE;
  const Value& value = entry_or_null(record, key);
  return value.is_array() ? value.as_array() : NONE;
}

}  // namespace wf::fields
