/*
 * Writes encoded values one after another to a file descriptor, and opens such files for reading
 * under size limits. The writer keeps its first error until the next successful open, so a caller
 * can store many values and learn the outcome from sync, which must come before close.
 */
#include "platform/stored_value_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"

namespace wf {

Err StoredValueFile::open(const std::string& path) {
  close();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) return file_error(errno, Err::FILE_CANT_OPEN);
  path_ = path;
  error_ = Err::OK;
  return Err::OK;
}

void StoredValueFile::store(const Value& value) {
  if (fd_ < 0 || error_ != Err::OK) return;
  buffer_.clear();
  // Encoded in full before any write, so a value that cannot be encoded adds no bytes to the file.
  if (Err err = append_stored_value(value, buffer_); err != Err::OK) {
    error_ = err;
    return;
  }
  size_t done = 0;
  // write may accept only part of the buffer, and an interrupted call is repeated.
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? file_error(errno, Err::FILE_CANT_WRITE) : Err::FILE_CANT_WRITE;
      return;
    }
    done += static_cast<size_t>(n);
  }
}

Err StoredValueFile::sync() {
  if (fd_ < 0) return Err::UNAVAILABLE;
  if (error_ == Err::OK && ::fsync(fd_) != 0) error_ = Err::FILE_CANT_WRITE;
  return error_;
}

void StoredValueFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Err StoredValueFileReader::open(const std::string& path, uint64_t max_value_size, uint64_t max_file_size,
                                uint64_t max_decoded) {
  // The old reader is dropped first because it uses the stream and budget replaced below.
  reader_.reset();
  if (Err err = file_.open(path, max_file_size); err != Err::OK) return err;
  budget_.emplace(file_.size(), max_decoded);
  reader_ = std::make_unique<StoredValueReader>(file_.stream(), max_value_size, &*budget_);
  return Err::OK;
}

uint64_t StoredValueFileReader::position() {
  const auto at = file_.stream().tellg();
  // tellg gives -1 on a failed stream.
  return at < 0 ? length() : static_cast<uint64_t>(at);
}

}  // namespace wf
