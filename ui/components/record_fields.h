// Reading the session's snapshots and presentation events, which the interface
// takes as they come: a missing key or a value of another type reads as the
// fallback, never as a failure. What comes back by reference lives in the
// record, so a temporary record is refused.
#pragma once

#include <string>

#include "platform/id.h"
#include "platform/value.h"

namespace wf::fields {

inline const Value& nothing() {
  static const Value NONE;
  return NONE;
}

inline const Value& part(const Dict& record, const char* key) {
  const Value* found = record.find(key);
  return found ? *found : nothing();
}
inline const Value& part(const Value& record, const char* key) {
  return record.is_dict() ? part(record.as_dict(), key) : nothing();
}
const Value& part(Value&& record, const char* key) = delete;
const Value& part(Dict&& record, const char* key) = delete;

template <class Record>
std::string text(const Record& record, const char* key) {
  const Value& value = part(record, key);
  return value.is_string() ? value.as_string() : std::string();
}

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

// A dictionary entry that holds something: not null and, for a dictionary, not empty.
template <class Record>
bool filled(const Record& record, const char* key) {
  const Value& value = part(record, key);
  return !value.is_null() && !(value.is_dict() && value.as_dict().empty());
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
