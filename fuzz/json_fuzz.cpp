// Arbitrary text through the JSON reader; what it accepts must write and read back.
#include "platform/value_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  wf::JsonResult result = wf::parse_json(text);
  if (result.error != wf::Err::OK) return 0;
  wf::JsonResult again = wf::parse_json(wf::to_json_text(result.value));
  if (again.error != wf::Err::OK || !(again.value == result.value)) __builtin_trap();
  return 0;
}
