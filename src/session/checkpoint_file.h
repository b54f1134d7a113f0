// Save files: a header dictionary (format, the caller's metadata, the raw size
// and digest of the body), then the checkpoint encoded and compressed as one
// Zstandard frame. A list of saves reads headers only; a full read checks the
// digest and the size before anything is decompressed. Files are replaced
// through path.tmp with path.bak kept as one backup generation.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include "platform/err.h"
#include "platform/files.h"
#include "platform/value.h"

namespace wf {

class CheckpointFile {
 public:
  static constexpr int64_t FORMAT = 3;
  // No save file is larger than this; a longer file is not read at all. A
  // slot of the longest recording a run may hold takes some 2.5 MB.
  static constexpr size_t MAX_FILE_SIZE = size_t{8} << 20;
  // Nor is a header, which holds a few names and numbers.
  static constexpr size_t MAX_HEADER_SIZE = size_t{64} << 10;
  // What a body may take once read: its decompressed bytes and the
  // checkpoint decoded from them together. With the file itself, a read
  // stays below 64 MB whatever the file holds; the slot of the longest
  // recording (7 MB decompressed) reads within 24 MB.
  static constexpr uint64_t MAX_DECODED_SIZE = uint64_t{40} << 20;

  static Err write(const std::string& path, const Dict& metadata, const Value& checkpoint,
                   const ReplaceFault& fault = nullptr);
  // {"error"} or {"error": OK, "header"}; the body is never looked at.
  static Dict header(const std::string& path);
  // {"error"} or {"error": OK, "checkpoint", "header"}.
  static Dict read(const std::string& path);
  static Dict read(std::istream& in);
  // Reads the next stored value of in and checks it as a header.
  static Dict read_header(std::istream& in);
  static std::string body_digest(const Bytes& bytes);
};

// The older codec: a checkpoint as tab-indented JSON text under the same
// replacement rule. No path of the game uses it.
class CheckpointFileWriter {
 public:
  static Err write(const std::string& path, const Value& checkpoint);
  // {"error", "message"} or {"error": OK, "checkpoint"}.
  static Dict read(const std::string& path);
  static Dict read(std::istream& in);
};

}  // namespace wf
