// A file of stored values written one at a time (replays): each store goes to
// the file at once, a failed write is kept as the file's error state, and a
// sync on demand makes what was stored durable before something points at it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/err.h"
#include "platform/input_file.h"
#include "platform/value.h"
#include "platform/value_codec.h"

namespace wf {

class StoredValueFile {
 public:
  StoredValueFile() = default;
  ~StoredValueFile() { close(); }
  StoredValueFile(const StoredValueFile&) = delete;
  StoredValueFile& operator=(const StoredValueFile&) = delete;

  // Creates or truncates the file for writing.
  Err open(const std::string& path);
  bool is_open() const { return fd_ >= 0; }
  // Stores length + encoding; a failure becomes the error state and later
  // stores do nothing.
  void store(const Value& value);
  // The bytes already reach the system at store; flush reports the state.
  Err flush() const { return error_; }
  Err error() const { return error_; }
  Err sync();
  void close();
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  Err error_ = Err::OK;
  std::string path_;
  Bytes buffer_;
};

// Reads stored values from a regular file of at most max_file_size bytes,
// with the position and the length known. All the values of the file decode
// from one budget: together they take no more than the file's bytes allow,
// nor more than max_decoded.
class StoredValueFileReader {
 public:
  Err open(const std::string& path, uint64_t max_value_size, uint64_t max_file_size,
           uint64_t max_decoded = MAX_DECODED_SIZE);
  Err next(Value& out) { return reader_->next(out); }
  uint64_t position();
  uint64_t length() const { return file_.size(); }

 private:
  InputFile file_;
  std::optional<DecodeBudget> budget_;
  std::unique_ptr<StoredValueReader> reader_;
};

}  // namespace wf
