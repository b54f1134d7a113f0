/*
 * Runs one worker thread over a queue whose first urgent_queued_ jobs are the urgent ones. A path
 * moves from queue_ to decoding_path_ to done_, each move made under mutex_, so request can find
 * it at any stage and drop a duplicate. Decoding itself runs with the lock released.
 */
#include "toolkit/sound_loader.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <utility>

namespace wf::ui {

namespace {
SoundLoader::Chunk decode_file(const std::string& file, std::string& error) {
  SoundLoader::Chunk chunk(Mix_LoadWAV(file.c_str()));
  // SDL keeps its error text per thread: this thread's is the one to hand over.
  if (!chunk) error = Mix_GetError();
  return chunk;
}
}  // namespace

void SoundLoader::ChunkDeleter::operator()(Mix_Chunk* chunk) const {
  Mix_FreeChunk(chunk);
}

SoundLoader::SoundLoader(Decode decode) : decode_(decode ? std::move(decode) : Decode(decode_file)) {}

SoundLoader::~SoundLoader() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
    urgent_queued_ = 0;
  }
  wake_.notify_all();
  // Joined with the lock released, since the worker needs it to finish. A decode under way is
  // completed first; jobs still queued are dropped.
  if (thread_.joinable()) thread_.join();
}

void SoundLoader::request(const std::string& path, const std::string& file, bool urgent) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || path == decoding_path_) return;
    if (std::any_of(done_.begin(), done_.end(), [&](const Done& done) { return done.path == path; })) return;
    auto queued =
        std::find_if(queue_.begin(), queue_.end(), [&](const Job& job) { return job.path == path; });
    // Urgent jobs go after the urgent ones before them, ahead of the rest.
    const auto after_urgent = queue_.begin() + std::ptrdiff_t(urgent_queued_);
    if (queued != queue_.end()) {
      // An urgent job already in the front part keeps its place.
      if (!urgent || queued < after_urgent) return;
      Job job = std::move(*queued);
      queue_.erase(queued);
      // The position is computed afresh because erase invalidated the iterators. With u, a, b
      // queued and one urgent, asking urgently for b gives u, b, a and a count of 2.
      queue_.insert(queue_.begin() + std::ptrdiff_t(urgent_queued_++), std::move(job));
    } else if (urgent) {
      queue_.insert(after_urgent, Job{path, file});
      ++urgent_queued_;
    } else {
      queue_.push_back({path, file});
    }
    if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
  }
  wake_.notify_one();
}

std::vector<SoundLoader::Done> SoundLoader::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(done_, {});
}

void SoundLoader::wait_idle() {
  std::unique_lock lock(mutex_);
  // Results not yet taken do not hold this up.
  idle_.wait(lock, [this] { return queue_.empty() && !decoding_; });
}

size_t SoundLoader::outstanding() const {
  std::lock_guard lock(mutex_);
  return queue_.size() + (decoding_ ? 1 : 0) + done_.size();
}

void SoundLoader::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    if (urgent_queued_ > 0) --urgent_queued_;
    decoding_ = true;
    // Set before the lock is released, so a request during the decode still recognises the path
    // that has left the queue.
    decoding_path_ = job.path;
    lock.unlock();
    Done done{job.path, nullptr, {}};
    done.chunk = decode_(job.file, done.error);
    lock.lock();
    decoding_ = false;
    decoding_path_.clear();
    done_.push_back(std::move(done));
    if (queue_.empty()) idle_.notify_all();
  }
}

}  // namespace wf::ui
