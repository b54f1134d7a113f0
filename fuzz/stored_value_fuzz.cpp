// Foreign bytes through the stored-value reader: errors, never crashes. A value
// that decodes must encode back to bytes that decode to an identical value.
#include <sstream>

#include "platform/check.h"
#include "platform/value_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  wf::StoredValueReader reader(in, 1 << 20);
  wf::Value value;
  while (reader.next(value) == wf::Err::OK) {
    wf::Bytes again = wf::encode_value(value);
    wf::Value back;
    if (wf::decode_value(again, back) != wf::Err::OK || !wf::identical(back, value)) __builtin_trap();
  }
  return 0;
}
