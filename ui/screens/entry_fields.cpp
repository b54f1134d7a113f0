/*
 * Reads typed fields out of loosely typed records. Every reader goes through entry_or_null and
 * then checks the type, so callers need no checks of their own.
 */
#include "screens/entry_fields.h"

#include "platform/record.h"

namespace wf {

const Value& EntryFields::at(const Value& record, const char* key) {
  return entry_or_null(record, key);
}

std::string EntryFields::text(const Value& record, const char* key) {
  const Value& v = entry_or_null(record, key);
  return v.is_string() ? v.as_string() : std::string();
}

// For callers that must tell a missing number from a stored 0, which whole merges.
std::optional<int64_t> EntryFields::whole_if_any(const Value& record, const char* key) {
  int64_t out = 0;
  if (!read_whole_number(entry_or_null(record, key), out)) return std::nullopt;
  return out;
}

int64_t EntryFields::whole(const Value& record, const char* key) {
  return whole_if_any(record, key).value_or(0);
}

double EntryFields::real(const Value& record, const char* key) {
  const Value& v = entry_or_null(record, key);
  return v.is_number() ? v.as_real() : 0.0;
}

bool EntryFields::flag(const Value& record, const char* key) {
  const Value& v = entry_or_null(record, key);
  // No conversion takes place: a stored 1 reads as false.
  return v.is_bool() && v.as_bool();
}

const Dict& EntryFields::dict(const Value& record, const char* key) {
  // Static, because the returned reference has to outlive the call.
  static const Dict EMPTY;
  const Value& v = entry_or_null(record, key);
  return v.is_dict() ? v.as_dict() : EMPTY;
}

const Array& EntryFields::array(const Value& record, const char* key) {
  static const Array EMPTY;
  const Value& v = entry_or_null(record, key);
  return v.is_array() ? v.as_array() : EMPTY;
}

}  // namespace wf
