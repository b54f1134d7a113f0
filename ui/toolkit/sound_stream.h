// A looping Ogg Vorbis sound decoded a little ahead of the mixer instead of
// whole: a feeder thread keeps a ring of a third of a second full, the mixer's
// thread copies out of it and never decodes or waits. Where the feeder falls
// behind, the mixer hears silence rather than stalls.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wf::ui {

class SoundStream {
 public:
  static constexpr size_t RING_BYTES = 64 * 1024;

  // Null, with the reason, unless `file` is Ogg Vorbis at `rate` and `channels`
  // (16-bit samples in the machine's order).
  static std::unique_ptr<SoundStream> open(const std::string& file, int rate, int channels,
                                           std::string& error);
  ~SoundStream();
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  // The mixer's thread: `len` bytes, silence past what is decoded.
  void read(uint8_t* out, size_t len);
  // The feeder's thread: decodes until the ring is full, from the start again at the end.
  void fill();
  // Decoded and not yet read.
  size_t ready() const {
    return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
  }

 private:
  struct File;
  explicit SoundStream(std::unique_ptr<File> file);
  std::unique_ptr<File> file_;
  std::vector<uint8_t> ring_;
  std::atomic<size_t> written_{0};  // bytes ever written; the feeder's
  std::atomic<size_t> read_{0};     // bytes ever read; the mixer's
  bool broken_ = false;             // the file stopped decoding: silence from here
};

// The thread that keeps every playing stream's ring full.
class StreamFeeder {
 public:
  StreamFeeder();
  ~StreamFeeder();
  StreamFeeder(const StreamFeeder&) = delete;
  StreamFeeder& operator=(const StreamFeeder&) = delete;

  // Fills it at once, then keeps it filled until it is removed.
  void add(std::shared_ptr<SoundStream> stream);
  void remove(const SoundStream* stream);

 private:
  void work();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::shared_ptr<SoundStream>> streams_;
  bool added_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace wf::ui
