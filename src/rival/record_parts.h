// Reading the parts of records that come from files and the rival's record:
// a missing key, or a part of another type, reads as absent.
#pragma once

#include "platform/record.h"
#include "platform/value.h"

namespace wf::record_parts {

inline const Value& part(const Value& value, const char* key) {
  return entry_or_null(value, key);
}

inline bool flag(const Value& value, const char* key) {
  const Value& found = part(value, key);
  return found.is_bool() && found.as_bool();
}

// A list or record with something in it.
inline bool filled(const Value& value) {
  return (value.is_array() && !value.as_array().empty()) || (value.is_dict() && !value.as_dict().empty());
}

}  // namespace wf::record_parts
