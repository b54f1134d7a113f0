// JSON text to and from Value, keeping object key order. JSON has no integer
// keys, bytes or infinities: integer keys are written in decimal, bytes as an
// array of numbers and ±infinity as null. Checkpoints use the CBOR encoding,
// which keeps all of them.
#pragma once

#include <string>
#include <string_view>

#include "platform/err.h"
#include "platform/value.h"

namespace wf {

struct JsonResult {
  Err error = Err::OK;
  Value value;
  std::string message;  // parse error detail, empty when ok
};

// Parses a whole JSON document. Nesting deeper than MAX_JSON_DEPTH is refused.
JsonResult parse_json(std::string_view text);
inline constexpr int MAX_JSON_DEPTH = 256;

// Compact when indent is empty; otherwise one indent per nesting level.
std::string to_json_text(const Value& value, std::string_view indent = "");

}  // namespace wf
