#include "platform/stored_value_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace wf {

namespace {

Err open_error(int error) {
  switch (error) {
    case ENOENT:
      return Err::FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return Err::FILE_NO_PERMISSION;
    default:
      return Err::FILE_CANT_OPEN;
  }
}

}  // namespace

Err StoredValueFile::open(const std::string& path) {
  close();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) return open_error(errno);
  path_ = path;
  error_ = Err::OK;
  return Err::OK;
}

void StoredValueFile::store(const Value& value) {
  if (fd_ < 0 || error_ != Err::OK) return;
  buffer_.clear();
  append_stored_value(value, buffer_);
  size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = Err::FILE_CANT_WRITE;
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

Err StoredValueFileReader::open(const std::string& path, uint64_t max_value_size) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return open_error(errno);
  if (!S_ISREG(st.st_mode)) return Err::FILE_CANT_OPEN;
  in_.open(path, std::ios::binary);
  if (!in_.is_open()) return Err::FILE_CANT_OPEN;
  length_ = static_cast<uint64_t>(st.st_size);
  reader_ = std::make_unique<StoredValueReader>(in_, max_value_size);
  return Err::OK;
}

uint64_t StoredValueFileReader::position() {
  const auto at = in_.tellg();
  return at < 0 ? length_ : static_cast<uint64_t>(at);
}

}  // namespace wf
