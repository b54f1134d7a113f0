/*
 * Passes decoded bytes from a feeder thread to the mixer's through a ring without a lock. written_
 * and read_ count bytes and are not wrapped; a position is the count modulo the ring's size, and
 * their difference is what is ready, so a full ring and an empty one stay distinct. Each counter
 * is stored by one side only, after its bytes are copied. StreamFeeder calls fill on its streams
 * in turn, and its mutex guards the list, not the rings.
 */
#include "toolkit/sound_stream.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

namespace wf::ui {

struct SoundStream::File {
  OggVorbis_File vorbis{};
  bool open = false;
  ~File() {
    // ov_clear is only for a file that ov_fopen accepted.
    if (open) ov_clear(&vorbis);
  }
};

std::unique_ptr<SoundStream> SoundStream::open(const std::string& file, int rate, int channels,
                                               std::string& error) {
  auto opened = std::make_unique<File>();
  if (ov_fopen(file.c_str(), &opened->vorbis) != 0) {
    error = "not an Ogg Vorbis file";
    return nullptr;
  }
  opened->open = true;
  const vorbis_info* info = ov_info(&opened->vorbis, -1);
  if (!info || info->rate != rate || info->channels != channels) {
    error = "not at the device's rate and channels";
    return nullptr;
  }
  return std::unique_ptr<SoundStream>(new SoundStream(std::move(opened)));
}

SoundStream::SoundStream(std::unique_ptr<File> file) : file_(std::move(file)), ring_(RING_BYTES) {}

SoundStream::~SoundStream() = default;

void SoundStream::read(uint8_t* out, size_t len) {
  const size_t from = read_.load(std::memory_order_relaxed);
  // The acquire pairs with the release in fill: bytes counted here are already in the ring.
  const size_t taken = std::min(len, written_.load(std::memory_order_acquire) - from);
  for (size_t done = 0; done < taken;) {
    const size_t at = (from + done) % ring_.size();
    // Data that wraps takes two copies: 1000 bytes from position 65000 of 65536 go as 536 and then
    // 464.
    const size_t part = std::min(taken - done, ring_.size() - at);
    std::memcpy(out + done, ring_.data() + at, part);
    done += part;
  }
  std::memset(out + taken, 0, len - taken);
  // Released only after the copying, or fill could overwrite bytes still being read.
  read_.store(from + taken, std::memory_order_release);
}

void SoundStream::fill() {
  const int big_endian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
  bool restarted = false;  // at the end with nothing since the start: an empty file
  while (!broken_) {
    const size_t at = written_.load(std::memory_order_relaxed);
    const size_t room = ring_.size() - (at - read_.load(std::memory_order_acquire));
    // Whole frames of 16-bit stereo or mono, up to the end of the ring.
    const size_t contiguous = std::min(room, ring_.size() - at % ring_.size()) & ~size_t(3);
    if (contiguous == 0) return;
    int section = 0;
    const long got = ov_read(&file_->vorbis, reinterpret_cast<char*>(ring_.data() + at % ring_.size()),
                             int(contiguous), big_endian, 2, 1, &section);
    if (got > 0) {
      // ov_read may give less than asked; the loop goes on until under four bytes are free.
      written_.store(at + size_t(got), std::memory_order_release);
      restarted = false;
    } else if (got == 0) {
      // The end of the file seeks back to its start. A second end with no data in between marks
      // the stream broken, where it would otherwise loop forever.
      broken_ = restarted || ov_pcm_seek(&file_->vorbis, 0) != 0;
      restarted = true;
    } else if (got != OV_HOLE) {
      broken_ = true;
    }
  }
}

StreamFeeder::StreamFeeder() = default;

StreamFeeder::~StreamFeeder() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void StreamFeeder::add(std::shared_ptr<SoundStream> stream) {
  {
    std::lock_guard lock(mutex_);
    streams_.push_back(std::move(stream));
    added_ = true;
    if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
  }
  wake_.notify_one();
}

void StreamFeeder::remove(const SoundStream* stream) {
  std::lock_guard lock(mutex_);
  // A fill already running may still finish on the worker's own copy of the pointer.
  std::erase_if(streams_, [&](const auto& held) { return held.get() == stream; });
}

void StreamFeeder::work() {
  // A third of a second in the ring, topped up every 50 ms.
  constexpr auto PERIOD = std::chrono::milliseconds(50);
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    std::vector<std::shared_ptr<SoundStream>> streams = streams_;
    // Cleared under the same lock as the copy, so a stream added during the filling sets it again
    // and the next wait ends at once.
    added_ = false;
    lock.unlock();
    for (const auto& stream : streams) stream->fill();
    streams.clear();  // a stream removed meanwhile goes here, off the lock
    lock.lock();
    // With nothing playing, asleep until a stream comes.
    if (streams_.empty())
      wake_.wait(lock, [this] { return stopping_ || added_; });
    else
      wake_.wait_for(lock, PERIOD, [this] { return stopping_ || added_; });
  }
}

}  // namespace wf::ui
