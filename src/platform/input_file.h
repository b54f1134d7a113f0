// A regular file opened for reading, and nothing else: a FIFO would stop the
// reader until someone writes to it, and a device never ends. The length is
// checked against the caller's cap before a byte is read, and reading stops
// at the cap even when the file grows meanwhile.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>

#include "platform/err.h"
#include "platform/value.h"

namespace wf {

class InputFile {
 public:
  InputFile();
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // FILE_NOT_FOUND, FILE_NO_PERMISSION, FILE_CANT_OPEN for anything but a
  // regular file, INVALID_DATA for one longer than max_size.
  Err open(const std::string& path, uint64_t max_size);
  // The length when it was opened.
  uint64_t size() const { return size_; }
  // The content from where reading stands; a failed read sets the bad bit.
  std::istream& stream() { return stream_; }
  // The rest of the content; FILE_CANT_READ when a read fails.
  Err read_all(Bytes& out);

 private:
  class Buffer;
  std::unique_ptr<Buffer> buffer_;
  std::istream stream_;
  uint64_t size_ = 0;
};

}  // namespace wf
