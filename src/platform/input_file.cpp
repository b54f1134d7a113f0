#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <streambuf>
#include <system_error>

#include "platform/files.h"

namespace wf {

// Reads the descriptor a block at a time, at most the cap in all.
class InputFile::Buffer : public std::streambuf {
 public:
  ~Buffer() override { close(); }

  Err open(const std::string& path, uint64_t max_size, uint64_t& size) {
    close();
    // Not blocking: opening a FIFO that no one writes to would wait for a writer.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return file_error(errno, Err::FILE_CANT_OPEN);
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      close();
      return Err::FILE_CANT_OPEN;
    }
    if (static_cast<uint64_t>(st.st_size) > max_size) {
      close();
      return Err::INVALID_DATA;
    }
    size = static_cast<uint64_t>(st.st_size);
    // One byte beyond the cap shows a file that grew past it.
    left_ = max_size == UINT64_MAX ? max_size : max_size + 1;
    max_ = max_size;
    read_ = 0;
    setg(block_, block_, block_);
    return Err::OK;
  }

  uint64_t max() const { return max_; }
  // Up to size bytes into out; 0 at the end or the cap, -1 on a failed read.
  ssize_t take(char* out, size_t size) {
    if (fd_ < 0) return -1;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(size, left_));
    if (want == 0) return 0;
    ssize_t n;
    do {
      n = ::read(fd_, out, want);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
      left_ -= static_cast<uint64_t>(n);
      read_ += static_cast<uint64_t>(n);
    }
    return n;
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const ssize_t n = take(block_, sizeof block_);
    // A throw from here sets the stream's bad bit.
    if (n < 0) throw std::system_error(errno, std::generic_category());
    if (n == 0) return traits_type::eof();
    setg(block_, block_, block_ + n);
    return traits_type::to_int_type(*gptr());
  }

  // Only telling where reading stands.
  pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    if (offset != 0 || dir != std::ios_base::cur) return pos_type(off_type(-1));
    return pos_type(static_cast<off_type>(read_) - (egptr() - gptr()));
  }

 private:
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  int fd_ = -1;
  uint64_t max_ = 0;
  uint64_t left_ = 0;  // what the cap still allows
  uint64_t read_ = 0;  // taken from the file so far
  char block_[1 << 16];
};

InputFile::InputFile() : buffer_(std::make_unique<Buffer>()), stream_(buffer_.get()) {}

InputFile::~InputFile() = default;

Err InputFile::open(const std::string& path, uint64_t max_size) {
  stream_.clear();
  return buffer_->open(path, max_size, size_);
}

Err InputFile::read_all(Bytes& out) {
  Bytes data;
  // What the stream holds already comes first.
  while (stream_.rdbuf()->in_avail() > 0) data.push_back(static_cast<uint8_t>(stream_.rdbuf()->sbumpc()));
  data.reserve(static_cast<size_t>(size_));
  char chunk[1 << 16];
  while (true) {
    const ssize_t n = buffer_->take(chunk, sizeof chunk);
    if (n < 0) return Err::FILE_CANT_READ;
    if (n == 0) break;
    data.insert(data.end(), chunk, chunk + n);
  }
  if (data.size() > buffer_->max()) return Err::INVALID_DATA;
  out = std::move(data);
  return Err::OK;
}

}  // namespace wf
