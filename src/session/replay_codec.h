// The two fingerprints recording and playback rest on. The checksum of a
// checkpoint: SHA-256 of the value encoding of its canonical form (keys in
// text order, interned names as strings, every array a general array), without
// the "recording" a save adds and without the rival's catch-up keys, which idle
// frames rewrite between commands. 3 and 3.0 stay apart. The build identity:
// BUILD_IDENTITY, stamped by the build over the sources, content and toolchain.
#pragma once

#include <cstdint>
#include <string>

#include "platform/value.h"

namespace wf {

class ReplayCodec {
 public:
  static constexpr int64_t FORMAT = 1;

  static Value canonical(const Value& value);
  // Hashes in place; neither the argument nor a copy of it is changed.
  static std::string checksum(const Value& checkpoint);
  static std::string build_identity();
};

}  // namespace wf
